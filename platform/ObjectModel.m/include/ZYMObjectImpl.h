// Building blocks for implementation classes of the embedded platform.
//
//   class Feature : public ZYMImplementation<ZYMISpecObject, ZYMISpecAttrAccess> { ... };
//   ZYMVar<Feature> feature = ZYMCreate<Feature>(ZYMImplementationMeta("Pad"), ...);
//
// ZYMImplementation gives the class its reference count, its QueryInterface over the listed
// interfaces (and over extensions registered for its class), IsA/IsAKindOf from its meta class
// chain, and GetImpl. A class lists its interfaces once, in the template arguments.
//
// ZYMExtension is the base of an extension: a separate object that offers interfaces for an
// implementation object, shares its reference count and reports its own class name. Extensions
// are registered per implementation class and interface with ZYMRegisterExtension, and are reached
// only for interfaces registered in the interface dictionary.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "ZYMBaseUnknown.h"
#include "ZYMMetaClass.h"
#include "ZYMVar.h"

// Live platform objects and outstanding references of the whole process (extensions excluded:
// they live and die with their implementation object and share its count).
struct ZYMRuntimeCounts {
  long long liveObjects;
  long long references;
  friend bool operator==(const ZYMRuntimeCounts&, const ZYMRuntimeCounts&) = default;
};
ZYMRuntimeCounts ZYMGetRuntimeCounts() noexcept;
// The reference count of the implementation object behind object (0 for a null pointer).
ULONG ZYMGetRefCount(const ZYMBaseUnknown* object);

// The process-lived meta class of an implementation class; created on first request. baseClassName
// names an implementation class already declared (or null for a root class).
const ZYMMetaClass* ZYMImplementationMeta(const char* className, const char* baseClassName = nullptr);
// The same for a class whose base meta class is at hand.
const ZYMMetaClass* ZYMImplementationMeta(const char* className, const ZYMMetaClass* base);

// Creates the extension object for implementation; the implementation object owns it afterwards.
using ZYMExtensionFactory = ZYMBaseUnknown* (*)(ZYMBaseUnknown* implementation);
// Declares that objects whose class is, or derives from, implementationClassName offer iid through
// the extension that factory makes. A later registration for the same pair replaces the earlier.
void ZYMRegisterExtension(const char* implementationClassName, const IID& iid, ZYMExtensionFactory factory);
void ZYMUnregisterExtension(const char* implementationClassName, const IID& iid);

// Shared by every implementation class: reference count, class, extension cache.
class ZYMObjectCore {
 public:
  ZYMObjectCore(const ZYMObjectCore&) = delete;
  ZYMObjectCore& operator=(const ZYMObjectCore&) = delete;
  ULONG RefCount() const noexcept { return refs_.load(std::memory_order_relaxed); }
  const ZYMMetaClass* ClassMeta() const noexcept { return meta_; }

 protected:
  explicit ZYMObjectCore(const ZYMMetaClass* meta) noexcept;
  virtual ~ZYMObjectCore();

  ULONG CoreAddRef() noexcept;
  ULONG CoreRelease() noexcept;
  // An interface offered by an extension registered for this object's class, or null.
  void* QueryExtension(const IID& iid, ZYMBaseUnknown* identity);
  // Changes the class reported by IsA (a feature takes the class of its start-up).
  void SetClassMeta(const ZYMMetaClass* meta) noexcept { meta_ = meta; }

 private:
  struct Extensions;
  std::atomic<ULONG> refs_{1};
  const ZYMMetaClass* meta_;
  std::atomic<Extensions*> extensions_{nullptr};
};

namespace zym_detail {
template <class I>
bool TryInterface(const IID& iid, I* self, void** out) noexcept {
  if (iid != I::ClassId()) return false;
  *out = self;
  return true;
}
}  // namespace zym_detail

