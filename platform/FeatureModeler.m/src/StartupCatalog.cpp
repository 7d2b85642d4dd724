// The process-wide start-up catalog. Documents used from different threads instantiate start-ups
// concurrently, so the catalog sits behind a reader-writer lock; instantiation looks in what its
// thread remembers first, which only a change of the catalog makes stale.
#include "StartupCatalog.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "ValueKinds.h"
#include "ZYMError.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded::detail {
namespace {

// A type code that an attribute's value (or a list's element) may have: one of kValueKinds.
bool IsValueType(TCKind type) { return RowOfTypeCode(type) != nullptr; }

struct Catalog {
  std::shared_mutex lock;
  // Keyed by catalog name, then type name.
  std::map<std::string, std::map<std::string, std::unique_ptr<const Startup>, std::less<>>, std::less<>> startups;
  // The start-ups that a redefinition replaced: features made from them keep a plain pointer to
  // their start-up, so no start-up ever goes while the process lives.
  std::vector<std::unique_ptr<const Startup>> replaced;
  // The meta classes of model files' start-ups that joined one defined meanwhile in the same way:
  // the features made from them keep them.
  std::vector<std::unique_ptr<ZYMMetaClass>> keptMetas;
  // Changed (under the lock) by every definition; what threads remember is valid while it stays.
  std::atomic<std::uint64_t> generation{1};
};

Catalog& TheCatalog();

[[noreturn]] void RaiseBadStartup(const std::string& message) { ZYMThrowError("ZYMErrorBadStartup", message.c_str()); }

// The meta class of a type already defined in any catalog, or null. Meta classes are named after
// their type, so one type name has one supertype across catalogs.
const ZYMMetaClass* FindTypeMeta(Catalog& catalog, std::string_view type) {
  for (auto& [name, types] : catalog.startups) {
    auto found = types.find(type);
    if (found != types.end()) return found->second->meta;
  }
  return nullptr;
}

// A start-up of spec with its attribute index, checked, before its meta class is known.
std::unique_ptr<Startup> MakeStartup(const StartupSchema& spec) {
  if (spec.type.empty()) RaiseBadStartup("a start-up needs a type name");
  auto startup = std::make_unique<Startup>();
  startup->spec = spec;
  for (std::size_t i = 0; i < startup->spec.attributes.size(); ++i) {
    const AttributeSchema& attribute = startup->spec.attributes[i];
    if (!IsValidAttribute(attribute)) {
      RaiseBadStartup("start-up " + spec.type + ": attribute \"" + attribute.name + "\" is malformed");
    }
    if (!startup->index.Insert(attribute.name, static_cast<int>(i))) {
      RaiseBadStartup("start-up " + spec.type + ": attribute \"" + attribute.name + "\" appears twice");
    }
    const ValueKind kind = KindOf(attribute);
    const auto position = static_cast<std::uint32_t>(i);  // below the index's int positions
    if (HoldsObjects(kind)) startup->holdingPositions.push_back(position);
    if (kind == ValueKind::kComponent) startup->componentPositions.push_back(position);
  }
  return startup;
}

// The meta class of spec's supertype, found by findType (a type's meta class, or null); the
// feature class's for none.
template <class FindType>
const ZYMMetaClass* BaseMeta(const StartupSchema& spec, FindType&& findType) {
  if (spec.supertype.empty())
    return ZYMImplementationMeta(kFeatureClassName, static_cast<const ZYMMetaClass*>(nullptr));
  const ZYMMetaClass* base = findType(spec.supertype);
  if (!base) RaiseBadStartup("start-up " + spec.type + ": supertype " + spec.supertype + " is not defined");
  return base;
}

// Refuses a type defined before (existing, or null) with another supertype than base.
void CheckSupertypeKept(const StartupSchema& spec, const ZYMMetaClass* existing, const ZYMMetaClass* base) {
  if (existing && existing->GetBaseMetaClass() != base) {
    RaiseBadStartup("start-up " + spec.type + ": a type keeps the supertype it was first defined with");
  }
}

// Refuses a meta class that the runtime holds for another class of the same name.
void CheckMetaBase(const StartupSchema& spec, const ZYMMetaClass* meta, const ZYMMetaClass* base) {
  if (meta->GetBaseMetaClass() != base) {
    RaiseBadStartup("start-up " + spec.type + ": the name is taken by another implementation class");
  }
}

// Puts startup in its slot of the catalog (held under its lock); a start-up it replaces is kept.
void Install(Catalog& catalog, std::unique_ptr<Startup> startup) {
  startup->isFeatureSet = startup->meta->IsAKindOf(kFeatureSetType);
  const std::string& catalogName = startup->spec.catalog;
  std::unique_ptr<const Startup>& slot = catalog.startups[catalogName][startup->spec.type];
  if (slot) {
    catalog.replaced.emplace_back();  // the room first: a failure here changes nothing
    catalog.replaced.back() = std::move(slot);
  }
  slot = std::move(startup);
}

void Define(Catalog& catalog, const StartupSchema& spec) {
  std::unique_ptr<Startup> startup = MakeStartup(spec);
  std::unique_lock<std::shared_mutex> guard(catalog.lock);
  const auto findType = [&](std::string_view type) { return FindTypeMeta(catalog, type); };
  const ZYMMetaClass* base = BaseMeta(spec, findType);
  CheckSupertypeKept(spec, FindTypeMeta(catalog, spec.type), base);
  startup->meta = ZYMImplementationMeta(spec.type.c_str(), base);
  CheckMetaBase(spec, startup->meta, base);
  Install(catalog, std::move(startup));
  catalog.generation.fetch_add(1, std::memory_order_release);
}

Catalog& TheCatalog() {
  static Catalog* catalog = [] {
    auto* fresh = new Catalog();  // lives as long as the process: features keep start-ups
    Define(*fresh, {.type = kPartType,
                    .catalog = "",
                    .supertype = "",
                    .attributes = {{kFeatureSetsAttribute, tk_list, tk_component}}});
    Define(*fresh, {.type = kFeatureSetType,
                    .catalog = "",
                    .supertype = "",
                    .attributes = {{kFeaturesAttribute, tk_list, tk_component}}});
    return fresh;
  }();
  return *catalog;
}

}  // namespace

