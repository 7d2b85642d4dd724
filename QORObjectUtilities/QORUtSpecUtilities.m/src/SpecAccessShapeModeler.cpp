// Whether a feature write must go through the shape modeler's own attribute interface: the owner
// offers ZYMIGSMAttributes and is not one of the sketch types, and the value (or, for an empty
// value, the attribute's current value) is a mechanical or shape-modeler internal feature.
#include "FeatureSteps.h"
#include "QORUtSpecAccess.h"

namespace {

constexpr const char* kExcludedOwnerTypes[] = {"QORCSSkGsmSketch", "QORCSSkGsmExternalObjectManager",
                                               "QORCSSkGsmEntityGeomRef", "QORCSSkGsmExternalObject"};

}  // namespace

bool QORUtSpecAccess::IsGSMAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                     const ZYMBaseUnknown_var& value, bool isList) {
  if (qor::spec::IsRefusedName(name)) return false;
  ZYMIGSMAttributes_var gsm(feature);
  if (!gsm) return false;
  if (ZYMISpecObject_var owner(feature); owner) {
    for (const char* excluded : kExcludedOwnerTypes) {
      if (owner->IsSubTypeOf(excluded)) return false;
    }
  }

  ZYMBaseUnknown_var candidate;
  if (!!value) {
    candidate = value;
  } else if (isList) {
    ZYMListValZYMBaseUnknown_var current;
    GetFeatureArr(feature, name, current);
    if (current.Size() > 0) candidate = current[1];
  } else {
    qor::spec::GetFeatureAt(feature, name, QORUtHandlerOut(candidate), 0);
  }

  ZYMISpecObject_var candidateFeature(candidate);
  if (!candidateFeature) return false;
  if (candidateFeature->IsSubTypeOf("MechanicalFeature")) return true;
  return candidateFeature->IsSubTypeOf("GSMInternal") != 0;
}

bool QORUtSpecAccess::IsGSMAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                     const ZYMListValZYMBaseUnknown_var& list) {
  const ZYMBaseUnknown_var first = list.Size() > 0 ? list[1] : ZYMBaseUnknown_var();
  return IsGSMAttribute(feature, name, first, true);
}
