// Building blocks for implementation classes of the embedded platform.
//
//   class Feature : public ZYMImplementation<ZYMISpecObject, ZYMISpecAttrAccess> { ... };
//   ZYMVar<Feature> feature = ZYMCreate<Feature>(ZYMImplementationMeta("Pad"), ...);
//
// ZYMImplementation gives the class its reference count, its QueryInterface over the listed
// interfaces (and over extensions registered for its class), IsA/IsAKindOf from its meta class
// chain, and GetImpl. A class lists its interfaces once, in the template arguments; one that it
// offers only in some states is listed as ZYMConditional<I>, and the class overrides
// OffersInterface to decide about it.
//
// Extensions (ZYMExtension.h, part of the platform contract) are registered per implementation
// class and interface with ZYMRegisterExtension, and are reached only for interfaces registered in
// the interface dictionary.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ZYMBaseUnknown.h"
#include "ZYMExtension.h"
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
// The meta class of an implementation class if the runtime holds one already, or null (none is
// created).
const ZYMMetaClass* ZYMFindImplementationMeta(const char* className);
// Makes meta classes made apart (for classes that may never come to be, each named by a text that
// lives as long as it) the runtime's own, all of them or none: false, with metas untouched, when
// the runtime holds a class of one of their names already; else metas is emptied.
bool ZYMAdoptImplementationMetas(std::vector<std::unique_ptr<ZYMMetaClass>>& metas);
// Forgets what every thread remembers of the extensions of each meta class, for a meta class made
// apart that is given back (another may come to its address).
void ZYMForgetRememberedExtensions();

namespace zym_detail {

// The first eight bytes of an IID.
inline std::uint64_t IidHead(const IID& iid) noexcept {
  std::uint64_t head;
  std::memcpy(&head, &iid, sizeof head);
  return head;
}

// The first eight bytes of IID_ZYMBaseUnknown (Data1, Data2 and Data3 are zero), so that a cast
// rules the root interface out with one comparison.
inline constexpr std::uint64_t kBaseUnknownIidHead = 0;

// IID equality as two 64-bit comparisons.
inline bool SameIid(const IID& a, const IID& b) noexcept {
  std::uint64_t left[2];
  std::uint64_t right[2];
  std::memcpy(left, &a, sizeof left);
  std::memcpy(right, &b, sizeof right);
  return ((left[0] ^ right[0]) | (left[1] ^ right[1])) == 0;
}

// One bit per group of IIDs (by their first eight bytes) for which some class has an extension
// registered; rebuilt from the registry after each change. A clear bit means no extension at all.
extern std::atomic<std::uint64_t> g_extensionIidFilter;

// The bit of a 64-bit filter that stands for iid: the low six bits of Data1, which differ from
// one interface to the next (random GUIDs, and sequential ones alike). A filter holding the bits
// of some IIDs answers "none of them" at once for most others.
inline std::uint64_t IidFilterBit(const IID& iid) noexcept { return std::uint64_t{1} << (iid.Data1 & 63u); }

inline bool MayHaveExtension(std::uint64_t iidBit) noexcept {
  return (g_extensionIidFilter.load(std::memory_order_acquire) & iidBit) != 0;
}

}  // namespace zym_detail

// Shared by every implementation class: reference count, class, extension cache.
class ZYMObjectCore {
 public:
  ZYMObjectCore(const ZYMObjectCore&) = delete;
  ZYMObjectCore& operator=(const ZYMObjectCore&) = delete;
  ULONG RefCount() const noexcept { return refs_.load(std::memory_order_relaxed); }
  const ZYMMetaClass* ClassMeta() const noexcept { return meta_; }

 protected:
  explicit ZYMObjectCore(const ZYMMetaClass* meta);
  virtual ~ZYMObjectCore();

