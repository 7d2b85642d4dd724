// The model the benchmarks work on: one feature type whose schema holds scalars, a feature
// reference and a list of features, instantiated in documents of the embedded feature modeler.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "QOREmbeddedModel.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecObject.h"
#include "ZYMUnicodeString.h"

namespace qor::bench {

inline constexpr const char* kBenchType = "BenchFeature";
inline constexpr const char* kBenchCatalog = "Bench";
inline constexpr const char* kIntegerAttribute = "Length";
inline constexpr const char* kFeatureAttribute = "Profile";
inline constexpr const char* kFeatureListAttribute = "Members";

// Every attribute name of the type's schema, so that a plain map can hold the same names.
inline constexpr std::array<std::string_view, 8> kSchemaNames = {
    "Length", "Depth", "Label", "Reversed", kFeatureAttribute, kFeatureListAttribute, "Offsets", "Limit"};

// Defines the type in the start-up catalog (the first call does; later calls do nothing).
void DefineBenchType();

// A type with an integer, a real and a feature reference: what the creation benchmarks make.
inline constexpr const char* kTripleType = "BenchTriple";
inline constexpr const char* kRealAttribute = "Depth";
// Defines the triple type in the start-up catalog (the first call does; later calls do nothing).
void DefineTripleType();

// count new features of the type in document, in creation order.
std::vector<ZYMISpecObject_var> CreateBenchFeatures(const embedded::Document& document, int count);

// count new features of the triple type in document, each with its integer and real set and
// referring to the feature made before it (the first to itself).
void CreateTripleFeatures(const embedded::Document& document, int count);

inline constexpr int kStoredInteger = 42;

// One feature whose integer holds kStoredInteger and whose feature reference holds another
// feature of the same part: what the scalar and feature-read measurements work on.
struct ScalarModel {
  ScalarModel();

  embedded::Document document = embedded::CreateDocument("BenchPart");
  ZYMISpecObject_var feature;
  ZYMISpecObject_var referenced;
  ZYMISpecAttrAccess_var attributes;  // the feature's, held
  const ZYMUnicodeString integerName{kIntegerAttribute};
  const ZYMUnicodeString featureName{kFeatureAttribute};
};

}  // namespace qor::bench
