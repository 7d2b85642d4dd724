// ZYMVar<I>: the platform's smart handle on interface I (the *_var types).
//
// Calling rule: a handle built from a pointer or from another handle casts to I by IID and holds
// the reference that the cast returned; a pointer that already carries a reference is taken over
// with ZYMVar<I>::Adopt, never with the casting constructor.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "ZYMBaseUnknown.h"
#include "ZYMError.h"

template <class I>
class ZYMVar {
 public:
  using Interface = I;

  ZYMVar() noexcept = default;
  ZYMVar(std::nullptr_t) noexcept {}  // NOLINT: an empty handle

  // Casts object to I; empty when object is null or does not offer I. A ZYMBaseUnknown handle
  // keeps the very pointer it is given.
  ZYMVar(ZYMBaseUnknown* object) { p_ = Cast(object); }  // NOLINT: casting is the purpose

  // Same interface: shares the object, no query.
  ZYMVar(const ZYMVar& other) noexcept : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ZYMVar(ZYMVar&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}

  // Another interface: casts.
  template <class J, class = std::enable_if_t<!std::is_same_v<I, J>>>
  ZYMVar(const ZYMVar<J>& other) {  // NOLINT: casting is the purpose
    p_ = Cast(other.get() ? static_cast<ZYMBaseUnknown*>(other.get()) : nullptr);
  }

  ~ZYMVar() { Reset(); }

  ZYMVar& operator=(const ZYMVar& other) noexcept {
    ZYMVar copy(other);
    Swap(copy);
    return *this;
  }
  ZYMVar& operator=(ZYMVar&& other) noexcept {
    ZYMVar moved(std::move(other));
    Swap(moved);
    return *this;
  }
  ZYMVar& operator=(ZYMBaseUnknown* object) {
    ZYMVar cast(object);
    Swap(cast);
    return *this;
  }
  template <class J, class = std::enable_if_t<!std::is_same_v<I, J>>>
  ZYMVar& operator=(const ZYMVar<J>& other) {
    ZYMVar cast(other);
    Swap(cast);
    return *this;
  }
  ZYMVar& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  // Takes over a pointer that already carries one reference for the caller.
  [[nodiscard]] static ZYMVar Adopt(I* pointer) noexcept {
    ZYMVar handle;
    handle.p_ = pointer;
    return handle;
  }

  // Hands the reference out; the handle is empty afterwards.
  [[nodiscard]] I* Detach() noexcept { return std::exchange(p_, nullptr); }

  void Reset() noexcept {
    if (I* old = std::exchange(p_, nullptr)) old->Release();
  }
  void Swap(ZYMVar& other) noexcept { std::swap(p_, other.p_); }

  // A call through an empty handle raises the platform's null-handle error.
  I* operator->() const {
    if (!p_) ThrowErrorNullVar();
    return p_;
  }
  I& operator*() const {
    if (!p_) ThrowErrorNullVar();
    return *p_;
  }
  I* get() const noexcept { return p_; }
  operator I*() const noexcept { return p_; }  // NOLINT: pass a handle where a pointer is taken
  bool operator!() const noexcept { return p_ == nullptr; }

  // True when a and b designate the same object (two null pointers count as the same).
  static bool equal_to(const ZYMBaseUnknown* a, const ZYMBaseUnknown* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->GetImpl(0) == b->GetImpl(0);
  }

  [[noreturn]] static void ThrowErrorNullVar() {
    if constexpr (requires { I::ClassName(); }) {
      ZYMThrowErrorNullVar(I::ClassName());
    } else {
      ZYMThrowErrorNullVar("implementation");
    }
  }

 private:
  static I* Cast(ZYMBaseUnknown* object) {
    if (!object) return nullptr;
    if constexpr (std::is_same_v<I, ZYMBaseUnknown>) {
      object->AddRef();
      return object;
    } else {
      void* out = nullptr;
      object->QueryInterface(I::ClassId(), &out);
      return static_cast<I*>(out);
    }
  }

  I* p_ = nullptr;
};

// Handles compare by object identity, so lists of handles compare and locate by identity.
template <class I, class J>
bool operator==(const ZYMVar<I>& a, const ZYMVar<J>& b) {
  return ZYMVar<ZYMBaseUnknown>::equal_to(a.get(), b.get());
}
template <class I, class J>
bool operator!=(const ZYMVar<I>& a, const ZYMVar<J>& b) {
  return !(a == b);
}

using ZYMBaseUnknown_var = ZYMVar<ZYMBaseUnknown>;
