// Meta classes, the interface dictionary and the module records of the runtime.
//
// All of the runtime's tables sit behind one recursive lock (the meta-class creation lock), except
// the dictionary's fast path: once every known module has run its registrations, a lookup only
// takes a shared lock.
#include "ZYMMetaClass.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZYMObjectImpl.h"

namespace {

// Holds the process's class descriptors and finds them by interface id, interface name or
// implementation class name. A module only queues itself when constructed; the next interface
// lookup drains the queue and runs the registration functions, which can fill the tables through
// Register. Interface metas are built once per caller's slot and implementation metas once per
// class name, each linked to its base for the kind-of walk. Where both locks are needed,
// creationLock comes before tablesLock, and tablesLock, which is not recursive, is not held while
// a registration function or base getter runs.
struct IidHash {
  std::size_t operator()(const IID& iid) const noexcept {
    std::uint64_t halves[2];
    std::memcpy(halves, &iid, sizeof halves);
    // Multiplying one half before the XOR keeps equal halves from simply cancelling to zero and
    // makes the order of the halves count.
    return std::hash<std::uint64_t>()(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ULL));
  }
};

struct Runtime {
  std::recursive_mutex creationLock;
  std::shared_mutex tablesLock;
  std::unordered_map<IID, const ZYMMetaClass*, IidHash> byIid;
  std::unordered_map<std::string, const ZYMMetaClass*> interfacesByName;
  std::unordered_map<std::string, std::unique_ptr<ZYMMetaClass>> implementationClasses;
  // A deque never moves its elements when it grows at the end, so the c_str() pointers given to
  // metas stay valid; a vector would move short strings along with their characters.
  std::deque<std::string> implementationNames;  // stable storage for names
  std::vector<std::unique_ptr<ZYMMetaClass>> interfaceMetas;
  std::deque<std::string> interfaceNames;
  std::vector<const ZYMOMModule*> pendingModules;
  std::atomic<bool> hasPending{false};
};

Runtime& TheRuntime() {
  static Runtime* runtime = new Runtime();  // never destroyed: used until the last unload
  return *runtime;
}

// Runs the registration functions of modules constructed since the last run.
void RunPendingRegistrations() {
  Runtime& rt = TheRuntime();
  if (!rt.hasPending.load(std::memory_order_acquire)) return;
  std::lock_guard<std::recursive_mutex> lock(rt.creationLock);
  while (!rt.pendingModules.empty()) {
    const ZYMOMModule* module = rt.pendingModules.front();
    // The module leaves the queue before its functions run: one that does a lookup re-enters here
    // through the recursive lock and must not start the same module again.
    rt.pendingModules.erase(rt.pendingModules.begin());
    const ZYMOMModuleInfo& info = module->GetInfo();
    for (int i = 0; i < info.registrationCount; ++i) {
      if (info.registrationFunctions[i]) info.registrationFunctions[i]();
    }
  }
  // Cleared under the lock that the module constructor also holds, so the flag of a module queued
  // at the same moment cannot be overwritten.
  rt.hasPending.store(false, std::memory_order_release);
}

}  // namespace

ZYMMetaClass::ZYMMetaClass(const char* className, const char* componentName, const IID* iid, const ZYMMetaClass* base)
    : className_(className), componentName_(componentName), iid_(iid), base_(base) {}

// A class counts as a kind of itself. Names are compared by text, so the caller's string need not
// be the stored one.
bool ZYMMetaClass::IsAKindOf(const char* className) const noexcept {
  if (!className) return false;
  for (const ZYMMetaClass* meta = this; meta; meta = meta->base_) {
    if (std::strcmp(meta->className_, className) == 0) return true;
  }
  return false;
}

void ZYMMetaClass::Complete(const char* componentName, const IID& iid) {
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> lock(rt.creationLock);
  componentName_ = componentName;
  // Only the address is kept, so the IID must outlive the meta.
  iid_ = &iid;
  {
    std::unique_lock<std::shared_mutex> tables(rt.tablesLock);
    rt.interfacesByName.emplace(className_, this);
  }
  complete_ = true;
}

// The lock is recursive: its holder can still create metas, but must unlock once for each lock, on
// the same thread.
void ZYMLockMetaClassCreation() { TheRuntime().creationLock.lock(); }
void ZYMUnlockMetaClassCreation() { TheRuntime().creationLock.unlock(); }

const ZYMMetaClass* QueryMetaObject(const char* interfaceName) {
  if (!interfaceName) return nullptr;
  // Must come before the shared lock below, because registration functions may call Register,
  // which takes tablesLock exclusively.
  RunPendingRegistrations();
  Runtime& rt = TheRuntime();
  std::shared_lock<std::shared_mutex> tables(rt.tablesLock);
  auto found = rt.interfacesByName.find(interfaceName);
  return found == rt.interfacesByName.end() ? nullptr : found->second;
}

