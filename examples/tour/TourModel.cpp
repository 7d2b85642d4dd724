#include "TourModel.h"

#include "QOREmbeddedAccessCheck.h"
#include "QORUtSpecAccess.h"

namespace tour {
namespace {

using qor::embedded::AttributeSchema;
using qor::embedded::DefineStartup;

// A hole refuses writes of its kind-1 attributes (its diameter) while it is locked. The check is
// an extension of the "TourHole" class: the feature type does not derive from the interface.
// The other checks answer "correct" (the base's default).
class HoleAccessCheck : public qor::embedded::AccessCheckExtension {
 public:
  explicit HoleAccessCheck(ZYMBaseUnknown* hole) : AccessCheckExtension(hole, "HoleAccessCheck") {}

  bool CheckSetting1() override {
    bool locked = false;
    QORUtSpecAccess::GetBool(Implementation(), "Locked", &locked);
    return !locked;
  }
};

void DefineStartups() {
  DefineStartup({.type = "MechanicalFeature", .catalog = "", .supertype = "", .attributes = {}});
  DefineStartup({.type = "TourSketch",
                 .catalog = "Tour",
                 .supertype = "",
                 .attributes = {{"Plane", tk_string}, {"Closed", tk_long}}});
  DefineStartup({.type = "TourPad",
                 .catalog = "Tour",
                 .supertype = "MechanicalFeature",
                 .attributes = {{"Length", tk_double}, {"Reversed", tk_long}, {"Profile", tk_specobject}}});
  DefineStartup({.type = "TourHole",
                 .catalog = "Tour",
                 .supertype = "MechanicalFeature",
                 .attributes = {{"Diameter", tk_double, tk_null, 1}, {"Locked", tk_long}, {"Label", tk_string}}});
  DefineStartup({.type = "TourPatternOfHoles",
                 .catalog = "Tour",
                 .supertype = "MechanicalFeature",
                 .attributes = {{"Instances", tk_list, tk_specobject}}});
  DefineStartup({.type = "TourSurface",
                 .catalog = "Tour",
                 .supertype = "MechanicalFeature",
                 .attributes = {{"Support", tk_specobject}},
                 .shapeModeler = true});
  qor::embedded::RegisterAccessCheck<HoleAccessCheck>("TourHole");
}

}  // namespace

Model BuildModel() {
  DefineStartups();
  Model model;
  model.part = qor::embedded::CreateDocument("Part1");
  model.sketch = qor::embedded::CreateFeature(model.part, "TourSketch", "", "Tour");
  model.pad = qor::embedded::CreateFeature(model.part, "TourPad", "", "Tour");
  model.hole = qor::embedded::CreateFeature(model.part, "TourHole", "", "Tour");
  model.pattern = qor::embedded::CreateFeature(model.part, "TourPatternOfHoles", "", "Tour");
  model.surface = qor::embedded::CreateFeature(model.part, "TourSurface", "", "Tour");
  // The part's feature set owns the features, so they show in the part's tree.
  ZYMBaseUnknown_var featureSet;
  QORUtSpecAccess::GetFeatureArr(model.part.part, "FeatureSets", 0, featureSet);
  for (const ZYMISpecObject_var& feature : {model.sketch, model.pad, model.hole, model.pattern, model.surface}) {
    QORUtSpecAccess::AppendFeature(featureSet, "Features", feature);
  }
  return model;
}

}  // namespace tour
