// The model-building entry points of QOREmbeddedModel.h.
#include <string>

#include "Document.h"
#include "Feature.h"
#include "QOREmbeddedModel.h"
#include "StartupCatalog.h"
#include "ZYMError.h"

namespace qor::embedded {

using detail::Feature;

// Builds the smallest model: a part as the first member (place 0) and a feature set as the second
// (place 1), linked through the part's component list. It throws if a start-up is missing or the
// link fails, so a caller never receives a half-built document.
Document CreateDocument(const std::string& partName) {
  auto startupOf = [](const char* type) {
    const detail::Startup* startup = detail::FindStartup(type, "");
    if (!startup) ZYMThrowError("ZYMErrorUnknownStartup", (std::string("no start-up ") + type).c_str());
    return startup;
  };
  ZYMVar<detail::Document> document = ZYMCreate<detail::Document>();
  ZYMVar<Feature> part =
      ZYMCreate<Feature>(*startupOf(detail::kPartType), detail::FeatureName(partName), Feature::Role::kPart);
  // Membership comes first because SetPart stores a bare pointer; the document's handle in its
  // member list is what keeps the part alive.
  document->AddMember(part.get());
  document->SetPart(part.get());

  // The document is new, so its counter for this type goes from 0 to 1 and the name ends in ".1";
  // the part, named by the caller, uses up no number.
  ZYMVar<Feature> featureSet = ZYMCreate<Feature>(*startupOf(detail::kFeatureSetType),
                                                  document->NextName(detail::kFeatureSetType), Feature::Role::kFeature);
  document->AddMember(featureSet.get());
  // The modeler's own write: building a model counts no operation.
  const HRESULT linked = part->WriteFeatureByName(detail::kFeatureSetsAttribute, featureSet.get(), 0);
  if (ZYMFailed(linked)) {
    ZYMThrowError("ZYMErrorBadStartup", "the Part start-up needs the component list \"FeatureSets\"");
  }
  return {ZYMIContainer_var(static_cast<ZYMIContainer*>(document.get())),
          ZYMISpecObject_var(static_cast<ZYMISpecObject*>(part.get()))};
}

ZYMISpecObject_var CreateFeature(const Document& document, const std::string& type, const std::string& name,
                                 const std::string& catalog) {
  ZYMISpecObject_var feature;
  const HRESULT created =
      detail::InstantiateStartup(type, catalog, document.container.get(), ZYMUnicodeString(name), feature);
  // E_FAIL is tested before the general failure check, which would otherwise report an unknown
  // start-up as a bad document.
  if (created == E_FAIL) {
    ZYMThrowError("ZYMErrorUnknownStartup", ("no start-up " + type + " in catalog \"" + catalog + "\"").c_str());
  }
  if (ZYMFailed(created)) ZYMThrowError("ZYMErrorBadDocument", "CreateFeature needs a document's container");
  return feature;
}

// An invalid schema or a name the feature already has also gives E_INVALIDARG, and the feature
// stays unchanged.
HRESULT AddAttribute(ZYMBaseUnknown* feature, const AttributeSchema& attribute) {
  Feature* target = Feature::From(feature);
  return target ? target->AddAttribute(attribute) : E_INVALIDARG;
}

// Neither feature holds a reference on the other through the record, and repeating the call adds a
// second record.
HRESULT AddPointingRecord(ZYMBaseUnknown* feature, ZYMBaseUnknown* pointingObject) {
  Feature* target = Feature::From(feature);
  Feature* pointing = Feature::From(pointingObject);
  return target && pointing ? target->AddPointingRecord(pointing) : E_INVALIDARG;
}

ZYMListValZYMBaseUnknown_var GetComponentChildren(ZYMBaseUnknown* feature) {
  ZYMListValZYMBaseUnknown_var children;
  if (Feature* owner = Feature::From(feature)) {
    // A child held in several component slots is listed once, where it is first met; grandchildren
    // are not visited.
    for (Feature* child : owner->ComponentChildren())
      children.Append(ZYMBaseUnknown_var(static_cast<ZYMISpecObject*>(child)));
  }
  return children;
}

}  // namespace qor::embedded
