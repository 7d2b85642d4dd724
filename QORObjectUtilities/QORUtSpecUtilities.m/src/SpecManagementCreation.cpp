// Features created from start-ups, sub-features created beside their parent and linked into one
// of its attributes, and removal of objects from their document.
#include <utility>

#include "FeatureSteps.h"
#include "HandlerStore.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "SpecAccessSteps.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"

namespace {

// Instantiates the start-up (startupType, catalog) into destination; `created` receives the new
// feature. Returns the creation's code.
HRESULT Instantiate(ZYMBaseUnknown* destination, const ZYMUnicodeString& startupType, const ZYMUnicodeString& catalog,
                    ZYMISpecObject_var& created) {
  // The handler's middle string is reserved and always empty.
  ZYMOsmSUHandler handler(startupType, ZYMUnicodeString(), catalog);
  // The destination is the modeler's to judge, a null one included; the new feature gets the
  // modeler's next name.
  return handler.Instanciate(created, destination, ZYMUnicodeString());
}

// Takes a feature that was just created out of its document again, and empties the receiver that
// was given it: what had to follow the creation did not complete, so the model is left as the
// call found it. A removal that raises leaves the feature in the document and in the receiver.
void UndoCreation(const ZYMISpecObject_var& created, const QORUtHandlerOut& out) {
  if (LifeCycleObject_var lifeCycle(created); lifeCycle) lifeCycle->remove(0);
  (void)(out = ZYMBaseUnknown_var());
}

// The body of CreateSubfeature and AppendSubfeature: creates the feature in the container that
// holds parent, hands it to the receiver, reads it back from there and links it with `link`
// (SetFeature or AppendFeature). E_INVALIDARG, with nothing created and the receiver untouched,
// for a malformed attribute name, when parent is not a feature or has no container, when the
// parent has no attribute of that name that holds features (the link would be refused), and when
// the receiver designates no handle and holds none (it could give no feature back). Those
// refusals come before the creation, so that the undoing below is needed only where a platform
// step fails: a removal that fails too could not leave the model as it was. After the creation
// every path completes or undoes it: a link that fails or raises, or a receiver that gives no
// feature back (an empty value would reset the parent's attribute), removes the new feature
// again; the link's code is answered, or its platform error raised again.
template <class Link>
HRESULT CreateAndLink(ZYMBaseUnknown* parent, const ZYMUnicodeString& startupType, const ZYMUnicodeString& catalog,
                      const ZYMUnicodeString& attribute, const QORUtHandlerOut& out, Link link) {
  if (qor::spec::IsRefusedName(attribute)) return E_INVALIDARG;
  ZYMISpecObject_var parentFeature(parent);
  if (!parentFeature) return E_INVALIDARG;
  // The container's handle is held until the creation has returned.
  ZYMIContainer_var container = parentFeature->GetFeatContainer();
  if (!container) return E_INVALIDARG;
  if (!qor::spec::HoldsFeatures(qor::spec::ElementTypeOf(parent, attribute))) return E_INVALIDARG;
  // A receiver that is not bound keeps what it holds, so it gives back after the store what it
  // gives back now.
  if (!out.IsBound() && !out.GetHandler()) return E_INVALIDARG;

  ZYMISpecObject_var created;
  const HRESULT creation = Instantiate(container, startupType, catalog, created);
  // Any success code, S_OK or another, goes on to the link.
  if (ZYMFailed(creation)) {
    (void)(out = ZYMBaseUnknown_var(created));
    return creation;
  }
  HRESULT linked = E_INVALIDARG;
  try {
    (void)(out = ZYMBaseUnknown_var(created));
    if (const ZYMBaseUnknown_var subfeature = out.GetHandler(); subfeature) linked = link(subfeature);
  } catch (...) {
    UndoCreation(created, out);
    throw;
  }
  if (ZYMFailed(linked)) UndoCreation(created, out);
  return linked;
}

}  // namespace

HRESULT QORUtSpecManagement::CreateFeature(ZYMBaseUnknown* destination, const ZYMUnicodeString& startupType,
                                           const ZYMUnicodeString& catalog, const QORUtHandlerOut& out) {
  ZYMISpecObject_var created;
  const HRESULT result = Instantiate(destination, startupType, catalog, created);
  // Stored whatever the creation answered: after a failure the caller's handle is empty, not left
  // with a value it held before. The caller's handle takes its own reference; the creation's goes
  // with the handle moved from.
  qor::spec::StoreInto(out, ZYMBaseUnknown_var(std::move(created)));
  return result;
}

HRESULT QORUtSpecManagement::CreateSubfeature(ZYMBaseUnknown* parent, const ZYMUnicodeString& startupType,
                                              const ZYMUnicodeString& catalog, const ZYMUnicodeString& attribute,
                                              const QORUtHandlerOut& out) {
  return CreateAndLink(parent, startupType, catalog, attribute, out, [&](const ZYMBaseUnknown_var& subfeature) {
    return QORUtSpecAccess::SetFeature(parent, attribute, subfeature);
  });
}

HRESULT QORUtSpecManagement::AppendSubfeature(ZYMBaseUnknown* parent, const ZYMUnicodeString& startupType,
                                              const ZYMUnicodeString& catalog, const ZYMUnicodeString& attribute,
                                              const QORUtHandlerOut& out) {
  return CreateAndLink(parent, startupType, catalog, attribute, out, [&](const ZYMBaseUnknown_var& subfeature) {
    return QORUtSpecAccess::AppendFeature(parent, attribute, subfeature);
  });
}

HRESULT QORUtSpecManagement::DeleteFeature(ZYMBaseUnknown* object) {
  LifeCycleObject_var lifeCycle(object);
  // What the removal did is not examined: the service answers S_OK on every path.
  if (lifeCycle) lifeCycle->remove(0);
  return S_OK;
}
