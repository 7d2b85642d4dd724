// Reference counting, the process-wide reference audit counts, and extensions.
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ZYMLeakReport.h"
#include "ZYMObjectImpl.h"
#include "ZYMThreadRecord.h"

using zym_detail::AuditTally;
using zym_detail::RememberedFactory;
using zym_detail::ThreadRecord;

constinit thread_local AuditTally* zym_detail::t_auditTally [[gnu::tls_model("initial-exec")]] = nullptr;

namespace {

// Every thread record ever made (the audit sums them all), and the records of threads that have
// ended, which new threads take over.
struct RecordRegistry {
  std::mutex lock;
  std::vector<ThreadRecord*> all;
  std::vector<ThreadRecord*> idle;
};

RecordRegistry& Records() {
  static RecordRegistry* registry = new RecordRegistry();  // lives until the process ends
  return *registry;
}

// Set once this thread has handed its record back: whatever it counts afterwards (while its other
// thread-lived objects are destroyed) goes to a record that no other thread will take.
constinit thread_local bool t_recordHandedBack [[gnu::tls_model("initial-exec")]] = false;

// Hands the thread's record back when the thread ends.
struct RecordHandBack {
  RecordHandBack() = default;
  RecordHandBack(const RecordHandBack&) = delete;
  RecordHandBack& operator=(const RecordHandBack&) = delete;
  ~RecordHandBack() {
    AuditTally* tally = std::exchange(zym_detail::t_auditTally, nullptr);
    t_recordHandedBack = true;
    if (!tally) return;
    RecordRegistry& registry = Records();
    std::lock_guard<std::mutex> lock(registry.lock);
    registry.idle.push_back(reinterpret_cast<ThreadRecord*>(tally));
  }
};

// Factories by implementation class name, then by interface. The registry changes rarely; every
// change bumps its generation, which invalidates what threads remember of it.
struct ExtensionRegistry {
  std::shared_mutex lock;
  std::map<std::string, std::vector<std::pair<IID, ZYMExtensionFactory>>, std::less<>> factories;
  std::atomic<int> size{0};
  std::atomic<std::uint64_t> generation{1};
};

ExtensionRegistry& Registry() {
  static ExtensionRegistry* registry = new ExtensionRegistry();  // lives until the process ends
  return *registry;
}

ZYMExtensionFactory FindFactory(const ZYMMetaClass* meta, const IID& iid) {
  ExtensionRegistry& registry = Registry();
  std::shared_lock<std::shared_mutex> lock(registry.lock);
  for (; meta; meta = meta->GetBaseMetaClass()) {
    auto found = registry.factories.find(std::string_view(meta->GetClassName()));
    if (found == registry.factories.end()) continue;
    for (const auto& [registeredIid, factory] : found->second) {
      if (registeredIid == iid) return factory;
    }
  }
  return nullptr;
}

std::size_t RememberedSlot(const ZYMMetaClass* meta, const IID& iid) noexcept {
  const auto bits = reinterpret_cast<std::uintptr_t>(meta) >> 4;
  return (bits ^ (bits >> 7) ^ iid.Data1 ^ iid.Data2) % ThreadRecord::kRememberedFactories;
}

// The walk, out of line so that the remembered answers' path stays short.
[[gnu::noinline]] ZYMExtensionFactory FindAndRemember(RememberedFactory& remembered, const ZYMMetaClass* meta,
                                                      const IID& iid, std::uint64_t generation) {
  const ZYMExtensionFactory factory = FindFactory(meta, iid);
  remembered = {meta, iid, generation, factory};
  return factory;
}

// Most casts that come this far miss (the object does not offer the interface at all), so the
// thread remembers each answer, miss or hit, and spares the lock and the walk up the class chain
// until the registry changes.

ZYMExtensionFactory LookUpFactory(const ZYMMetaClass* meta, const IID& iid) {
  ExtensionRegistry& registry = Registry();
  if (registry.size.load(std::memory_order_acquire) == 0) return nullptr;
  // Read before the walk: a change made during the walk leaves the remembered answer stale.
  const std::uint64_t generation = registry.generation.load(std::memory_order_acquire);
  RememberedFactory& remembered = zym_detail::CurrentThreadRecord().rememberedFactories[RememberedSlot(meta, iid)];
  if (remembered.generation == generation && remembered.meta == meta && zym_detail::SameIid(remembered.iid, iid)) {
    return remembered.factory;
  }
  return FindAndRemember(remembered, meta, iid, generation);
}

// Called with the registry's lock held exclusively, after each change.
void RegistryChanged(ExtensionRegistry& registry) {
  int count = 0;
  for (const auto& [name, entries] : registry.factories) count += static_cast<int>(entries.size());
  registry.size.store(count, std::memory_order_release);
  registry.generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace

AuditTally* zym_detail::AttachAuditTally() noexcept {
  RecordRegistry& registry = Records();
  ThreadRecord* record = nullptr;
  {
    std::lock_guard<std::mutex> lock(registry.lock);
    if (!t_recordHandedBack && !registry.idle.empty()) {
      record = registry.idle.back();
      registry.idle.pop_back();
    } else {
      record = new ThreadRecord();
      registry.all.push_back(record);
    }
  }
  t_auditTally = &record->tally;
  if (!t_recordHandedBack) {
    static thread_local RecordHandBack handBack;
    (void)handBack;
  }
  return &record->tally;
}

long long zym_detail::SumOfThreadOperations() noexcept {
  long long sum = 0;
  RecordRegistry& registry = Records();
  std::lock_guard<std::mutex> lock(registry.lock);
  for (const ThreadRecord* record : registry.all) sum += record->operations.load(std::memory_order_acquire);
  return sum;
}

struct ZYMObjectCore::Extensions {
  std::mutex lock;
  std::vector<std::pair<ZYMExtensionFactory, ZYMBaseUnknown*>> made;
};

ZYMRuntimeCounts ZYMGetRuntimeCounts() noexcept {
  ZYMRuntimeCounts counts{0, 0};
  RecordRegistry& registry = Records();
  std::lock_guard<std::mutex> lock(registry.lock);
  for (const ThreadRecord* record : registry.all) {
    counts.liveObjects += record->tally.liveObjects.load(std::memory_order_acquire);
    counts.references += record->tally.references.load(std::memory_order_acquire);
  }
  return counts;
}

ULONG ZYMGetRefCount(const ZYMBaseUnknown* object) {
  if (!object) return 0;
  const auto* core = dynamic_cast<const ZYMObjectCore*>(object->GetImpl(0));
  return core ? core->RefCount() : 0;
}

void ZYMRegisterExtension(const char* implementationClassName, const IID& iid, ZYMExtensionFactory factory) {
  ExtensionRegistry& registry = Registry();
  std::unique_lock<std::shared_mutex> lock(registry.lock);
  auto& entries = registry.factories[implementationClassName];
  for (auto& [registeredIid, registered] : entries) {
    if (registeredIid == iid) {
      registered = factory;
      RegistryChanged(registry);
      return;
    }
  }
  entries.emplace_back(iid, factory);
  RegistryChanged(registry);
}

void ZYMUnregisterExtension(const char* implementationClassName, const IID& iid) {
  ExtensionRegistry& registry = Registry();
  std::unique_lock<std::shared_mutex> lock(registry.lock);
  auto found = registry.factories.find(std::string_view(implementationClassName));
  if (found == registry.factories.end()) return;
  std::erase_if(found->second, [&](const auto& entry) { return entry.first == iid; });
  RegistryChanged(registry);
}

ZYMObjectCore::ZYMObjectCore(const ZYMMetaClass* meta) noexcept : ZYMObjectCore(meta, kEveryInterfaceConditional) {}

ZYMObjectCore::ZYMObjectCore(const ZYMMetaClass* meta, std::uint32_t conditionalInterfaces) noexcept
    : conditionalInterfaces_(conditionalInterfaces), meta_(meta) {
  AuditTally& tally = zym_detail::ThreadTally();
  zym_detail::Tally(tally.liveObjects, 1);
  zym_detail::Tally(tally.references, 1);
  if (zym_detail::LeakReportOn()) [[unlikely]]
    zym_detail::RecordBirth(this);
}

// Extensions go with their implementation. Their destructors must not call the implementation,
// whose own members are gone by now.
ZYMObjectCore::~ZYMObjectCore() {
  if (Extensions* extensions = extensions_.load(std::memory_order_acquire)) {
    for (auto& [factory, extension] : extensions->made) delete extension;
    delete extensions;
  }
  zym_detail::Tally(zym_detail::ThreadTally().liveObjects, -1);
  if (zym_detail::LeakReportOn()) [[unlikely]]
    zym_detail::RecordDeath(this);
}

void* ZYMObjectCore::QueryExtension(const IID& iid, ZYMBaseUnknown* identity) {
  // Most casts that come this far find no factory: they return before the making below.
  ZYMExtensionFactory factory = LookUpFactory(meta_, iid);
  if (!factory) return nullptr;
  return MakeExtension(factory, iid, identity);
}

void* ZYMObjectCore::MakeExtension(ZYMExtensionFactory factory, const IID& iid, ZYMBaseUnknown* identity) {
  // Only interfaces known to the dictionary are reachable through extensions.
  if (!ZYMFillDictionary::Find(iid)) return nullptr;

  Extensions* extensions = extensions_.load(std::memory_order_acquire);
  if (!extensions) {
    auto* fresh = new Extensions();
    if (extensions_.compare_exchange_strong(extensions, fresh, std::memory_order_acq_rel)) {
      extensions = fresh;
    } else {
      delete fresh;  // another thread installed the table first
    }
  }
  ZYMBaseUnknown* extension = nullptr;
  {
    std::lock_guard<std::mutex> lock(extensions->lock);
    for (auto& [madeBy, made] : extensions->made) {
      if (madeBy == factory) extension = made;
    }
    if (!extension) {
      extension = factory(identity);
      if (!extension) return nullptr;
      extensions->made.emplace_back(factory, extension);
    }
  }
  void* out = nullptr;
  extension->QueryInterface(iid, &out);
  return out;
}
