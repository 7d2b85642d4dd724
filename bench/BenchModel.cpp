#include "BenchModel.h"

#include <string>

namespace qor::bench {

void DefineBenchType() {
  if (embedded::HasStartup(kBenchType, kBenchCatalog)) return;
  embedded::DefineStartup(
      {.type = kBenchType,
       .catalog = kBenchCatalog,
       .attributes = {{.name = "Length", .type = tk_long},
                      {.name = "Depth", .type = tk_double},
                      {.name = "Label", .type = tk_string},
                      {.name = "Reversed", .type = tk_boolean},
                      {.name = kFeatureAttribute, .type = tk_specobject},
                      {.name = kFeatureListAttribute, .type = tk_list, .elementType = tk_specobject},
                      {.name = "Offsets", .type = tk_list, .elementType = tk_double},
                      {.name = "Limit", .type = tk_long}}});
}

std::vector<ZYMISpecObject_var> CreateBenchFeatures(const embedded::Document& document, int count) {
  DefineBenchType();
  std::vector<ZYMISpecObject_var> features;
  // count must not be negative: the cast would turn it into a huge size and reserve would throw.
  features.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    features.push_back(embedded::CreateFeature(document, kBenchType, "", kBenchCatalog));
  }
  return features;
}

void DefineTripleType() {
  if (embedded::HasStartup(kTripleType, kBenchCatalog)) return;
  embedded::DefineStartup({.type = kTripleType,
                           .catalog = kBenchCatalog,
                           .attributes = {{.name = kIntegerAttribute, .type = tk_long},
                                          {.name = kRealAttribute, .type = tk_double},
                                          {.name = kFeatureAttribute, .type = tk_specobject}}});
}

void CreateTripleFeatures(const embedded::Document& document, int count) {
  DefineTripleType();
  ZYMISpecObject_var previous;
  for (int i = 0; i < count; ++i) {
    const ZYMISpecObject_var feature = embedded::CreateFeature(document, kTripleType, "", kBenchCatalog);
    const ZYMISpecAttrAccess_var attributes(feature.get());
    attributes->SetInteger(kIntegerAttribute, i, 0);
    attributes->SetReal(kRealAttribute, 0.5 * i, 0);
    attributes->SetSpecObject(kFeatureAttribute, previous ? previous : feature, 0, false);
    previous = feature;
  }
}

ScalarModel::ScalarModel() {
  // The document's member initializer has already run when this body starts, so the features have
  // a document to be made in.
  std::vector<ZYMISpecObject_var> made = CreateBenchFeatures(document, 2);
  feature = made[0];
  referenced = made[1];
  attributes = ZYMISpecAttrAccess_var(feature.get());
  attributes->SetInteger(kIntegerAttribute, kStoredInteger, 0);
  attributes->SetSpecObject(kFeatureAttribute, referenced, 0, false);
}

}  // namespace qor::bench