bool SameDefinition(const StartupSchema& a, const StartupSchema& b) {
  if (a.type != b.type || a.supertype != b.supertype || a.shapeModeler != b.shapeModeler) return false;
  if (a.attributes.size() != b.attributes.size()) return false;
  for (std::size_t i = 0; i < a.attributes.size(); ++i) {
    const AttributeSchema& x = a.attributes[i];
    const AttributeSchema& y = b.attributes[i];
    if (x.name != y.name || x.type != y.type || x.kind != y.kind) return false;
    if (x.type == tk_list && x.elementType != y.elementType) return false;
  }
  return true;
}

bool IsValidAttribute(const AttributeSchema& attribute) {
  if (attribute.name.empty()) return false;
  if (attribute.type == tk_list) return IsValueType(attribute.elementType);
  return IsValueType(attribute.type);
}

const Startup* FindStartup(std::string_view type, std::string_view catalogName) {
  Catalog& catalog = TheCatalog();
  std::shared_lock<std::shared_mutex> guard(catalog.lock);
  auto types = catalog.startups.find(catalogName);
  if (types == catalog.startups.end()) return nullptr;
  auto found = types->second.find(type);
  return found == types->second.end() ? nullptr : found->second.get();
}

namespace {

// What a thread found in the catalog: a start-up by catalog and type, as of a generation (0:
// nothing remembered).
struct RememberedStartup {
  std::uint64_t generation = 0;
  std::string type;
  std::string catalog;
  const Startup* startup = nullptr;
};

// A few, taken in turn: a thread usually makes features of a few types at a time.
struct RememberedStartups {
  std::array<RememberedStartup, 4> entries;
  std::size_t next = 0;
};

}  // namespace

