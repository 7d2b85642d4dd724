// Where an object stands in the feature modeler and what identifies it: its container, its owner
// and the owners above it, the members of a container, its UUID, and two tests of a feature's kind.
#include "ListedMembers.h"
#include "QORUtSpecManagement.h"
#include "SpecAccessSteps.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"

namespace {

// The object's interface answer by IID as a handle: the query's reference is taken over at once,
// and a non-null pointer is the only thing the caller looks at.
bool OffersInterface(ZYMBaseUnknown* object, const _GUID& interfaceId) {
  void* offered = nullptr;
  (void)object->QueryInterface(interfaceId, &offered);
  const auto answer = ZYMBaseUnknown_var::Adopt(static_cast<ZYMBaseUnknown*>(offered));
  return !!answer;
}

// The buffer that the UUID text is written into; the text and its terminating zero fit in it.
constexpr int kUuidTextBytes = 48;

}  // namespace

ZYMBaseUnknown_var QORUtSpecManagement::GetContainer(ZYMBaseUnknown* object) {
  // An object that is itself a container answers for itself, even when it is also a feature; the
  // result keeps the reference that the cast took.
  ZYMIContainer_var container(object);
  if (container) return ZYMBaseUnknown_var::Adopt(container.Detach());
  ZYMBaseUnknown_var result;
  ZYMISpecObject_var feature(object);
  if (feature) result = ZYMBaseUnknown_var::Adopt(feature->GetFeatContainer().Detach());
  return result;
}

ZYMBaseUnknown_var QORUtSpecManagement::GetOwner(ZYMBaseUnknown* object) {
  ZYMBaseUnknown_var owner;
  ZYMISpecObject_var feature(object);
  if (!feature) return owner;
  auto father = ZYMISpecObject_var::Adopt(feature->GetFather());
  if (!father) return owner;
  // The caller's handle holds the only reference this call added, on the very pointer that the
  // father query returned.
  owner = ZYMBaseUnknown_var::Adopt(father.Detach());
  return owner;
}

ZYMBaseUnknown_var QORUtSpecManagement::GetOwnerWithInterface(ZYMBaseUnknown* object, const _GUID& interfaceId) {
  // The object itself is never a candidate: the walk starts at its father.
  ZYMBaseUnknown_var candidate = GetOwner(object);
  while (candidate) {
    // The ancestor is returned as the father query gave it, not as the interface pointer: the
    // caller casts the handle to what it wants.
    if (OffersInterface(candidate, interfaceId)) return candidate;
    ZYMISpecObject_var ancestor(candidate);
    candidate = ancestor ? ZYMBaseUnknown_var::Adopt(ancestor->GetFather()) : ZYMBaseUnknown_var();
  }
  return candidate;
}

bool QORUtSpecManagement::IsInContainer(const ZYMBaseUnknown_var& object, const ZYMIContainer_var& container) {
  ZYMISpecObject_var feature(object);
  if (!feature) return false;
  const ZYMIContainer_var featureContainer = feature->GetFeatContainer();
  // A feature without a container is compared as a null pointer. An empty `container` raises the
  // platform's null-handle error here, after which both handles are given back.
  return container->IsEqual(featureContainer.get()) != 0;
}

ZYMBaseUnknown_var QORUtSpecManagement::GetFirstMatchingObject(ZYMBaseUnknown* container, const _GUID& interfaceId) {
  if (!container) return ZYMBaseUnknown_var();
  ZYMIContainer_var members(container);
  if (!members) return ZYMBaseUnknown_var();
  return ZYMBaseUnknown_var::Adopt(ZYMSpecGetFirstObject(members, interfaceId));
}

HRESULT QORUtSpecManagement::GetFeaturesHavingInterface(const ZYMBaseUnknown_var& container,
                                                        const ZYMUnicodeString& interfaceName,
                                                        ZYMListValZYMBaseUnknown_var& members) {
  // Emptied on every path, the refusal included.
  members.RemoveAll(1);
  // A name holding a NUL would reach the container cut at the NUL: another interface's name.
  if (qor::spec::IsRefusedName(interfaceName)) return E_INVALIDARG;
  ZYMIContainer_var asContainer(container);
  if (!asContainer) return E_FAIL;
  qor::spec::ListedMembers listed;
  (void)asContainer->ListMembers(interfaceName.ConvertToChar(), listed.ToFill());
  // In the container's order; null entries are skipped.
  ZYMBaseUnknown_var member;
  while (listed.Next(member)) {
    if (member) members.Append(member);
  }
  return S_OK;
}

HRESULT QORUtSpecManagement::GetObjectUUID(const ZYMBaseUnknown_var& object, ZYMUnicodeString& uuid) {
  // Emptied on every path, so a failure never leaves an earlier value behind.
  uuid = ZYMUnicodeString();
  ZYMIUuid_var identified(object);
  if (!identified) return E_FAIL;
  // The UUID belongs to the object: it carries no reference and is not freed here.
  const ZYMUuid* identity = identified->GetUuid();
  if (!identity) return E_FAIL;
  char text[kUuidTextBytes] = {};
  identity->UUID_to_chaine(text, 0);
  text[kUuidTextBytes - 1] = '\0';
  uuid = ZYMUnicodeString(static_cast<const char*>(text));
  return S_OK;
}

bool QORUtSpecManagement::IsNewExternalRef(const ZYMBaseUnknown_var& object) {
  ZYMISpecObject_var feature(object);
  if (!feature) return false;
  ZYMListPtrZYMSpecPointing records(0);
  (void)feature->GetPointing(records);
  // Exactly one record: neither none nor several.
  return records.Size() == 1;
}

bool QORUtSpecManagement::IsPRTSketch(ZYMBaseUnknown* object) {
  if (!object) return false;
  // The implementation object answers, so every interface pointer of one object answers alike.
  ZYMISpecObject_var feature(object->GetImpl(0));
  if (!feature) return false;
  const ZYMUnicodeString sketchType("PRTSketch");
  return feature->IsSubTypeOf(sketchType) != 0;
}
