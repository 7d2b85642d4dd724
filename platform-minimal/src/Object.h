// The one implementation helper of the minimal platform's objects: a reference count, the cast
// table of the interfaces a class lists, class information from a meta class, and identity.
#pragma once

#include <atomic>
#include <tuple>
#include <type_traits>

#include "Damage.h"
#include "ZYMBaseUnknown.h"
#include "ZYMMetaClass.h"

namespace qor::minimal {

// The meta class of an implementation class of this platform, made on first use and kept.
const ZYMMetaClass* ImplementationMeta(const char* className, const char* baseClassName = nullptr);
// Counts the platform's objects alive, for the tests' reference audit.
void CountObject(int change);
// The extension that offers iid for the implementation object (created on first need, owned by
// it), or null.
ZYMBaseUnknown* FindExtension(ZYMBaseUnknown* implementation, const IID& iid);
// Destroys the extensions an implementation object made.
void DropExtensions(ZYMBaseUnknown* implementation);

// An object that implements the interfaces Interfaces (the first is its primary one). Derived
// classes may offer more at run time through Offers.
template <class... Interfaces>
class Object : public Interfaces... {
  using Primary = std::tuple_element_t<0, std::tuple<Interfaces...>>;

 public:
  explicit Object(const ZYMMetaClass* meta) : meta_(meta) { CountObject(1); }
  ~Object() override {
    DropExtensions(Self());
    CountObject(-1);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT QueryInterface(const IID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_ZYMBaseUnknown) {
      *out = Self();
    } else {
      ((Interfaces::ClassId() == iid && OffersListed(iid) ? (void)(*out = static_cast<Interfaces*>(this)) : (void)0),
       ...);
    }
    if (!*out) {
      if (ZYMBaseUnknown* extension = FindExtension(Self(), iid)) *out = extension;
      if (!*out) return E_NOINTERFACE;
    }
    static_cast<ZYMBaseUnknown*>(*out)->AddRef();
    return S_OK;
  }
  HRESULT QueryInterface(const char* interfaceName, void** out) override {
    *out = nullptr;
    const ZYMMetaClass* meta = interfaceName ? QueryMetaObject(interfaceName) : nullptr;
    if (!meta || !meta->GetIID()) return E_NOINTERFACE;
    return QueryInterface(*meta->GetIID(), out);
  }
  ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return Damaged("release-reports-one-more") ? left + 1 : left;
  }
  const ZYMMetaClass* GetMetaObject() const override { return meta_; }
  const char* IsA() const override { return meta_->GetClassName(); }
  int IsAKindOf(const char* className) const override { return className && meta_->IsAKindOf(className); }
  ZYMBaseUnknown* GetImpl(int = 0) const override { return const_cast<Object*>(this)->Self(); }

 protected:
  // Whether a listed interface is offered by this object now (all are, unless a class says not).
  virtual bool Offers(const IID&) const { return true; }
  ZYMBaseUnknown* Self() { return static_cast<Primary*>(this); }

 private:
  bool OffersListed(const IID& iid) const { return Offers(iid); }

  std::atomic<ULONG> references_{1};
  const ZYMMetaClass* meta_;
};

}  // namespace qor::minimal