  // Inline: every cast and every handle copy comes through here. The object's own count is all
  // they touch: the audit sums the live objects' counts when it is asked.
  ULONG CoreAddRef() noexcept { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG CoreRelease() noexcept {
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) [[unlikely]]
      return Destroy();  // a tail call: the common path keeps no register across a call
    return left;
  }
  // An interface offered by an extension registered for this object's class, or null: the
  // thread's remembered answer, else the registry. Callers test MayHaveExtension first.
  void* LookUpExtension(const IID& iid, ZYMBaseUnknown* identity);
  // The extension that factory makes for this object (made once, then kept), cast to iid.
  [[gnu::noinline]] void* MakeExtension(ZYMExtensionFactory factory, const IID& iid, ZYMBaseUnknown* identity);
  // Deletes the object after its last reference; returns 0, the count left.
  [[gnu::noinline]] ULONG Destroy() noexcept;
  // Changes the class reported by IsA (a feature takes the class of its start-up).
  void SetClassMeta(const ZYMMetaClass* meta) noexcept { meta_ = meta; }

 private:
  struct Extensions;
  // Enters the process's list of live objects (ZYMLiveObjects.cpp), and leaves it.
  void Enlist();
  void Delist() noexcept;

  std::atomic<ULONG> refs_{1};
  // In the list of live objects: written under its shard's lock, read before it to find the shard.
  std::atomic<std::uint32_t> place_{0};
  const ZYMMetaClass* meta_;
  std::atomic<Extensions*> extensions_{nullptr};
};

// Marks a listed interface that the object offers only while OffersInterface says so; the other
// listed interfaces are offered always, and a cast to them asks nothing:
//
//   class Feature : public ZYMImplementation<ZYMISpecObject, ZYMConditional<ZYMIPrtPart>> {
//     bool OffersInterface(const IID& iid) const override;  // asked only about ZYMIPrtPart
//   };
template <class I>
struct ZYMConditional;

// The core of a class that lists conditional interfaces: only such a class has OffersInterface to
// override, so an override in a class that marks none does not compile.
class ZYMConditionalCore : public ZYMObjectCore {
 protected:
  using ZYMObjectCore::ZYMObjectCore;
  // Whether the object offers the conditional listed interface iid now.
  virtual bool OffersInterface(const IID& iid) const = 0;
};

namespace zym_detail {

template <class Listed>
struct ListedInterface {
  using Type = Listed;
  static constexpr bool kConditional = false;
};
template <class I>
struct ListedInterface<ZYMConditional<I>> {
  using Type = I;
  static constexpr bool kConditional = true;
};
template <class Listed>
using Interface = typename ListedInterface<Listed>::Type;

template <class... Listed>
inline constexpr bool kListsConditional = (ListedInterface<Listed>::kConditional || ...);
template <class... Listed>
using CoreOf = std::conditional_t<kListsConditional<Listed...>, ZYMConditionalCore, ZYMObjectCore>;

}  // namespace zym_detail

