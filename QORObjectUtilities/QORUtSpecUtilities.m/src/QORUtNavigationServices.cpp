// The navigation services: lookups over the framework's controllers and the objects' own
// navigation interfaces, the actions on the elements that show an object, and the redraw requests.
#include "QORUtNavigationServices.h"

#include <memory>

#include "NavigationWalk.h"
#include "ZYMNavigationInterfaces.h"

using qor::navigation::ForEachAssociatedElement;
using qor::navigation::ForEachController;

namespace {

// Implementations of this class, or of a class derived from it, are the tree nodes.
constexpr const char* kTreeNodeClassName = "QORUiGRNode_node";

}  // namespace

QORUtNavigationServices::QORUtNavigationServices() = default;
QORUtNavigationServices::~QORUtNavigationServices() = default;

// --- Lookup. ---------------------------------------------------------------------------------

HRESULT QORUtNavigationServices::GetAllReference(ZYMListValZYMBaseUnknown_var& references) {
  references.RemoveAll(1);
  ForEachController([&references](ZYMNavigController& controller) {
    ZYMINavigContainer* container = controller.GetContainer();  // no reference to hold
    if (!container) return;
    const ZYMListValZYMBaseUnknown_var* referenceList = container->GetReferenceList();
    if (!referenceList) return;
    // The list stays the container's and is not deleted here, unlike the child and identificator
    // lists below. Its size is read again on each pass.
    for (int index = 1; index <= referenceList->Size(); ++index) {
      ZYMBaseUnknown_var reference = (*referenceList)[index];
      if (!!reference) references.Append(reference);
    }
  });
  // Several controllers can list the same reference, so duplicates go once the whole walk is done.
  references.RemoveDuplicates();
  return S_OK;
}

// Walks the associated elements and keeps those whose implementation is a tree node. Duplicates
// are not removed: an element that two controllers associate with the object is listed twice.
HRESULT QORUtNavigationServices::GetAllTreeNodesForObject(const ZYMBaseUnknown_var& object,
                                                          ZYMListValZYMBaseUnknown_var& treeNodes) {
  // Returns before the list is cleared, so for an empty object the caller's earlier entries stay.
  // GetChildren and GetIdentificators clear first.
  if (!object) return S_OK;
  treeNodes.RemoveAll(1);
  ForEachAssociatedElement(object, [&treeNodes](const ZYMBaseUnknown_var& element) {
    const ZYMINavigModify_var node(element);
    if (!node) return;
    const ZYMBaseUnknown* implementation = node->GetImpl(0);
    if (!implementation) return;
    // Having the interface is not enough, since other classes may implement it too; the class of
    // the implementation decides.
    if (!implementation->IsAKindOf(kTreeNodeClassName)) return;
    treeNodes.Append(ZYMBaseUnknown_var(node));
  });
  return S_OK;
}

// Asks the object itself, not the controllers. The result replaces what the list held, and an
// object that is empty or not navigable leaves it empty with S_OK.
HRESULT QORUtNavigationServices::GetChildren(const ZYMBaseUnknown_var& object, ZYMListValZYMBaseUnknown_var& children) {
  children.RemoveAll(1);
  if (!object) return S_OK;
  const ZYMINavigateObject_var navigable(object);
  if (!navigable) return S_OK;
  // The returned list is owned here and deleted on return, so its entries are appended to the
  // caller's list first.
  const std::unique_ptr<ZYMListValZYMBaseUnknown_var> childList(navigable->GetChildList());
  if (childList) children.Append(*childList);
  return S_OK;
}

// Works as GetChildren does, with texts in place of objects: the caller's list is cleared first,
// and the returned list is deleted after its entries are appended.
HRESULT QORUtNavigationServices::GetIdentificators(const ZYMBaseUnknown_var& object,
                                                   ZYMListValZYMUnicodeString& identificators) {
  identificators.RemoveAll(1);
  if (!object) return S_OK;
  const ZYMINavigateObject_var navigable(object);
  if (!navigable) return S_OK;
  const std::unique_ptr<ZYMListValZYMUnicodeString> identificatorList(navigable->GetIdentificatorList());
  if (identificatorList) identificators.Append(*identificatorList);
  return S_OK;
}

// --- Actions on every associated element. ------------------------------------------------------