const Startup* FindStartupToInstantiate(std::string_view type, std::string_view catalogName) {
  thread_local RememberedStartups remembered;
  Catalog& catalog = TheCatalog();
  // Read before the lookup: a definition made during it leaves the answer remembered as stale.
  const std::uint64_t generation = catalog.generation.load(std::memory_order_acquire);
  for (const RememberedStartup& entry : remembered.entries) {
    if (entry.generation == generation && entry.type == type && entry.catalog == catalogName) return entry.startup;
  }
  const Startup* startup = FindStartup(type, catalogName);
  if (!startup) return nullptr;
  RememberedStartup& entry = remembered.entries[remembered.next];
  remembered.next = (remembered.next + 1) % remembered.entries.size();
  entry.type.assign(type);
  entry.catalog.assign(catalogName);
  entry.startup = startup;
  entry.generation = generation;
  return startup;
}

const Startup* FindStartupOfType(std::string_view type) {
  Catalog& catalog = TheCatalog();
  std::shared_lock<std::shared_mutex> guard(catalog.lock);
  for (auto& [name, types] : catalog.startups) {
    auto found = types.find(type);
    if (found != types.end()) return found->second.get();
  }
  return nullptr;
}

HeldStartups::HeldStartups() = default;

// The features made from held start-ups are gone; the meta classes made for them go too, and what
// threads remember of casts by meta class is forgotten, as another class may come to the address.
HeldStartups::~HeldStartups() {
  if (metas_.empty()) return;
  metas_.clear();
  ZYMForgetRememberedExtensions();
}

const Startup* HeldStartups::Find(std::string_view type, std::string_view catalog) const {
  for (const auto& startup : startups_) {
    if (startup->spec.type == type && startup->spec.catalog == catalog) return startup.get();
  }
  return nullptr;
}

const Startup* HeldStartups::FindOfType(std::string_view type) const {
  for (const auto& startup : startups_) {
    if (startup->spec.type == type) return startup.get();
  }
  return nullptr;
}

const Startup& HeldStartups::Hold(const StartupSchema& spec) {
  std::unique_ptr<Startup> startup = MakeStartup(spec);
  Catalog& catalog = TheCatalog();
  std::shared_lock<std::shared_mutex> guard(catalog.lock);
  // A type is the catalog's or held here, never both: the catalog's is found first.
  const auto findType = [&](std::string_view type) -> const ZYMMetaClass* {
    if (const ZYMMetaClass* meta = FindTypeMeta(catalog, type)) return meta;
    const Startup* held = FindOfType(type);
    return held ? held->meta : nullptr;
  };
  const ZYMMetaClass* base = BaseMeta(spec, findType);
  const ZYMMetaClass* existing = findType(spec.type);
  CheckSupertypeKept(spec, existing, base);
  if (!existing) existing = ZYMFindImplementationMeta(spec.type.c_str());
  if (existing) {
    CheckMetaBase(spec, existing, base);
    startup->meta = existing;
  } else {
    // Named by the start-up's own type, which lives as long as the meta class (in the catalog for
    // good once committed).
    metas_.reserve(metas_.size() + 1);
    metas_.push_back(std::make_unique<ZYMMetaClass>(startup->spec.type.c_str(), "EmbeddedPlatform", nullptr, base));
    startup->meta = metas_.back().get();
  }
  startup->isFeatureSet = startup->meta->IsAKindOf(kFeatureSetType);
  startups_.reserve(startups_.size() + 1);
  startups_.push_back(std::move(startup));
  return *startups_.back();
}