// First is the interface through which the object's identity (GetImpl) is seen. Each listed
// interface is an interface class, or ZYMConditional of one.
//
// First's table pointer comes last among the bases, next to the class's own first fields: callers
// hold objects mostly by that interface, so a walk over many objects that calls through it and
// then reads the fields an implementation puts first (a feature's document and reverse index)
// finds both in one cache line more often than with the other interfaces' pointers between them.
template <class First, class... Others>
class ZYMImplementation : public zym_detail::CoreOf<First, Others...>,
                          public zym_detail::Interface<Others>...,
                          public zym_detail::Interface<First> {
  using Core = zym_detail::CoreOf<First, Others...>;
  using IdentityInterface = zym_detail::Interface<First>;

 public:
  // Callers pass an interface's own IID object (I::ClassId()), so the listed interfaces are found
  // by its address: one comparison with a constant each, inline. Anything else (a copy of an IID,
  // the root interface, an extension, a conditional interface) takes the out-of-line path.
  HRESULT QueryInterface(const IID& iid, void** out) override {
    HRESULT answer;
    if ((AtAddress<First>(iid, out, answer) || ... || AtAddress<Others>(iid, out, answer))) return answer;
    return QueryUnlisted(iid, out);
  }
  HRESULT QueryInterface(const char* interfaceName, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    const ZYMMetaClass* meta = interfaceName ? QueryMetaObject(interfaceName) : nullptr;
    if (!meta || !meta->GetIID()) return E_NOINTERFACE;
    return QueryInterface(*meta->GetIID(), out);
  }
  ULONG AddRef() override { return this->CoreAddRef(); }
  ULONG Release() override { return this->CoreRelease(); }
  const ZYMMetaClass* GetMetaObject() const override { return this->ClassMeta(); }
  const char* IsA() const override { return this->ClassMeta()->GetClassName(); }
  int IsAKindOf(const char* className) const override { return this->ClassMeta()->IsAKindOf(className) ? 1 : 0; }
  ZYMBaseUnknown* GetImpl(int flag = 0) const override {
    (void)flag;
    return Identity();
  }

  ZYMBaseUnknown* Identity() const noexcept {
    return const_cast<IdentityInterface*>(static_cast<const IdentityInterface*>(this));
  }

 protected:
  explicit ZYMImplementation(const ZYMMetaClass* meta) : Core(meta) {}
  ~ZYMImplementation() override = default;

 private:
  // Whether iid is the IID object of the listed interface; if so, answer is the cast's. The common
  // path calls nothing, so it saves no register.
  template <class Listed>
  bool AtAddress(const IID& iid, void** out, HRESULT& answer) {
    using I = zym_detail::Interface<Listed>;
    if (&iid != &I::ClassId()) return false;
    if (zym_detail::ListedInterface<Listed>::kConditional || !out) [[unlikely]] {
      answer = QueryListed(iid, out, static_cast<I*>(this));
    } else {
      answer = Hand(static_cast<I*>(this), out);
    }
    return true;
  }
  // The same by value: the first eight bytes settle almost every comparison.
  template <class Listed>
  bool ByValue(const IID& iid, std::uint64_t head, void*& found, bool& conditional) noexcept {
    using I = zym_detail::Interface<Listed>;
    const IID& listed = I::ClassId();
    if (head != zym_detail::IidHead(listed) || !zym_detail::SameIid(iid, listed)) return false;
    found = static_cast<I*>(this);
    conditional = zym_detail::ListedInterface<Listed>::kConditional;
    return true;
  }
  // Whether the object offers the listed interface iid that it marks conditional.
  bool OffersNow(const IID& iid) const {
    if constexpr (std::is_same_v<Core, ZYMConditionalCore>) {
      return this->OffersInterface(iid);
    } else {
      return (void)iid, true;
    }
  }
  // The filter bits of the IIDs that the comparison by value can find: the listed interfaces' and
  // the root interface's. Every bit until the first comparison by value has computed them (the
  // IIDs are other files' constants), which is then the only cast that a clear bit does not spare.
  // Hidden: a cache, one per library, read without the global offset table.
  [[gnu::visibility("hidden")]] static inline std::atomic<std::uint64_t> byValueFilter_{~std::uint64_t{0}};
  static std::uint64_t ByValueFilter() noexcept {
    return (zym_detail::IidFilterBit(IID_ZYMBaseUnknown) | ... |
            zym_detail::IidFilterBit(zym_detail::Interface<Others>::ClassId())) |
           zym_detail::IidFilterBit(zym_detail::Interface<First>::ClassId());
  }

  // Beyond the addresses, most casts ask for an interface that the class neither lists nor gets
  // from an extension: one test of its filter bit against the class's filter and the extensions'
  // answers them here, before any comparison of IIDs and any cache. Hidden, so that the
  // platform's own casts reach it without the PLT.
  [[gnu::noinline, gnu::visibility("hidden")]] HRESULT QueryUnlisted(const IID& iid, void** out) {
    if (!out) return E_INVALIDARG;
    const std::uint64_t bit = zym_detail::IidFilterBit(iid);
    const std::uint64_t possible = byValueFilter_.load(std::memory_order_relaxed) |
                                   zym_detail::g_extensionIidFilter.load(std::memory_order_acquire);
    if ((possible & bit) == 0) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return QueryByValue(iid, out, bit);
  }
  // A listed interface found by address that is conditional, or no out.
  [[gnu::noinline, gnu::visibility("hidden")]] HRESULT QueryListed(const IID& iid, void** out, void* found) {
    if (!out) return E_INVALIDARG;
    if (OffersNow(iid)) return Hand(found, out);
    return QueryExtensionInto(iid, out, zym_detail::IidFilterBit(iid));
  }
  // The root interface, a listed interface by value, then an extension.
  [[gnu::noinline, gnu::visibility("hidden")]] HRESULT QueryByValue(const IID& iid, void** out, std::uint64_t bit) {
    byValueFilter_.store(ByValueFilter(), std::memory_order_relaxed);
    const std::uint64_t head = zym_detail::IidHead(iid);
    if (head == zym_detail::kBaseUnknownIidHead && zym_detail::SameIid(iid, IID_ZYMBaseUnknown)) {
      return Hand(Identity(), out);
    }
    void* found = nullptr;
    bool conditional = false;
    if ((ByValue<First>(iid, head, found, conditional) || ... || ByValue<Others>(iid, head, found, conditional)) &&
        (!conditional || OffersNow(iid))) {
      return Hand(found, out);
    }
    return QueryExtensionInto(iid, out, bit);
  }
  // Not listed, or listed but not offered now: an extension may offer it.
  HRESULT QueryExtensionInto(const IID& iid, void** out, std::uint64_t bit) {
    *out = zym_detail::MayHaveExtension(bit) ? this->LookUpExtension(iid, Identity()) : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  HRESULT Hand(void* found, void** out) noexcept {
    *out = found;
    this->CoreAddRef();
    return S_OK;
  }
};

// The implementation object of class T behind object, or null: an exact test of the complete
// object's type, which costs two reads from its virtual table where a dynamic_cast would search a
// class of many bases. T must be final, so that no object of a class derived from it is missed.
template <class T>
T* ZYMExactImplementation(ZYMBaseUnknown* object) noexcept {
  static_assert(std::is_final_v<T>, "only a final class is found by its exact type");
  if (!object || typeid(*object) != typeid(T)) return nullptr;
  return static_cast<T*>(dynamic_cast<void*>(object));
}

// Creates an implementation object; the handle holds its first reference.
template <class T, class... Args>
ZYMVar<T> ZYMCreate(Args&&... args) {
  return ZYMVar<T>::Adopt(new T(std::forward<Args>(args)...));
}

// Defines the IID, meta class and dictionary registration of a platform interface declared with
// ZYM_DECLARE_INTERFACE_STATICS. Base is the interface it derives from. The meta class is created
// on first need: test the slot, take the creation lock, test again, create, complete, store.
using ZYMMetaGetter = const ZYMMetaClass* (*)();
const ZYMMetaClass* ZYMCreateInterfaceMeta(std::atomic<const ZYMMetaClass*>& slot, const char* name,
                                           const char* component, const IID& iid, ZYMMetaGetter base);
#define ZYM_DEFINE_INTERFACE(Name, Base, Component, ...)                                  \
  const IID IID_##Name = __VA_ARGS__;                                                     \
  const ZYMMetaClass* Name::MetaObject() {                                                \
    static std::atomic<const ZYMMetaClass*> slot{nullptr};                                \
    if (const ZYMMetaClass* meta = slot.load(std::memory_order_acquire)) return meta;     \
    return ZYMCreateInterfaceMeta(slot, #Name, Component, IID_##Name, &Base::MetaObject); \
  }                                                                                       \
  const char* Name::ClassName() { return MetaObject()->GetClassName(); }                  \
  namespace {                                                                             \
  const ZYMOMModule* ZYMRegister_##Name();                                                \
  const ZYMOMRegistrationFunction kZYMRegistration_##Name[] = {&ZYMRegister_##Name};      \
  const ZYMOMModule kZYMModule_##Name({#Name, kZYMRegistration_##Name, 1});               \
  const ZYMOMModule* ZYMRegister_##Name() {                                               \
    ZYMFillDictionary::Register(Name::MetaObject(), IID_##Name);                          \
    return &kZYMModule_##Name;                                                            \
  }                                                                                       \
  }
