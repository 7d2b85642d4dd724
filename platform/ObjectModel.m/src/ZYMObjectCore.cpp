// The object core (construction, destruction, the last reference) and extensions.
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

using zym_detail::RememberedFactory;
using zym_detail::ThreadRecord;

std::atomic<std::uint64_t> zym_detail::g_extensionIidFilter{0};

namespace {

// Factories by implementation class name, then by interface. The registry changes rarely; every
// change bumps its generation, which invalidates what threads remember of it.
struct ExtensionRegistry {
  std::shared_mutex lock;
  std::map<std::string, std::vector<std::pair<IID, ZYMExtensionFactory>>, std::less<>> factories;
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
  std::uint64_t filter = 0;
  for (const auto& [name, entries] : registry.factories) {
    for (const auto& entry : entries) filter |= zym_detail::IidFilterBit(entry.first);
  }
  zym_detail::g_extensionIidFilter.store(filter, std::memory_order_release);
  registry.generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace

struct ZYMObjectCore::Extensions {
  std::mutex lock;
  std::vector<std::pair<ZYMExtensionFactory, ZYMBaseUnknown*>> made;
};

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

void ZYMForgetRememberedExtensions() {
  ExtensionRegistry& registry = Registry();
  std::unique_lock<std::shared_mutex> lock(registry.lock);
  registry.generation.fetch_add(1, std::memory_order_acq_rel);
}

ZYMObjectCore::ZYMObjectCore(const ZYMMetaClass* meta) : meta_(meta) {
  Enlist();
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
  if (zym_detail::LeakReportOn()) [[unlikely]]
    zym_detail::RecordDeath(this);
  Delist();
}

ULONG ZYMObjectCore::Destroy() noexcept {
  delete this;
  return 0;
}

void* ZYMObjectCore::LookUpExtension(const IID& iid, ZYMBaseUnknown* identity) {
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
