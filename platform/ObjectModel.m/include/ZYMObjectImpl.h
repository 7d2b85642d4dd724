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
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>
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

namespace zym_detail {

// The audit counts are kept per thread: a thread adds to its own tally with a plain load and store,
// so counting adds no locked instruction to AddRef and Release, and ZYMGetRuntimeCounts sums every
// tally. Tallies are never freed: what a thread counted still counts after it ends.
struct alignas(64) AuditTally {
  std::atomic<long long> liveObjects{0};
  std::atomic<long long> references{0};
};

// This thread's tally; null until the thread counts for the first time.
extern constinit thread_local AuditTally* t_auditTally [[gnu::tls_model("initial-exec")]];
// Gives this thread a tally of its own and returns it.
AuditTally* AttachAuditTally() noexcept;

inline AuditTally& ThreadTally() noexcept {
  AuditTally* tally = t_auditTally;
  if (!tally) [[unlikely]]
    tally = AttachAuditTally();
  return *tally;
}

// Only the owning thread writes a tally, so a load and a store count exactly; the atomic type lets
// other threads read it meanwhile.
inline void Tally(std::atomic<long long>& count, long long delta) noexcept {
  count.store(count.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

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

}  // namespace zym_detail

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

  // The listed interfaces about which OffersInterface is asked: bit i for the i-th template
  // argument of ZYMImplementation (0 for First). Every one by default.
  static constexpr std::uint32_t kEveryInterfaceConditional = ~std::uint32_t{0};
  ZYMObjectCore(const ZYMMetaClass* meta, std::uint32_t conditionalInterfaces) noexcept;
  std::uint32_t ConditionalInterfaces() const noexcept { return conditionalInterfaces_; }

  // Inline: every cast and every handle copy comes through here.
  ULONG CoreAddRef() noexcept {
    zym_detail::Tally(zym_detail::ThreadTally().references, 1);
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  ULONG CoreRelease() noexcept {
    zym_detail::Tally(zym_detail::ThreadTally().references, -1);
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  // An interface offered by an extension registered for this object's class, or null.
  void* QueryExtension(const IID& iid, ZYMBaseUnknown* identity);
  // The extension that factory makes for this object (made once, then kept), cast to iid.
  [[gnu::noinline]] void* MakeExtension(ZYMExtensionFactory factory, const IID& iid, ZYMBaseUnknown* identity);
  // Changes the class reported by IsA (a feature takes the class of its start-up).
  void SetClassMeta(const ZYMMetaClass* meta) noexcept { meta_ = meta; }

 private:
  struct Extensions;
  std::atomic<ULONG> refs_{1};
  std::uint32_t conditionalInterfaces_ = kEveryInterfaceConditional;
  const ZYMMetaClass* meta_;
  std::atomic<Extensions*> extensions_{nullptr};
};

// First is the interface through which the object's identity (GetImpl) is seen.
template <class First, class... Others>
class ZYMImplementation : public ZYMObjectCore, public First, public Others... {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    const std::uint64_t head = zym_detail::IidHead(iid);
    // The listed interfaces first (casts to them are the common case), then the root interface,
    // which the first eight bytes rule out before the rest is compared.
    void* found = Listed(iid, head);
    if (!found && head == zym_detail::kBaseUnknownIidHead && zym_detail::SameIid(iid, IID_ZYMBaseUnknown)) {
      found = Identity();
    }
    if (found) {
      *out = found;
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
  int IsAKindOf(const char* className) const override { return ClassMeta()->IsAKindOf(className) ? 1 : 0; }
  ZYMBaseUnknown* GetImpl(int flag = 0) const override {
    (void)flag;
    return Identity();
  }

  ZYMBaseUnknown* Identity() const noexcept { return const_cast<First*>(static_cast<const First*>(this)); }

 protected:
  explicit ZYMImplementation(const ZYMMetaClass* meta) noexcept : ZYMObjectCore(meta) {}
  // conditionalInterfaces: the listed interfaces that OffersInterface may refuse (see
  // ConditionalInterfaceBits); the others are offered without asking it, which spares a virtual
  // call on every cast to them.
  ZYMImplementation(const ZYMMetaClass* meta, std::uint32_t conditionalInterfaces) noexcept
      : ZYMObjectCore(meta, conditionalInterfaces) {}
  ~ZYMImplementation() override = default;
  // Lets a class refuse one of its listed interfaces depending on its state. Asked only about the
  // listed interfaces that the constructor marked conditional (by default, all of them).
  virtual bool OffersInterface(const IID& iid) const { return (void)iid, true; }

  // The bits that mark Listed... as conditional: ConditionalInterfaceBits<ZYMIGSMAttributes>().
  template <class... Listed>
  static constexpr std::uint32_t ConditionalInterfaceBits() noexcept {
    return (BitOf<Listed>() | ... | 0u);
  }

 private:
  // The listed interface that iid designates, if the object offers it now; else null. The IIDs
  // are copied once, so that a cast compares values and calls nothing but OffersInterface.
  void* Listed(const IID& iid, std::uint64_t head) {
    static const IID listed[] = {First::ClassId(), Others::ClassId()...};
    const IID* next = listed;
    void* found = nullptr;
    (Match<First>(iid, head, *next++, found) || ... || Match<Others>(iid, head, *next++, found));
    if (!found) return nullptr;
    const auto position = static_cast<unsigned>(next - listed - 1);
    const bool conditional = position >= 32 || ((ConditionalInterfaces() >> position) & 1u) != 0;
    return !conditional || OffersInterface(iid) ? found : nullptr;
  }
  template <class I>
  static constexpr std::uint32_t BitOf() noexcept {
    static_assert((std::is_same_v<I, First> || ... || std::is_same_v<I, Others>), "not a listed interface");
    constexpr bool matches[] = {std::is_same_v<I, First>, std::is_same_v<I, Others>...};
    for (unsigned position = 0; position < sizeof matches; ++position) {
      if (matches[position]) return position < 32 ? std::uint32_t{1} << position : 0u;
    }
    return 0u;
  }
  // The first eight bytes settle almost every comparison; the rest only confirms a match.
  template <class I>
  bool Match(const IID& iid, std::uint64_t head, const IID& listed, void*& found) noexcept {
    if (head != zym_detail::IidHead(listed) || !zym_detail::SameIid(iid, listed)) return false;
    found = static_cast<I*>(this);
    return true;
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

// Base of extension classes. The extension shares the implementation's reference count, so a
// reference on the extension keeps the implementation alive; GetImpl gives the implementation.
template <class First, class... Others>
class ZYMExtension : public First, public Others... {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if ((Offer<First>(iid, out) || ... || Offer<Others>(iid, out))) {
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
  template <class I>
  bool Offer(const IID& iid, void** out) noexcept {
    if (!zym_detail::SameIid(iid, I::ClassId())) return false;
    *out = static_cast<I*>(this);
    return true;
  }

  ZYMBaseUnknown* implementation_;  // not a reference: the implementation owns the extension
  const ZYMMetaClass* meta_;
};

// Defines the IID, meta class and dictionary registration of a platform interface declared with
// ZYM_DECLARE_INTERFACE_STATICS. Base is the interface it derives from. The meta class is created
// on first need: test the slot, take the creation lock, test again, create, complete, store.
using ZYMMetaGetter = const ZYMMetaClass* (*)();
const ZYMMetaClass* ZYMCreateInterfaceMeta(std::atomic<const ZYMMetaClass*>& slot, const char* name,
                                           const char* component, const IID& iid, ZYMMetaGetter base);
#define ZYM_DEFINE_INTERFACE(Name, Base, Component, ...)                                  \
  const IID IID_##Name = __VA_ARGS__;                                                     \
  const IID& Name::ClassId() noexcept { return IID_##Name; }                              \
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
