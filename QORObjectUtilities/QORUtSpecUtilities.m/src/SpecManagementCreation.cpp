// Features created from start-ups, sub-features created beside their parent and linked into one
// of its attributes, and removal of objects from their document.
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"

namespace {

// Creates the feature in the container that holds parent. E_INVALIDARG, with nothing created and
// the receiver untouched, when parent is not a feature or has no container; else the creation's
// result.
HRESULT CreateInParentContainer(ZYMBaseUnknown* parent, const ZYMUnicodeString& startupType,
                                const ZYMUnicodeString& catalog, const QORUtHandlerOut& out) {
  ZYMISpecObject_var parentFeature(parent);
  if (!parentFeature) return E_INVALIDARG;
  ZYMIContainer_var container = parentFeature->GetFeatContainer();
  if (!container) return E_INVALIDARG;
  // The container's handle is held until the creation has returned, then given back before the
  // parent's.
  return QORUtSpecManagement::CreateFeature(container, startupType, catalog, out);
}

}  // namespace

HRESULT QORUtSpecManagement::CreateFeature(ZYMBaseUnknown* destination, const ZYMUnicodeString& startupType,
                                           const ZYMUnicodeString& catalog, const QORUtHandlerOut& out) {
  // The handler's middle string is reserved and always empty.
  ZYMOsmSUHandler handler(startupType, ZYMUnicodeString(), catalog);
  ZYMISpecObject_var created;
  // The destination is the modeler's to judge, a null one included; the new feature gets the
  // modeler's next name.
  const HRESULT result = handler.Instanciate(created, destination, ZYMUnicodeString());
  // Stored whatever the creation answered: after a failure the caller's handle is empty, not left
  // with a value it held before. The copy the store returns is given back at once.
  (void)(out = ZYMBaseUnknown_var(created));
  return result;
}

// When the receiver gives nothing back (it designates no handle, or a handle of an interface that
// the new feature does not offer), nothing is linked: an empty value would reset the parent's
// attribute. The new feature stays in the container, as after a failed link.
HRESULT QORUtSpecManagement::CreateSubfeature(ZYMBaseUnknown* parent, const ZYMUnicodeString& startupType,
                                              const ZYMUnicodeString& catalog, const ZYMUnicodeString& attribute,
                                              const QORUtHandlerOut& out) {
  const HRESULT created = CreateInParentContainer(parent, startupType, catalog, out);
  // Any success code, S_OK or another, goes on to the link.
  if (ZYMFailed(created)) return created;
  const ZYMBaseUnknown_var subfeature = out.GetHandler();
  if (!subfeature) return E_INVALIDARG;
  // A failed link does not undo the creation: the receiver keeps the new feature.
  return QORUtSpecAccess::SetFeature(parent, attribute, subfeature);
}

// The same steps as CreateSubfeature, with the new feature appended to the attribute's list.
HRESULT QORUtSpecManagement::AppendSubfeature(ZYMBaseUnknown* parent, const ZYMUnicodeString& startupType,
                                              const ZYMUnicodeString& catalog, const ZYMUnicodeString& attribute,
                                              const QORUtHandlerOut& out) {
  const HRESULT created = CreateInParentContainer(parent, startupType, catalog, out);
  if (ZYMFailed(created)) return created;
  const ZYMBaseUnknown_var subfeature = out.GetHandler();
  if (!subfeature) return E_INVALIDARG;
  return QORUtSpecAccess::AppendFeature(parent, attribute, subfeature);
}

HRESULT QORUtSpecManagement::DeleteFeature(ZYMBaseUnknown* object) {
  LifeCycleObject_var lifeCycle(object);
  // What the removal did is not examined: the service answers S_OK on every path.
  if (lifeCycle) lifeCycle->remove(0);
  return S_OK;
}
