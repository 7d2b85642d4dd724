// Extensions: an interface offered for every object of a class (a feature type, say) by a separate
// object, without the class deriving from the interface. This is how an application gives the
// features of a type the library's QORIUtSpecAccessCheck:
//
//   class GaugeCheck final : public ZYMExtension<QORIUtSpecAccessCheck> {
//    public:
//     explicit GaugeCheck(ZYMBaseUnknown* gauge) : ZYMExtension(gauge, GaugeCheckMeta()) {}
//     ...the interface's own operations...
//   };
//   ZYMRegisterExtension("Gauge", IID_QORIUtSpecAccessCheck, [](ZYMBaseUnknown* gauge) -> ZYMBaseUnknown* {
//     return static_cast<QORIUtSpecAccessCheck*>(new GaugeCheck(gauge));
//   });
//
// The platform makes the extension of an object the first time the object is cast to a registered
// interface that its class does not offer itself, keeps it while the object lives and deletes it
// with the object. The extension shares the object's reference count and identity: a reference on
// the extension keeps the object alive, GetImpl gives the object, and IsA gives the extension's
// own class name.
#pragma once

#include "ZYMBaseUnknown.h"
#include "ZYMMetaClass.h"

// Makes the extension object for implementation, as a pointer to the registered interface; the
// implementation object owns it afterwards (it is deleted with it, through ~ZYMBaseUnknown).
using ZYMExtensionFactory = ZYMBaseUnknown* (*)(ZYMBaseUnknown* implementation);

// Declares that objects whose class is, or derives from, implementationClassName offer iid through
// the extension that factory makes. A later registration for the same pair replaces the earlier.
// The interface must be registered in the interface dictionary (ZYMFillDictionary) for casts to
// reach its extensions.
void ZYMRegisterExtension(const char* implementationClassName, const IID& iid, ZYMExtensionFactory factory);
// Withdraws the registration of that pair: objects that have no extension for iid yet are not
// given one. Whether an object keeps an extension it already has is the platform's choice.
void ZYMUnregisterExtension(const char* implementationClassName, const IID& iid);

// Base of extension classes, over the interfaces First and Others. Every operation of the base
// interface is answered for the implementation object, except the class information, which is the
// extension's own (meta).
template <class First, class... Others>
class ZYMExtension : public First, public Others... {
 public:
  // The extension's own interfaces give the extension (a reference on the implementation);
  // any other iid is asked of the implementation object.
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if ((Offer<First>(iid, out) || ... || Offer<Others>(iid, out))) {
      implementation_->AddRef();
      return S_OK;
    }
    return implementation_->QueryInterface(iid, out);
  }
  // A cast by interface name is the implementation object's.
  HRESULT QueryInterface(const char* interfaceName, void** out) override {
    return implementation_->QueryInterface(interfaceName, out);
  }
  // The implementation object's reference count, which the extension shares.
  ULONG AddRef() override { return implementation_->AddRef(); }
  // Gives back a reference of the implementation object.
  ULONG Release() override { return implementation_->Release(); }
  // The extension's own class.
  const ZYMMetaClass* GetMetaObject() const override { return meta_; }
  // The extension's own class name.
  const char* IsA() const override { return meta_->GetClassName(); }
  // 1 when the extension's own class is, or derives from, className; 0 otherwise.
  int IsAKindOf(const char* className) const override { return meta_->IsAKindOf(className) ? 1 : 0; }
  // The implementation object, whatever the flag.
  ZYMBaseUnknown* GetImpl(int flag = 0) const override {
    (void)flag;
    return implementation_;
  }
  // The object the extension serves.
  ZYMBaseUnknown* Implementation() const noexcept { return implementation_; }

 protected:
  // meta: the extension's own class, kept for the process (a ZYMMetaClass without an IID).
  ZYMExtension(ZYMBaseUnknown* implementation, const ZYMMetaClass* meta) noexcept
      : implementation_(implementation), meta_(meta) {}

 private:
  template <class I>
  bool Offer(const IID& iid, void** out) noexcept {
    if (iid != I::ClassId()) return false;
    *out = static_cast<I*>(this);
    return true;
  }

  ZYMBaseUnknown* implementation_;  // not a reference: the implementation owns the extension
  const ZYMMetaClass* meta_;
};