void ZYMFillDictionary::Register(const ZYMMetaClass* interfaceMeta, const IID& iid) {
  if (!interfaceMeta) return;
  Runtime& rt = TheRuntime();
  std::unique_lock<std::shared_mutex> tables(rt.tablesLock);
  // A repeated id takes the newest meta, whereas emplace on the next line keeps the first meta
  // entered under a name.
  rt.byIid[iid] = interfaceMeta;
  rt.interfacesByName.emplace(interfaceMeta->GetClassName(), interfaceMeta);
}

const ZYMMetaClass* ZYMFillDictionary::Find(const IID& iid) {
  RunPendingRegistrations();
  Runtime& rt = TheRuntime();
  std::shared_lock<std::shared_mutex> tables(rt.tablesLock);
  auto found = rt.byIid.find(iid);
  return found == rt.byIid.end() ? nullptr : found->second;
}

ZYMOMModule::ZYMOMModule(const ZYMOMModuleInfo& info) : info_(info) {
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> lock(rt.creationLock);
  rt.pendingModules.push_back(this);
  rt.hasPending.store(true, std::memory_order_release);
}

// A module destroyed before its registrations ran must not stay queued as a dangling pointer. If
// this empties the queue, hasPending stays set until the next lookup finds nothing to run and
// clears it.
ZYMOMModule::~ZYMOMModule() {
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> lock(rt.creationLock);
  auto& pending = rt.pendingModules;
  pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

const ZYMMetaClass* ZYMCreateInterfaceMeta(std::atomic<const ZYMMetaClass*>& slot, const char* name,
                                           const char* component, const IID& iid, ZYMMetaGetter base) {
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> lock(rt.creationLock);
  if (const ZYMMetaClass* existing = slot.load(std::memory_order_acquire)) return existing;
  // The getter may create the base's own meta through this same function, which the recursive lock
  // allows.
  const ZYMMetaClass* baseMeta = base ? base() : nullptr;
  const char* storedName = rt.interfaceNames.emplace_back(name).c_str();
  auto meta = std::make_unique<ZYMMetaClass>(storedName, component, &iid, baseMeta);
  ZYMMetaClass* raw = meta.get();
  rt.interfaceMetas.push_back(std::move(meta));
  raw->Complete(component, iid);
  // Published last, with release order, so a thread that reads the slot with acquire sees a
  // completed meta.
  slot.store(raw, std::memory_order_release);
  return raw;
}

const ZYMMetaClass* ZYMImplementationMeta(const char* className, const ZYMMetaClass* base) {
  Runtime& rt = TheRuntime();
  {
    std::shared_lock<std::shared_mutex> tables(rt.tablesLock);
    auto found = rt.implementationClasses.find(className);
    if (found != rt.implementationClasses.end()) return found->second.get();
  }
  std::lock_guard<std::recursive_mutex> lock(rt.creationLock);
  std::unique_lock<std::shared_mutex> tables(rt.tablesLock);
  // Looked up again, since another thread may have added the class after the shared lock was let
  // go. An existing meta is returned as it is: base counts only for the call that creates the
  // class.
  auto& slot = rt.implementationClasses[className];
  if (!slot) {
    const char* storedName = rt.implementationNames.emplace_back(className).c_str();
    slot = std::make_unique<ZYMMetaClass>(storedName, "EmbeddedPlatform", nullptr, base);
  }
  return slot.get();
}

const ZYMMetaClass* ZYMImplementationMeta(const char* className, const char* baseClassName) {
  // A base not yet known is created without a base of its own; a known one keeps its chain. The
  // cast selects the overload taking a meta.
  const ZYMMetaClass* base =
      baseClassName ? ZYMImplementationMeta(baseClassName, static_cast<const ZYMMetaClass*>(nullptr)) : nullptr;
  return ZYMImplementationMeta(className, base);
}

const ZYMMetaClass* ZYMFindImplementationMeta(const char* className) {
  Runtime& rt = TheRuntime();
  std::shared_lock<std::shared_mutex> tables(rt.tablesLock);
  auto found = rt.implementationClasses.find(className);
  return found == rt.implementationClasses.end() ? nullptr : found->second.get();
}

bool ZYMAdoptImplementationMetas(std::vector<std::unique_ptr<ZYMMetaClass>>& metas) {
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> lock(rt.creationLock);
  std::unique_lock<std::shared_mutex> tables(rt.tablesLock);
  for (const auto& meta : metas) {
    // Refused before anything changes, so the caller still owns all the metas.
    if (rt.implementationClasses.count(meta->GetClassName())) return false;
  }
  // The entries are made empty first (no reader sees them under the lock): a failure to make room
  // takes back those made, so that all of them go in or none.
  std::size_t made = 0;
  try {
    for (; made < metas.size(); ++made) rt.implementationClasses.emplace(metas[made]->GetClassName(), nullptr);
  } catch (...) {
    // If the third of three insertions throws, made is 2 and entries 0 and 1 are taken out again.
    for (std::size_t i = 0; i < made; ++i) rt.implementationClasses.erase(metas[i]->GetClassName());
    throw;
  }
  for (auto& meta : metas) {
    auto& slot = rt.implementationClasses.find(meta->GetClassName())->second;
    // Only ownership moves; the meta keeps its address, so base pointers to it stay valid.
    slot = std::move(meta);
  }
  metas.clear();
  return true;
}