void HeldStartups::Commit() {
  Catalog& catalog = TheCatalog();
  std::unique_lock<std::shared_mutex> guard(catalog.lock);
  // One that another user of the catalog defined meanwhile in the same way (another thread loading
  // the same file, say) is joined: the catalog's stays, and the held one is kept beside it for good,
  // as a replaced definition is, for the features made from it. Any other change refuses.
  std::vector<bool> joined(startups_.size(), false);
  for (std::size_t i = 0; i < startups_.size(); ++i) {
    const StartupSchema& spec = startups_[i]->spec;
    const auto types = catalog.startups.find(spec.catalog);
    const Startup* existing = nullptr;
    if (types != catalog.startups.end()) {
      const auto found = types->second.find(spec.type);
      if (found != types->second.end()) existing = found->second.get();
    }
    if (existing) {
      if (!SameDefinition(existing->spec, spec)) {
        RaiseBadStartup("start-up " + spec.type + ": defined by another user of the catalog while it was held");
      }
      joined[i] = true;
      continue;
    }
    const ZYMMetaClass* meta = FindTypeMeta(catalog, spec.type);
    if (meta && meta != startups_[i]->meta) {
      RaiseBadStartup("start-up " + spec.type + ": defined by another user of the catalog while it was held");
    }
  }
  // The meta classes of joined start-ups stay apart too; the others become the runtime's.
  std::vector<std::unique_ptr<ZYMMetaClass>> adopted;
  const auto usedByJoined = [&](const ZYMMetaClass* meta) {
    for (std::size_t i = 0; i < startups_.size(); ++i) {
      if (joined[i] && startups_[i]->meta == meta) return true;
    }
    return false;
  };
  // The room first, and the slots empty (no one sees them under the lock), so that a failure to
  // make room, or a class name taken meanwhile, leaves the catalog as it was: all go in, or none.
  std::vector<std::size_t> slotted;
  const auto undo = [&] {
    for (std::size_t i : slotted) catalog.startups[startups_[i]->spec.catalog].erase(startups_[i]->spec.type);
    for (auto& meta : adopted) metas_.push_back(std::move(meta));
  };
  try {
    const auto joins = static_cast<std::size_t>(std::count(joined.begin(), joined.end(), true));
    catalog.replaced.reserve(catalog.replaced.size() + joins);
    catalog.keptMetas.reserve(catalog.keptMetas.size() + metas_.size());
    slotted.reserve(startups_.size());
    adopted.reserve(metas_.size());
    metas_.reserve(metas_.size());
    for (std::size_t i = 0; i < startups_.size(); ++i) {
      if (joined[i]) continue;
      catalog.startups[startups_[i]->spec.catalog][startups_[i]->spec.type];
      slotted.push_back(i);
    }
    for (auto& meta : metas_) {
      if (!usedByJoined(meta.get())) adopted.push_back(std::move(meta));
    }
    std::erase(metas_, nullptr);
    if (!ZYMAdoptImplementationMetas(adopted)) {
      RaiseBadStartup("start-up " + std::string(adopted.front()->GetClassName()) +
                      ": the name was taken by another implementation class while it was held");
    }
  } catch (...) {
    undo();
    throw;
  }
  for (std::size_t i = 0; i < startups_.size(); ++i) {
    if (joined[i]) {
      catalog.replaced.push_back(std::move(startups_[i]));
    } else {
      catalog.startups[startups_[i]->spec.catalog][startups_[i]->spec.type] = std::move(startups_[i]);
    }
  }
  for (auto& meta : metas_) catalog.keptMetas.push_back(std::move(meta));
  metas_.clear();
  startups_.clear();
  catalog.generation.fetch_add(1, std::memory_order_release);
}

}  // namespace qor::embedded::detail

namespace qor::embedded {

void DefineStartup(const StartupSchema& startup) { detail::Define(detail::TheCatalog(), startup); }

bool HasStartup(const std::string& type, const std::string& catalog) {
  return detail::FindStartup(type, catalog) != nullptr;
}

}  // namespace qor::embedded
