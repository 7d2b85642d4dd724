// The attribute access of a feature for the length of one service call. Through the platform's
// contract extension (ZYMContractExtension.h) when the platform offers it for this feature: the
// interface is then borrowed, and the caller's own reference on the feature keeps it alive, so the
// call takes no reference for it. Otherwise the contract's cast, whose reference the handle gives
// back when the call ends. Either way the same interface pointer, or none.
#pragma once

#include "ZYMContractExtension.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMVar.h"

namespace qor::spec {

// Asks the platform for its contract extension; null when it offers none.
ZYMContractExtension* LookUpContractExtension() noexcept;

// The platform's contract extension, asked once per process; null when the platform offers none.
inline ZYMContractExtension* ContractExtension() noexcept {
  static ZYMContractExtension* const extension = LookUpContractExtension();
  return extension;
}

class CallAttributes {
 public:
  explicit CallAttributes(ZYMBaseUnknown* feature) {
    if (feature) {
      extension_ = ContractExtension();
      if (extension_) attributes_ = extension_->AttributesOf(feature);
      if (!attributes_) {
        extension_ = nullptr;
        cast_ = ZYMISpecAttrAccess_var(feature);
        attributes_ = cast_.get();
      }
    }
  }

  // The attribute access, or null when the feature offers none.
  ZYMISpecAttrAccess* get() const noexcept { return attributes_; }
  operator ZYMISpecAttrAccess*() const noexcept { return attributes_; }  // NOLINT: used as the pointer
  ZYMISpecAttrAccess* operator->() const noexcept { return attributes_; }
  bool operator!() const noexcept { return attributes_ == nullptr; }
  // The extension whose steps serve this attribute access; null when it was cast.
  ZYMContractExtension* Extension() const noexcept { return extension_; }

 private:
  ZYMContractExtension* extension_ = nullptr;
  ZYMISpecAttrAccess* attributes_ = nullptr;
  ZYMISpecAttrAccess_var cast_;  // the cast's reference, when there was a cast
};

// A handle on an object borrowed for one step: it holds the pointer without a reference of its
// own, so that a step that takes a handle can be given one, and lets it go without giving a
// reference back.
template <class I = ZYMBaseUnknown>
class BorrowedHandle {
 public:
  explicit BorrowedHandle(I* object) noexcept : handle_(ZYMVar<I>::Adopt(object)) {}
  ~BorrowedHandle() { (void)handle_.Detach(); }
  BorrowedHandle(const BorrowedHandle&) = delete;
  BorrowedHandle& operator=(const BorrowedHandle&) = delete;
  const ZYMVar<I>& Handle() const noexcept { return handle_; }

 private:
  ZYMVar<I> handle_;
};

}  // namespace qor::spec
