// The start-up catalog: feature types with their attribute schemas, supertypes and update
// procedures. A start-up is immutable once defined; redefining a type installs a new start-up and
// features made before keep the one they were made from. The catalog keeps every start-up it ever
// held for the life of the process, so a feature refers to its start-up by a plain pointer.
#pragma once

#include <cstdint>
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

// True when attribute is a well-formed attribute description (known type codes, a list has an
// element type that is not itself a list, a name is given).
bool IsValidAttribute(const AttributeSchema& attribute);

inline constexpr const char* kPartType = "Part";
inline constexpr const char* kFeatureSetType = "FeatureSet";
inline constexpr const char* kFeatureSetsAttribute = "FeatureSets";
inline constexpr const char* kFeaturesAttribute = "Features";

}  // namespace qor::embedded::detail
