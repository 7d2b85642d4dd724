// The controller walk: every element that some navigation controller associates with an object,
// in controller order and, within one controller, in the order of its associated elements.
#pragma once

#include <memory>

#include "ZYMLists.h"
#include "ZYMNavigationInterfaces.h"
#include "ZYMVar.h"

namespace qor::navigation {

// The controller at a 1-based position of the framework's list (null for a null entry). The
// list holds the controllers as ZYMBaseUnknown pointers.
inline ZYMNavigController* ControllerAt(const ZYMListPtrZYMBaseUnknown& controllers, int position) {
  return static_cast<ZYMNavigController*>(static_cast<ZYMBaseUnknown*>(ZYMRawCollPV(controllers, position)));
}

// Runs visit(controller) for each controller of the framework's list, in list order, skipping
// null entries. The count of controllers is taken once, so controllers added meanwhile are not
// visited; a visit that removes controllers ends the walk at the list's new end rather than
// reading past it.
template <class Visit>
void ForEachController(Visit&& visit) {
  const ZYMListPtrZYMBaseUnknown* controllers = ZYMNavigController::GetControllerList();
  if (!controllers) return;
  const int controllerCount = controllers->Size();
  for (int position = 1; position <= controllerCount; ++position) {
    if (position > controllers->Size()) break;
    if (ZYMNavigController* controller = ControllerAt(*controllers, position)) visit(*controller);
  }
}

// Runs visit(element) for each element that a controller associates with object, controller by
// controller (ForEachController). Each controller's element list is deleted once its elements
// are visited, also when a visit throws.
template <class Visit>
void ForEachAssociatedElement(const ZYMBaseUnknown_var& object, Visit&& visit) {
  ForEachController([&object, &visit](ZYMNavigController& controller) {
    const std::unique_ptr<ZYMListValZYMBaseUnknown_var> elements(controller.GetAssociatedElements(object));
    if (!elements) return;
    const int elementCount = elements->Size();
    for (int index = 1; index <= elementCount; ++index) visit((*elements)[index]);
  });
}

}  // namespace qor::navigation