HRESULT QORUtNavigationServices::Expand(const ZYMBaseUnknown_var& object) {
  if (!object) return S_OK;
  ForEachAssociatedElement(object, [](const ZYMBaseUnknown_var& element) {
    const ZYMIGraphNode_var graphNode(element);
    if (!graphNode) return;
    if (graphNode->GetExpansionState() != 0) return;  // already expanded
    // The state is set before the expansion is requested. An element without a node controller
    // gets the state alone.
    graphNode->SetExpansionState(1);
    const ZYMINavigNodeCtrl_var nodeController(graphNode);
    if (!!nodeController) nodeController->RequestExpansion(1);
  });
  return S_OK;
}

// Sets the state on each graph node without testing it first and, unlike Expand, sends no request
// to a node controller.
HRESULT QORUtNavigationServices::Collapse(const ZYMBaseUnknown_var& object) {
  if (!object) return S_OK;
  ForEachAssociatedElement(object, [](const ZYMBaseUnknown_var& element) {
    const ZYMIGraphNode_var graphNode(element);
    if (!!graphNode) graphNode->SetExpansionState(0);
  });
  return S_OK;
}

// Hands mode on unchanged to each associated element that supports selection requests; its values
// are not checked here.
HRESULT QORUtNavigationServices::Select(const ZYMBaseUnknown_var& object, int mode) {
  if (!object) return S_OK;
  ForEachAssociatedElement(object, [mode](const ZYMBaseUnknown_var& element) {
    const ZYMINavigModify_var selectable(element);
    if (!!selectable) selectable->RequestSelection(mode);
  });
  return S_OK;
}

// --- Redraw requests. ------------------------------------------------------------------------

HRESULT QORUtNavigationServices::Redraw(const ZYMBaseUnknown_var& object) {
  // The redraw services ask the object's own redraw interface and do not walk the controllers. An
  // object without that interface is skipped, still with S_OK.
  const ZYMIRedrawEvent_var redraw(object);
  if (!!redraw) redraw->RedrawNode();
  return S_OK;
}

HRESULT QORUtNavigationServices::RedrawParent(const ZYMBaseUnknown_var& object) {
  const ZYMIRedrawEvent_var redraw(object);
  if (!!redraw) redraw->RedrawParent();
  return S_OK;
}

HRESULT QORUtNavigationServices::RedrawNodeVisu(const ZYMBaseUnknown_var& object) {
  const ZYMIRedrawEvent_var redraw(object);
  if (!!redraw) redraw->RedrawNodeVisu();
  return S_OK;
}

HRESULT QORUtNavigationServices::RedrawChildren(const ZYMBaseUnknown_var& object) {
  const ZYMIRedrawEvent_var redraw(object);
  if (!!redraw) redraw->RedrawChildren();
  return S_OK;
}

HRESULT QORUtNavigationServices::RedrawChildrenVisu(const ZYMBaseUnknown_var& object) {
  const ZYMIRedrawEvent_var redraw(object);
  if (!!redraw) redraw->RedrawChildrenVisu();
  return S_OK;
}

HRESULT QORUtNavigationServices::RedrawNodeAndChildrenVisu(const ZYMBaseUnknown_var& object) {
  const ZYMIRedrawEvent_var redraw(object);
  if (!!redraw) {
    // One handle serves both requests, the node first and then its children.
    redraw->RedrawNodeVisu();
    redraw->RedrawChildrenVisu();
  }
  return S_OK;
}

// --- Update. ---------------------------------------------------------------------------------

HRESULT QORUtNavigationServices::UpdateAllTreeNodesForObject(const ZYMBaseUnknown_var& object) {
  // An empty object is a failure here, while Expand, Collapse and Select answer S_OK for it.
  if (!object) return E_FAIL;
  ZYMListValZYMBaseUnknown_var treeNodes;
  // The nodes are gathered into a local list before the first update, so no update runs while the
  // controllers and their element lists are being walked.
  if (ZYMFailed(GetAllTreeNodesForObject(object, treeNodes))) return E_FAIL;
  for (int position = 1; position <= treeNodes.Size(); ++position) {
    // A node without this interface is skipped and does not change the S_OK answer. A node listed
    // twice is updated twice.
    const ZYMINavigElement_var element(treeNodes[position]);
    if (!!element) element->UpdateElement();
  }
  return S_OK;
}
