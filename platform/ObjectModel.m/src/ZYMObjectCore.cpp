// Reference counting, the process-wide reference audit counts, and extensions.
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ZYMObjectImpl.h"

namespace {

std::atomic<long long> g_liveObjects{0};
std::atomic<long long> g_references{0};

// Factories by implementation class name, then by interface. Lookups take a shared lock and
// allocate nothing, so casts that miss (the common case) stay cheap.
struct ExtensionRegistry {
  std::shared_mutex lock;
  std::map<std::string, std::vector<std::pair<IID, ZYMExtensionFactory>>, std::less<>> factories;
  std::atomic<int> size{0};
};

ExtensionRegistry& Registry() {
  static ExtensionRegistry* registry = new ExtensionRegistry();  // lives until the process ends
  return *registry;
}

ZYMExtensionFactory FindFactory(const ZYMMetaClass* meta, const IID& iid) {
  ExtensionRegistry& registry = Registry();
  if (registry.size.load(std::memory_order_acquire) == 0) return nullptr;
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

void CountFactories(ExtensionRegistry& registry) {
  int count = 0;
  for (const auto& [name, entries] : registry.factories) count += static_cast<int>(entries.size());
  registry.size.store(count, std::memory_order_release);
}

}  // namespace

struct ZYMObjectCore::Extensions {
  std::mutex lock;
  std::vector<std::pair<ZYMExtensionFactory, ZYMBaseUnknown*>> made;
};

ZYMRuntimeCounts ZYMGetRuntimeCounts() noexcept {
  return {g_liveObjects.load(std::memory_order_acquire), g_references.load(std::memory_order_acquire)};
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
      return;
    }
  }
  entries.emplace_back(iid, factory);
  CountFactories(registry);
}

void ZYMUnregisterExtension(const char* implementationClassName, const IID& iid) {
  ExtensionRegistry& registry = Registry();
  std::unique_lock<std::shared_mutex> lock(registry.lock);
  auto found = registry.factories.find(std::string_view(implementationClassName));
  if (found == registry.factories.end()) return;
  std::erase_if(found->second, [&](const auto& entry) { return entry.first == iid; });
  CountFactories(registry);
}

ZYMObjectCore::ZYMObjectCore(const ZYMMetaClass* meta) noexcept : meta_(meta) {
  g_liveObjects.fetch_add(1, std::memory_order_relaxed);
  g_references.fetch_add(1, std::memory_order_relaxed);
}

// Extensions go with their implementation. Their destructors must not call the implementation,
// whose own members are gone by now.
ZYMObjectCore::~ZYMObjectCore() {
  if (Extensions* extensions = extensions_.load(std::memory_order_acquire)) {
    for (auto& [factory, extension] : extensions->made) delete extension;
    delete extensions;
  }
  g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

ULONG ZYMObjectCore::CoreAddRef() noexcept {
  g_references.fetch_add(1, std::memory_order_relaxed);
  return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG ZYMObjectCore::CoreRelease() noexcept {
  g_references.fetch_sub(1, std::memory_order_relaxed);
  const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

void* ZYMObjectCore::QueryExtension(const IID& iid, ZYMBaseUnknown* identity) {
  ZYMExtensionFactory factory = FindFactory(meta_, iid);
  // Only interfaces known to the dictionary are reachable through extensions.
  if (!factory || !ZYMFillDictionary::Find(iid)) return nullptr;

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
