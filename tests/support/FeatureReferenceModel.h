// Feature types of the embedded modeler for tests of feature-valued attributes, in the catalog
// "FeatureRefs":
//   FrSketch     plain feature: "Support" (a feature)
//   FrPad        a "MechanicalFeature": "Profile" (a feature), "Inputs" (a list of features),
//                "Bodies" (a list that owns its elements)
//   FrSurface    a shape-modeler "MechanicalFeature": "Support" (a feature), "Inputs" (a list)
//   FrGsmPoint   a "GSMInternal"
//   QORCSSkGsmSketch   a shape-modeler sketch: "Support" (a feature)
#pragma once

#include <string>
#include <vector>

#include "QOREmbeddedModel.h"
#include "TestSupport.h"
#include "ZYMVar.h"

namespace qor::test {

inline constexpr const char* kFeatureRefsCatalog = "FeatureRefs";

inline void DefineFeatureReferenceStartups() {
  using qor::embedded::DefineStartup;
  DefineStartup({.type = "MechanicalFeature"});
  DefineStartup({.type = "GSMInternal"});
  DefineStartup({.type = "FrSketch", .catalog = kFeatureRefsCatalog, .attributes = {{"Support", tk_specobject}}});
  DefineStartup(
      {.type = "FrPad",
       .catalog = kFeatureRefsCatalog,
       .supertype = "MechanicalFeature",
       .attributes = {
           {"Profile", tk_specobject}, {"Inputs", tk_list, tk_specobject}, {"Bodies", tk_list, tk_component}}});
  DefineStartup({.type = "FrSurface",
                 .catalog = kFeatureRefsCatalog,
                 .supertype = "MechanicalFeature",
                 .attributes = {{"Support", tk_specobject}, {"Inputs", tk_list, tk_specobject}},
                 .shapeModeler = true});
  DefineStartup({.type = "FrGsmPoint", .catalog = kFeatureRefsCatalog, .supertype = "GSMInternal"});
  DefineStartup({.type = "QORCSSkGsmSketch",
                 .catalog = kFeatureRefsCatalog,
                 .attributes = {{"Support", tk_specobject}},
                 .shapeModeler = true});
}

// A feature of one of the types above, in document.
inline ZYMISpecObject_var MakeFeature(const qor::embedded::Document& document, const std::string& type,
                                      const std::string& name = "") {
  return qor::embedded::CreateFeature(document, type, name, kFeatureRefsCatalog);
}

// The handle form in which callers pass a value to store.
inline ZYMBaseUnknown_var AsValue(const ZYMISpecObject_var& feature) { return ZYMBaseUnknown_var(feature.get()); }

// The display names of a list of features ("" for an empty entry), in order.
inline std::vector<std::string> NamesOf(const ZYMListValZYMBaseUnknown_var& list) {
  std::vector<std::string> names;
  for (const ZYMBaseUnknown_var& element : list) {
    ZYMISpecObject_var feature(element);
    names.push_back(feature ? feature->GetDisplayName().Str() : std::string());
  }
  return names;
}

// Base of fixtures whose members hold documents: once the fixture's own members are gone, the
// runtime's counts must be back where they were before the fixture was made.
class BalancedFixture : public ::testing::Test {
 protected:
  ~BalancedFixture() override { EXPECT_TRUE(audit_.Balanced()) << "after the fixture's documents are gone"; }

 private:
  ReferenceAudit audit_;
};

}  // namespace qor::test
