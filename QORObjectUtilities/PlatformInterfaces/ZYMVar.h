// `ZYMVar<I>`: the platform's smart handle on interface I (the *_var types).
//
// Casting `ZYMVar<I>(p)` when p may or may not offer I; `Adopt(p)` when p already carries a reference
// for you (platform reads); `Retain(p)` when p is an I* whose reference stays with its holder; moving into
// a `ZYMBaseUnknown_var` takes a handle's reference without a query; `Query(p, iid)` for a run-time IID.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "ZYMBaseUnknown.h"
#include "ZYMError.h"

// A handle that holds one reference on an object through interface I, or nothing (empty).
template <class I>
class ZYMVar {
 public:
  using Interface = I;  // the interface the handle holds the object by

  ZYMVar() noexcept = default;
  // An empty handle.
  ZYMVar(std::nullptr_t) noexcept {}  // NOLINT: an empty handle

  // Casts object to I; empty when object is null or does not offer I. A ZYMBaseUnknown handle
  // keeps the very pointer it is given.
  ZYMVar(ZYMBaseUnknown* object) { p_ = Cast(object); }  // NOLINT: casting is the purpose

  // Same interface: shares the object, no query.
  ZYMVar(const ZYMVar& other) noexcept : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  // Takes over the reference of other, which is empty afterwards.
  ZYMVar(ZYMVar&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}

  // A ZYMBaseUnknown_var takes over the reference of a handle of any interface, without a query
  // (it keeps the very pointer anyway).
  template <class J>
  requires(std::is_same_v<I, ZYMBaseUnknown> && !std::is_same_v<J, ZYMBaseUnknown> &&
           std::is_convertible_v<J*, ZYMBaseUnknown*>) ZYMVar(ZYMVar<J>&& other)
  noexcept : p_(other.Detach()) {}  // NOLINT: an upcast, as for pointers

  // Another interface: casts.
  template <class J, class = std::enable_if_t<!std::is_same_v<I, J>>>
  ZYMVar(const ZYMVar<J>& other) {  // NOLINT: casting is the purpose
    p_ = Cast(other.get() ? static_cast<ZYMBaseUnknown*>(other.get()) : nullptr);
  }

  ~ZYMVar() { Reset(); }

  // Shares the object of other; the previous object's reference is given back.
  ZYMVar& operator=(const ZYMVar& other) noexcept {
    ZYMVar copy(other);
    Swap(copy);
    return *this;
  }
  // Takes over the reference of other, which is empty afterwards; the previous one is given back.
  ZYMVar& operator=(ZYMVar&& other) noexcept {
    ZYMVar moved(std::move(other));
    Swap(moved);
    return *this;
  }
  // Casts object to I, as the casting constructor does; the previous reference is given back.
  ZYMVar& operator=(ZYMBaseUnknown* object) {
    ZYMVar cast(object);
    Swap(cast);
    return *this;
  }
  // Casts the object of a handle of another interface to I; the previous reference is given back.
  template <class J, class = std::enable_if_t<!std::is_same_v<I, J>>>
  ZYMVar& operator=(const ZYMVar<J>& other) {
    ZYMVar cast(other);
    Swap(cast);
    return *this;
  }
  // Empties the handle, giving its reference back.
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
  // Shares an I* whose own reference stays with whoever holds it: adds one, no query.
  [[nodiscard]] static ZYMVar Retain(I* pointer) noexcept {
    if (pointer) pointer->AddRef();
    return Adopt(pointer);
  }
  // Casts object to the interface that iid designates, which must begin with I's operations (I
  // itself, or any interface for a ZYMBaseUnknown_var); empty when object is null or does not
  // offer it.
  [[nodiscard]] static ZYMVar Query(ZYMBaseUnknown* object, const IID& iid) {
    void* out = nullptr;
    if (object) object->QueryInterface(iid, &out);
    return Adopt(static_cast<I*>(out));
  }

  // Hands the reference out; the handle is empty afterwards.
  [[nodiscard]] I* Detach() noexcept { return std::exchange(p_, nullptr); }

  // Gives the reference back; the handle is empty afterwards.
  void Reset() noexcept {
    if (I* old = std::exchange(p_, nullptr)) old->Release();
  }
  // Exchanges the objects of the two handles; no count changes.
  void Swap(ZYMVar& other) noexcept { std::swap(p_, other.p_); }

  // A call through an empty handle raises the platform's null-handle error.
  I* operator->() const {
    if (!p_) ThrowErrorNullVar();
    return p_;
  }
  // The object; an empty handle raises the null-handle error.
  I& operator*() const {
    if (!p_) ThrowErrorNullVar();
    return *p_;
  }
  // The interface pointer, or null; no reference is added.
  I* get() const noexcept { return p_; }
  // The interface pointer, or null, where a pointer is taken; no reference is added.
  operator I*() const noexcept { return p_; }  // NOLINT: pass a handle where a pointer is taken
  // True for an empty handle.
  bool operator!() const noexcept { return p_ == nullptr; }

  // True when a and b designate the same object (two null pointers count as the same).
  static bool equal_to(const ZYMBaseUnknown* a, const ZYMBaseUnknown* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->GetImpl(0) == b->GetImpl(0);
  }

  // Raises the platform error "ZYMErrorNullVar", naming I (or "implementation").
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
// True when a and b designate different objects.
template <class I, class J>
bool operator!=(const ZYMVar<I>& a, const ZYMVar<J>& b) {
  return !(a == b);
}

// The handle on any platform object: it keeps the very pointer it is given, without a cast.
using ZYMBaseUnknown_var = ZYMVar<ZYMBaseUnknown>;
