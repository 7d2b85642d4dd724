// The object-model runtime: interface identifiers and their meta classes, the interface
// dictionary, module records, extensions, and the base operations every object shares.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Object.h"
#include "QORMinimalPlatform.h"
#include "ZYMExtension.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"
#include "ZYMNavigationInterfaces.h"

namespace qor::minimal {
namespace {

constexpr const char* kComponent = "QORMinimalPlatform";

// The meta-class creation lock (ZYMLockMetaClassCreation), kept for the process.
std::recursive_mutex& CreationLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

// The dictionary: meta classes by IID and by name, and the modules whose registrations are due.
// It is guarded by the meta-class creation lock: registration functions create meta classes while
// the dictionary runs them, and meta classes enter the dictionary as they are created, so one lock
// for both keeps every thread taking them in one order.
struct Dictionary {
  std::recursive_mutex& lock = CreationLock();
  std::vector<std::pair<IID, const ZYMMetaClass*>> byIid;
  std::map<std::string, const ZYMMetaClass*, std::less<>> byName;
  std::vector<const ZYMOMModule*> pending;
};
Dictionary& TheDictionary() {
  static Dictionary* dictionary = new Dictionary;  // lives to the end: modules unload late
  return *dictionary;
}

// Runs the registration functions of the modules made known since the last look, once each.
void RunPendingRegistrations(Dictionary& dictionary) {
  while (!dictionary.pending.empty()) {
    const ZYMOMModule* module = dictionary.pending.front();
    dictionary.pending.erase(dictionary.pending.begin());
    if (Damaged("registration-skipped")) continue;
    const ZYMOMModuleInfo& info = module->GetInfo();
    for (int index = 0; index < info.registrationCount; ++index) info.registrationFunctions[index]();
  }
}

std::atomic<long> g_liveObjects{0};

}  // namespace

void CountObject(int change) { g_liveObjects.fetch_add(change, std::memory_order_relaxed); }
long LiveObjects() { return g_liveObjects.load(std::memory_order_relaxed); }

const ZYMMetaClass* ImplementationMeta(const char* className, const char* baseClassName) {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(dictionary.lock);
  // Kept for the process, as the meta classes are.
  static auto& implementations = *new std::map<std::string, const ZYMMetaClass*, std::less<>>;
  auto found = implementations.find(className);
  if (found != implementations.end()) return found->second;
  const ZYMMetaClass* base = baseClassName ? ImplementationMeta(baseClassName) : ZYMBaseUnknown::MetaObject();
  // The meta class keeps the name's text: the map's copy, which lives as long as it.
  auto entry = implementations.emplace(className, nullptr).first;
  entry->second = new ZYMMetaClass(entry->first.c_str(), kComponent, nullptr, base);
  return entry->second;
}

// An interface's meta class, completed and entered in the dictionary on first use.
const ZYMMetaClass* InterfaceMeta(const char* name, const IID& iid) {
  const ZYMMetaClassCreationGuard lock;
  auto* meta = new ZYMMetaClass(name, kComponent, &iid,
                                std::strcmp(name, "ZYMBaseUnknown") ? ZYMBaseUnknown::MetaObject() : nullptr);
  meta->Complete(kComponent, iid);
  ZYMFillDictionary::Register(meta, iid);
  return meta;
}

}  // namespace qor::minimal

using qor::minimal::CreationLock;
using qor::minimal::Damaged;
using qor::minimal::Dictionary;
using qor::minimal::RunPendingRegistrations;
using qor::minimal::TheDictionary;

// --- Interfaces: identifiers and class information. ----------------------------------------------

