// The start-up catalog: feature types with their attribute schemas, supertypes and update
// procedures. A start-up is immutable once defined; redefining a type installs a new start-up and
// features made before keep the one they were made from. The catalog keeps every start-up it ever
// held for the life of the process, so a feature refers to its start-up by a plain pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "NameTable.h"
#include "QOREmbeddedModel.h"
#include "ZYMMetaClass.h"

namespace qor::embedded::detail {

// Finds an attribute's schema position by name without building a string.
using AttributeIndex = NameTable;

struct Startup {
  StartupSchema spec;
  const ZYMMetaClass* meta = nullptr;  // type -> supertype -> ... -> kFeatureClassName
  AttributeIndex index;                // views into spec.attributes[i].name
  bool isFeatureSet = false;           // instances offer QORIMoFeatureSet
  // The schema positions, in order, whose values hold other objects (links to features, attribute
  // references, external objects), and among them the component ones. A removal reads only these
  // attributes of a feature, so what it touches does not grow with the attributes that hold plain
  // values.
  std::vector<std::uint32_t> holdingPositions;
  std::vector<std::uint32_t> componentPositions;
};

// The start-up of type in catalog, or null. The catalog owns it; it lives as long as the process.
const Startup* FindStartup(std::string_view type, std::string_view catalog);
// The same, for instantiation: each thread remembers the last start-ups it found until the
// catalog changes, so that threads making features at once share no lock.
const Startup* FindStartupToInstantiate(std::string_view type, std::string_view catalog);
// The start-up of type in whichever catalog holds it (the first by catalog name), or null: a
// supertype is named by its type alone.
const Startup* FindStartupOfType(std::string_view type);

// Start-ups held apart from the catalog until Commit: a model file's own, which enter the catalog
// only once the whole file is good. Each is checked as DefineStartup checks it (against the
// catalog, and the start-ups held before it) and can make features at once; no other user of the
// catalog sees it. What is not committed is dropped with the holder, which must outlive every
// feature made from it.
class HeldStartups {
 public:
  HeldStartups();
  ~HeldStartups();
  HeldStartups(const HeldStartups&) = delete;
  HeldStartups& operator=(const HeldStartups&) = delete;

  // Holds a start-up that the catalog lacks in its catalog. Raises the platform error
  // "ZYMErrorBadStartup" where DefineStartup would, with the same message.
  const Startup& Hold(const StartupSchema& spec);
  // The start-up held for type in catalog, or null.
  const Startup* Find(std::string_view type, std::string_view catalog) const;
  // Enters every held start-up in the catalog at once, or none: raises "ZYMErrorBadStartup" when
  // the catalog (or the runtime's classes) came to hold one of them or its name meanwhile.
  void Commit();

 private:
  const Startup* FindOfType(std::string_view type) const;

  std::vector<std::unique_ptr<Startup>> startups_;
  // The meta classes of held types that no class of the runtime had: entered with the start-ups.
  std::vector<std::unique_ptr<ZYMMetaClass>> metas_;
};

// True when both define the same: type, supertype, shape-modeler flag and attributes (name, type,
// element type, kind), in order.
bool SameDefinition(const StartupSchema& a, const StartupSchema& b);

// True when attribute is a well-formed attribute description (known type codes, a list has an
// element type that is not itself a list, a name is given).
bool IsValidAttribute(const AttributeSchema& attribute);

inline constexpr const char* kPartType = "Part";
inline constexpr const char* kFeatureSetType = "FeatureSet";
inline constexpr const char* kFeatureSetsAttribute = "FeatureSets";
inline constexpr const char* kFeaturesAttribute = "Features";

}  // namespace qor::embedded::detail
