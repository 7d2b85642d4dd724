// Fatherless features: the features of a part's container that nothing refers to.
#include <memory>

#include "ListedMembers.h"
#include "QORUtGatherFatherless.h"
#include "QORUtSpecManagement.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecObject.h"
#include "ZYMMetaClass.h"
#include "ZYMModelInterfaces.h"

namespace {

using qor::spec::ListedMembers;

// True when the part holds exactly one feature set among its descendants.
bool HoldsOneFeatureSet(ZYMIDescendants_var& part) {
  ZYMListValZYMISpecObject_var featureSets;
  part->GetAllChildren("QORIMoFeatureSet", featureSets);
  return featureSets.Size() == 1;
}

// A feature is fatherless when its referrer listing comes back null or empty.
bool IsReferredTo(ZYMISpecAttrAccess_var& attributes) {
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> referrers(attributes->ListReferrers(ZYMISpecObject::ClassId(), 0, 0));
  return referrers && referrers->Size() > 0;
}

}  // namespace

int QORUtSpecManagement::GetFatherlessFeatureCount(const ZYMIContainer_var& container, QORUtGatherFatherless* gather) {
  const ZYMMetaClass* partInterface = QueryMetaObject("ZYMIPrtPart");
  if (!partInterface || !partInterface->GetIID()) return 0;
  // A null container reaches the platform as it is, and has no part.
  auto part = ZYMBaseUnknown_var::Adopt(ZYMSpecGetFirstObject(container.get(), *partInterface->GetIID()));
  ZYMIDescendants_var descendants(part);
  if (!descendants) return 0;
  if (!HoldsOneFeatureSet(descendants)) return 0;

  ListedMembers members;
  container->ListMembers(ZYMBaseUnknown::ClassName(), members.ToFill());
  int count = 0;
  ZYMBaseUnknown_var member;
  while (members.Next(member)) {
    if (!member) continue;
    ZYMISpecObject_var specObject(member);
    member = nullptr;  // the listing's reference is given back at once
    if (!specObject) continue;
    ZYMISpecAttrAccess_var attributes(specObject);
    if (!attributes) continue;
    if (IsReferredTo(attributes)) continue;
    ++count;
    if (gather) gather->Gather(specObject->GetDisplayName());
  }
  return count;
}
