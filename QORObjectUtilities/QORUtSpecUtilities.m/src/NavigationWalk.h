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

// Runs visit(element) for each element that a controller associates with object. The count of
// controllers is taken once, so controllers added meanwhile are not visited; a visit that removes
// controllers ends the walk at the list's new end rather than reading past it. Each controller's
// element list is deleted once its elements are visited, also when a visit throws.
template <class Visit>
void ForEachAssociatedElement(const ZYMBaseUnknown_var& object, Visit&& visit) {
  const ZYMListPtrZYMBaseUnknown* controllers = ZYMNavigController::GetControllerList();
  if (!controllers) return;
  const int controllerCount = controllers->Size();
  for (int position = 1; position <= controllerCount; ++position) {
    if (position > controllers->Size()) break;
    ZYMNavigController* controller = ControllerAt(*controllers, position);
    if (!controller) continue;
    const std::unique_ptr<ZYMListValZYMBaseUnknown_var> elements(controller->GetAssociatedElements(object));
    if (!elements) continue;
    const int elementCount = elements->Size();
    for (int index = 1; index <= elementCount; ++index) visit((*elements)[index]);
  }
}

}  // namespace qor::navigation