#define QOR_MINIMAL_INTERFACE(Name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)       \
  const IID IID_##Name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};              \
  const ZYMMetaClass* Name::MetaObject() {                                            \
    static const ZYMMetaClass* meta = qor::minimal::InterfaceMeta(#Name, IID_##Name); \
    return meta;                                                                      \
  }                                                                                   \
  const char* Name::ClassName() { return MetaObject()->GetClassName(); }

QOR_MINIMAL_INTERFACE(ZYMBaseUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46)
QOR_MINIMAL_INTERFACE(ZYMISpecAttrAccess, 0x4d510001, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x01)
QOR_MINIMAL_INTERFACE(ZYMISpecAttrKey, 0x4d510002, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x02)
QOR_MINIMAL_INTERFACE(ZYMISpecObject, 0x4d510003, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x03)
QOR_MINIMAL_INTERFACE(ZYMIContainer, 0x4d510004, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x04)
QOR_MINIMAL_INTERFACE(ZYMIPrtContainer, 0x4d510005, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x05)
QOR_MINIMAL_INTERFACE(ZYMIPrtPart, 0x4d510006, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x06)
QOR_MINIMAL_INTERFACE(ZYMIAlias, 0x4d510007, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x07)
QOR_MINIMAL_INTERFACE(ZYMIDescendants, 0x4d510008, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x08)
QOR_MINIMAL_INTERFACE(ZYMIUuid, 0x4d510009, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x09)
QOR_MINIMAL_INTERFACE(ZYMILinkableObject, 0x4d51000a, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x0a)
QOR_MINIMAL_INTERFACE(LifeCycleObject, 0x4d51000b, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x0b)
QOR_MINIMAL_INTERFACE(ZYMIGSMAttributes, 0x4d51000c, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x0c)
QOR_MINIMAL_INTERFACE(ZYMNavigController, 0x4d51000d, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x0d)
QOR_MINIMAL_INTERFACE(ZYMINavigContainer, 0x4d51000e, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x0e)
QOR_MINIMAL_INTERFACE(ZYMINavigateObject, 0x4d51000f, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x0f)
QOR_MINIMAL_INTERFACE(ZYMINavigModify, 0x4d510010, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x10)
QOR_MINIMAL_INTERFACE(ZYMIGraphNode, 0x4d510011, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x11)
QOR_MINIMAL_INTERFACE(ZYMINavigNodeCtrl, 0x4d510012, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x12)
QOR_MINIMAL_INTERFACE(ZYMINavigElement, 0x4d510013, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x13)
QOR_MINIMAL_INTERFACE(ZYMIRedrawEvent, 0x4d510014, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x14)

// The feature set's interface: a name and an IID, with the root's operations only.
extern const IID IID_QORIMoFeatureSet;
const IID IID_QORIMoFeatureSet = {0x4d510015, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x15}};

namespace {

// Every interface of the platform is known by name from the start, as a host's dictionary is.
const bool g_interfacesKnown = [] {
  for (auto meta : {ZYMBaseUnknown::MetaObject,     ZYMISpecAttrAccess::MetaObject, ZYMISpecAttrKey::MetaObject,
                    ZYMISpecObject::MetaObject,     ZYMIContainer::MetaObject,      ZYMIPrtContainer::MetaObject,
                    ZYMIPrtPart::MetaObject,        ZYMIAlias::MetaObject,          ZYMIDescendants::MetaObject,
                    ZYMIUuid::MetaObject,           ZYMILinkableObject::MetaObject, LifeCycleObject::MetaObject,
                    ZYMIGSMAttributes::MetaObject,  ZYMNavigController::MetaObject, ZYMINavigContainer::MetaObject,
                    ZYMINavigateObject::MetaObject, ZYMINavigModify::MetaObject,    ZYMIGraphNode::MetaObject,
                    ZYMINavigNodeCtrl::MetaObject,  ZYMINavigElement::MetaObject,   ZYMIRedrawEvent::MetaObject}) {
    (void)meta();
  }
  (void)qor::minimal::InterfaceMeta("QORIMoFeatureSet", IID_QORIMoFeatureSet);
  return true;
}();

}  // namespace

// --- The base operations. ---------------------------------------------------------------------------

HRESULT ZYMBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}
HRESULT ZYMBaseUnknown::GetTypeInfo(unsigned int, unsigned long, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}
HRESULT ZYMBaseUnknown::GetIDsOfNames(const IID&, char**, unsigned int, unsigned long, long*) { return E_NOTIMPL; }
HRESULT ZYMBaseUnknown::Invoke(long, const IID&, unsigned long, unsigned short, void*, void*, void*, unsigned int*) {
  return E_NOTIMPL;
}
ZYMBaseUnknown::~ZYMBaseUnknown() = default;
int ZYMBaseUnknown::IsNull() const { return 0; }
int ZYMBaseUnknown::IsEqual(ZYMBaseUnknown* other) const {
  if (!other) return 0;
  if (Damaged("is-equal-by-pointer")) return other == this;
  return other->GetImpl(0) == GetImpl(0);
}
HRESULT ZYMBaseUnknown::ChangeComponentState(int, int, const void*) { return E_NOTIMPL; }

// --- Meta classes, the dictionary, modules. ------------------------------------------------------

ZYMMetaClass::ZYMMetaClass(const char* className, const char* componentName, const IID* iid, const ZYMMetaClass* base)
    : className_(className), componentName_(componentName), iid_(iid), base_(base) {}

bool ZYMMetaClass::IsAKindOf(const char* className) const noexcept {
  for (const ZYMMetaClass* meta = this; meta; meta = meta->base_) {
    if (std::strcmp(meta->className_, className) == 0) return true;
    if (Damaged("kind-of-ignores-bases")) return false;
  }
  return false;
}

void ZYMMetaClass::Complete(const char* componentName, const IID& iid) {
  componentName_ = componentName;
  iid_ = &iid;
  complete_ = true;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(dictionary.lock);
  dictionary.byName[className_] = this;
}