// First is the interface through which the object's identity (GetImpl) is seen.
template <class First, class... Others>
class ZYMImplementation : public ZYMObjectCore, public First, public Others... {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (iid == IID_ZYMBaseUnknown) {
      *out = Identity();
    } else if (OffersInterface(iid)) {
      (zym_detail::TryInterface<First>(iid, static_cast<First*>(this), out) || ... ||
       zym_detail::TryInterface<Others>(iid, static_cast<Others*>(this), out));
    }
    if (*out) {
      CoreAddRef();
      return S_OK;
    }
    *out = QueryExtension(iid, Identity());
    return *out ? S_OK : E_NOINTERFACE;
  }
  HRESULT QueryInterface(const char* interfaceName, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    const ZYMMetaClass* meta = interfaceName ? QueryMetaObject(interfaceName) : nullptr;
    if (!meta || !meta->GetIID()) return E_NOINTERFACE;
    return QueryInterface(*meta->GetIID(), out);
  }
  ULONG AddRef() override { return CoreAddRef(); }
  ULONG Release() override { return CoreRelease(); }
  const ZYMMetaClass* GetMetaObject() const override { return ClassMeta(); }
  const char* IsA() const override { return ClassMeta()->GetClassName(); }
  int IsAKindOf(const char* className) const override {
    return ClassMeta()->IsAKindOf(className) ? 1 : 0;
  }
  ZYMBaseUnknown* GetImpl(int flag = 0) const override {
    (void)flag;
    return Identity();
  }

  ZYMBaseUnknown* Identity() const noexcept {
    return const_cast<First*>(static_cast<const First*>(this));
  }

 protected:
  explicit ZYMImplementation(const ZYMMetaClass* meta) noexcept : ZYMObjectCore(meta) {}
  ~ZYMImplementation() override = default;
  // Lets a class refuse one of its listed interfaces depending on its state.
  virtual bool OffersInterface(const IID& iid) const { return (void)iid, true; }
};

// Creates an implementation object; the handle holds its first reference.
template <class T, class... Args>
ZYMVar<T> ZYMCreate(Args&&... args) {
  return ZYMVar<T>::Adopt(new T(std::forward<Args>(args)...));
}

// Base of extension classes. The extension shares the implementation's reference count, so a
// reference on the extension keeps the implementation alive; GetImpl gives the implementation.
template <class First, class... Others>
class ZYMExtension : public First, public Others... {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if ((zym_detail::TryInterface<First>(iid, static_cast<First*>(this), out) || ... ||
         zym_detail::TryInterface<Others>(iid, static_cast<Others*>(this), out))) {
      implementation_->AddRef();
      return S_OK;
    }
    return implementation_->QueryInterface(iid, out);
  }
  HRESULT QueryInterface(const char* interfaceName, void** out) override {
    return implementation_->QueryInterface(interfaceName, out);
  }
  ULONG AddRef() override { return implementation_->AddRef(); }
  ULONG Release() override { return implementation_->Release(); }
  const ZYMMetaClass* GetMetaObject() const override { return meta_; }
  const char* IsA() const override { return meta_->GetClassName(); }
  int IsAKindOf(const char* className) const override { return meta_->IsAKindOf(className) ? 1 : 0; }
  ZYMBaseUnknown* GetImpl(int flag = 0) const override {
    (void)flag;
    return implementation_;
  }
  ZYMBaseUnknown* Implementation() const noexcept { return implementation_; }

 protected:
  // meta: the extension's own class (see ZYMImplementationMeta).
  ZYMExtension(ZYMBaseUnknown* implementation, const ZYMMetaClass* meta) noexcept
      : implementation_(implementation), meta_(meta) {}

 private:
  ZYMBaseUnknown* implementation_;  // not a reference: the implementation owns the extension
  const ZYMMetaClass* meta_;
};

// Defines the IID, meta class and dictionary registration of a platform interface declared with
// ZYM_DECLARE_INTERFACE_STATICS. Base is the interface it derives from. The meta class is created
// on first need: test the slot, take the creation lock, test again, create, complete, store.
using ZYMMetaGetter = const ZYMMetaClass* (*)();
const ZYMMetaClass* ZYMCreateInterfaceMeta(std::atomic<const ZYMMetaClass*>& slot, const char* name,
                                           const char* component, const IID& iid, ZYMMetaGetter base);
#define ZYM_DEFINE_INTERFACE(Name, Base, Component, ...)                                         \
  const IID IID_##Name = __VA_ARGS__;                                                            \
  const IID& Name::ClassId() noexcept { return IID_##Name; }                                     \
  const ZYMMetaClass* Name::MetaObject() {                                                       \
    static std::atomic<const ZYMMetaClass*> slot{nullptr};                                       \
    if (const ZYMMetaClass* meta = slot.load(std::memory_order_acquire)) return meta;            \
    return ZYMCreateInterfaceMeta(slot, #Name, Component, IID_##Name, &Base::MetaObject);        \
  }                                                                                              \
  const char* Name::ClassName() { return MetaObject()->GetClassName(); }                         \
  namespace {                                                                                    \
  const ZYMOMModule* ZYMRegister_##Name();                                                       \
  const ZYMOMRegistrationFunction kZYMRegistration_##Name[] = {&ZYMRegister_##Name};             \
  const ZYMOMModule kZYMModule_##Name({#Name, kZYMRegistration_##Name, 1});                      \
  const ZYMOMModule* ZYMRegister_##Name() {                                                      \
    ZYMFillDictionary::Register(Name::MetaObject(), IID_##Name);                                 \
    return &kZYMModule_##Name;                                                                   \
  }                                                                                              \
  }
