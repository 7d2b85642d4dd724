// The model-building and inspection API of the embedded navigation-tree framework.
#include "ControllerRegistry.h"
#include "FeatureNavigation.h"
#include "NavigController.h"
#include "NavigElement.h"
#include "QOREmbeddedNavigation.h"

namespace qor::embedded {

using navigation::ControllerRegistry;
using navigation::FeatureNavigation;
using navigation::NavigController;
using navigation::NavigElement;

// A null root gives an empty handle. Otherwise the whole tree is built before this returns,
// because the constructor creates the nodes.
ZYMVar<ZYMNavigController> CreateNavigController(ZYMBaseUnknown* root) {
  if (!root) return {};
  return ZYMVar<ZYMNavigController>::Adopt(new NavigController(root));
}

void RegisterNavigController(ZYMNavigController* controller) { ControllerRegistry::Instance().Register(controller); }

// Removes every entry of the controller, however often it was registered. The list stays present
// even when this empties it; only ClearNavigControllers makes GetControllerList return null again.
void UnregisterNavigController(ZYMNavigController* controller) {
  ControllerRegistry::Instance().Unregister(controller);
}

// Makes the list present with a null in it. Walks over the framework's own controllers skip such
// an entry.
void AddNullControllerEntry() { ControllerRegistry::Instance().AddNullEntry(); }

void ClearNavigControllers() { ControllerRegistry::Instance().Clear(); }

// The member handle, not the argument, is used for both calls, so the destructor unregisters the
// same controller. As that removes all its entries, an inner scope for the same controller also
// ends the registration of the outer one.
ScopedNavigRegistration::ScopedNavigRegistration(ZYMNavigController* controller) : controller_(controller) {
  RegisterNavigController(controller_.get());
}

ScopedNavigRegistration::~ScopedNavigRegistration() { UnregisterNavigController(controller_.get()); }

// Works only on this framework's controllers; a null or foreign one gives E_INVALIDARG. The object
// is not checked, and goes to the end of the list after the root.
HRESULT AddNavigReference(ZYMNavigController* controller, ZYMBaseUnknown* object) {
  NavigController* embedded = NavigController::From(controller);
  if (!embedded) return E_INVALIDARG;
  embedded->Container().AddReference(object);
  return S_OK;
}

// The element belongs to no tree: it has no parent, and updating it refreshes its text but never
// gives it children.
ZYMBaseUnknown_var CreateNavigElement(ZYMBaseUnknown* object, const NavigElementShape& shape) {
  const ZYMVar<NavigElement> element = NavigElement::CreateLooseElement(object, shape);
  return ZYMBaseUnknown_var(element->Identity());
}

// A null object is refused because GetAssociatedElements answers null for one and could never find
// the entry. The element itself may be null.
HRESULT AddAssociatedElement(ZYMNavigController* controller, ZYMBaseUnknown* object, ZYMBaseUnknown* element) {
  NavigController* embedded = NavigController::From(controller);
  if (!embedded || !object) return E_INVALIDARG;
  embedded->AddAssociatedElement(object, element);
  return S_OK;
}

// No match, a null object and a foreign controller all give an empty list, unlike
// GetAssociatedElements, which answers null when it finds nothing.
ZYMListValZYMBaseUnknown_var FindTreeNodes(ZYMNavigController* controller, ZYMBaseUnknown* object) {
  ZYMListValZYMBaseUnknown_var nodes;
  NavigController* embedded = NavigController::From(controller);
  if (!embedded || !object) return nodes;
  for (const ZYMVar<NavigElement>& node : embedded->NodesShowing(object)) {
    nodes.Append(ZYMBaseUnknown_var(node->Identity()));
  }
  return nodes;
}

// Anything that is not a NavigElement, null included, gives a default state rather than an error.
NavigElementState InspectNavigElement(ZYMBaseUnknown* element) {
  const NavigElement* embedded = NavigElement::From(element);
  if (!embedded) return {};
  return {embedded->IsExpanded(), embedded->IsSelected(), embedded->Text()};
}

std::vector<std::string> ElementRequests(ZYMBaseUnknown* element) {
  const NavigElement* embedded = NavigElement::From(element);
  return embedded ? embedded->Requests() : std::vector<std::string>{};
}

namespace {

// The recorder of a feature's redraw requests, reached through the interface it answers.
FeatureNavigation* FeatureRecorder(ZYMBaseUnknown* object, ZYMIRedrawEvent_var& holder) {
  if (!object) return nullptr;
  // The holder belongs to the caller, so the interface stays referenced while the caller uses the
  // raw pointer returned here.
  holder = object;
  // Null when the object does not answer the interface or another class implements it.
  return dynamic_cast<FeatureNavigation*>(holder.get());
}

}  // namespace

std::vector<std::string> RedrawRequests(ZYMBaseUnknown* object) {
  ZYMIRedrawEvent_var holder;
  const FeatureNavigation* recorder = FeatureRecorder(object, holder);
  return recorder ? recorder->Requests() : std::vector<std::string>{};
}

// The object may be an element or a feature, which keep separate records, so both are tried; one
// that is neither is left alone.
void ClearRecordedRequests(ZYMBaseUnknown* object) {
  if (NavigElement* element = NavigElement::From(object)) element->ClearRequests();
  ZYMIRedrawEvent_var holder;
  if (FeatureNavigation* recorder = FeatureRecorder(object, holder)) recorder->ClearRequests();
}

}  // namespace qor::embedded