void ZYMLockMetaClassCreation() { qor::minimal::CreationLock().lock(); }
void ZYMUnlockMetaClassCreation() { qor::minimal::CreationLock().unlock(); }

const ZYMMetaClass* QueryMetaObject(const char* interfaceName) {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(dictionary.lock);
  RunPendingRegistrations(dictionary);
  if (Damaged("part-interface-unnamed") && interfaceName && std::strcmp(interfaceName, "ZYMIPrtPart") == 0)
    return nullptr;
  auto found = dictionary.byName.find(interfaceName ? interfaceName : "");
  return found == dictionary.byName.end() ? nullptr : found->second;
}

void ZYMFillDictionary::Register(const ZYMMetaClass* interfaceMeta, const IID& iid) {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(dictionary.lock);
  for (auto& entry : dictionary.byIid) {
    if (entry.first == iid) {
      entry.second = interfaceMeta;
      return;
    }
  }
  dictionary.byIid.emplace_back(iid, interfaceMeta);
  if (interfaceMeta) dictionary.byName[interfaceMeta->GetClassName()] = interfaceMeta;
}

const ZYMMetaClass* ZYMFillDictionary::Find(const IID& iid) {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(dictionary.lock);
  RunPendingRegistrations(dictionary);
  for (const auto& entry : dictionary.byIid) {
    if (entry.first == iid) return entry.second;
  }
  return nullptr;
}

ZYMOMModule::ZYMOMModule(const ZYMOMModuleInfo& info) : info_(info) {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(dictionary.lock);
  dictionary.pending.push_back(this);
}

ZYMOMModule::~ZYMOMModule() {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(dictionary.lock);
  std::erase(dictionary.pending, this);
}

// --- Extensions. -------------------------------------------------------------------------------------

namespace qor::minimal {
namespace {

// What offers an interface for a class of objects: the class name it is registered for, the IID,
// and the factory of the extension for one implementation object.
struct ExtensionRegistration {
  std::string className;
  IID iid;
  ZYMExtensionFactory make;
};

struct Extensions {
  std::mutex lock;
  std::vector<ExtensionRegistration> registrations;
  std::map<ZYMBaseUnknown*, std::vector<std::pair<IID, ZYMBaseUnknown*>>> made;  // per object
};
Extensions& TheExtensions() {
  static Extensions* extensions = new Extensions;
  return *extensions;
}

void Withdraw(Extensions& extensions, const char* className, const IID& iid) {
  std::erase_if(extensions.registrations,
                [&](const ExtensionRegistration& entry) { return entry.className == className && entry.iid == iid; });
}

}  // namespace

// The extension of implementation for iid: the one made before, or a new one when a registration
// for its class offers iid. The factory runs outside the lock (it may cast).
ZYMBaseUnknown* FindExtension(ZYMBaseUnknown* implementation, const IID& iid) {
  Extensions& extensions = TheExtensions();
  std::unique_lock<std::mutex> lock(extensions.lock);
  if (extensions.registrations.empty()) return nullptr;
  if (auto found = extensions.made.find(implementation); found != extensions.made.end()) {
    for (const auto& entry : found->second) {
      if (entry.first == iid && !Damaged("extension-made-per-cast")) return entry.second;
    }
  }
  for (const ExtensionRegistration& registration : extensions.registrations) {
    if (registration.iid != iid || !implementation->IsAKindOf(registration.className.c_str())) continue;
    const ZYMExtensionFactory make = registration.make;
    lock.unlock();
    ZYMBaseUnknown* extension = make(implementation);
    lock.lock();
    if (extension) extensions.made[implementation].emplace_back(iid, extension);
    return extension;
  }
  return nullptr;
}

void DropExtensions(ZYMBaseUnknown* implementation) {
  std::vector<std::pair<IID, ZYMBaseUnknown*>> dropped;
  {
    Extensions& extensions = TheExtensions();
    std::lock_guard<std::mutex> lock(extensions.lock);
    auto found = extensions.made.find(implementation);
    if (found == extensions.made.end()) return;
    dropped = std::move(found->second);
    extensions.made.erase(found);
  }
  for (auto& entry : dropped) delete entry.second;
}

}  // namespace qor::minimal

void ZYMRegisterExtension(const char* implementationClassName, const IID& iid, ZYMExtensionFactory factory) {
  auto& extensions = qor::minimal::TheExtensions();
  std::lock_guard<std::mutex> lock(extensions.lock);
  qor::minimal::Withdraw(extensions, implementationClassName, iid);
  if (factory) extensions.registrations.push_back({implementationClassName, iid, factory});
}

void ZYMUnregisterExtension(const char* implementationClassName, const IID& iid) {
  auto& extensions = qor::minimal::TheExtensions();
  std::lock_guard<std::mutex> lock(extensions.lock);
  qor::minimal::Withdraw(extensions, implementationClassName, iid);
}
