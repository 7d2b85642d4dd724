// A controller builds its tree from the root object when it is made and answers which of its
// elements show an object.
#include "NavigController.h"

#include <memory>

#include "QOREmbeddedFaults.h"

namespace qor::embedded::navigation {

namespace {

// The metaclass is made on the first call and shared by every controller.
const ZYMMetaClass* ControllerMeta() {
  static const ZYMMetaClass* const meta = ZYMImplementationMeta("ZYMEmbeddedNavigController");
  return meta;
}

const ZYMMetaClass* ContainerMeta() {
  static const ZYMMetaClass* const meta = ZYMImplementationMeta("ZYMEmbeddedNavigContainer");
  return meta;
}

}  // namespace

NavigContainer::NavigContainer(ZYMBaseUnknown* root) : ZYMImplementation(ContainerMeta()) { AddReference(root); }

ZYMListValZYMBaseUnknown_var* NavigContainer::GetReferenceList() {
  qor::embedded::FaultPoint(false);
  // The container keeps ownership of this list, so the caller must not delete it. It is the live
  // list: later calls to AddReference show up in it.
  return &references_;
}

// CreateTreeNode builds the complete tree here, and the container starts with the same root object
// as its first reference.
NavigController::NavigController(ZYMBaseUnknown* root)
    : ZYMImplementation(ControllerMeta()),
      root_(NavigElement::CreateTreeNode(root)),
      container_(ZYMCreate<NavigContainer>(root)) {
  // The controller's own set-up: no request of a caller, and no operation counted.
  root_->MarkExpanded(true);
}

NavigController* NavigController::From(ZYMNavigController* controller) {
  // Gives null both for a null pointer and for a controller of another implementation, so callers
  // need a single test.
  return dynamic_cast<NavigController*>(controller);
}

ZYMINavigContainer* NavigController::GetContainer() {
  qor::embedded::FaultPoint(false);
  return container_.get();
}

ZYMListValZYMBaseUnknown_var* NavigController::GetAssociatedElements(const ZYMBaseUnknown_var& object) {
  qor::embedded::FaultPoint(false);
  if (!object) return nullptr;
  // This list is new and passes to the caller, unlike the one from GetReferenceList.
  auto elements = std::make_unique<ZYMListValZYMBaseUnknown_var>();
  for (const ZYMVar<NavigElement>& node : NodesShowing(object.get())) {
    elements->Append(ZYMBaseUnknown_var(node->Identity()));
  }
  for (const ExtraElement& extra : extraElements_) {
    // Compares identity rather than pointers, since one object can be reached through different
    // interface pointers.
    if (ZYMBaseUnknown_var::equal_to(extra.object.get(), object.get())) {
      elements->Append(extra.element);
    }
  }
  // No match is reported as null, never as an empty list; the unused list is freed on return.
  if (elements->Size() == 0) return nullptr;
  return elements.release();
}

void NavigController::AddAssociatedElement(ZYMBaseUnknown* object, ZYMBaseUnknown* element) {
  extraElements_.push_back({ZYMBaseUnknown_var(object), ZYMBaseUnknown_var(element)});
}

std::vector<ZYMVar<NavigElement>> NavigController::NodesShowing(ZYMBaseUnknown* object) const {
  std::vector<ZYMVar<NavigElement>> nodes;
  // The walk does not stop at the first match, because an object can be shown at several places in
  // the tree. The depth argument is not needed.
  root_->Walk([&](NavigElement& node, int) {
    if (ZYMBaseUnknown_var::equal_to(node.Object(), object)) {
      // Retained, so the result stays usable when the tree changes afterwards.
      nodes.push_back(ZYMVar<NavigElement>::Retain(&node));
    }
    return true;
  });
  return nodes;
}

}  // namespace qor::embedded::navigation
