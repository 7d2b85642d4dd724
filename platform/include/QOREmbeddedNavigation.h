// The embedded navigation-tree framework: controllers that show the tree of an object, the list
// of controllers in use, a text rendering of a tree, and what tests and tools need to watch.
//
//   using namespace qor::embedded;
//   ZYMVar<ZYMNavigController> tree = CreateNavigController(document.part);
//   ScopedNavigRegistration shown(tree);          // in the controller list while `shown` lives
//   std::cout << RenderNavigTree(tree);           // "[-] Part1", "    [+] Body.1", ...
//
// A controller's tree holds one node per object shown: the root object, and below each node the
// objects of its ZYMINavigateObject child list, recursively (an object that is already shown by
// an ancestor node is not shown again below it, so a cycle of children ends). The tree is built
// when the controller is created and follows its objects when a node is updated (ZYMINavigElement)
// or asked to redraw its children. A new tree has its root expanded and every other node
// collapsed. Tree nodes offer ZYMINavigModify, ZYMIGraphNode, ZYMINavigNodeCtrl and
// ZYMINavigElement, and their implementation class derives from "QORUiGRNode_node".
//
// What the requests do on an element of this framework:
//   RequestSelection(mode)  mode 0 deselects the element, any other mode selects it.
//   SetExpansionState(n)    n != 0 marks the element expanded, 0 collapsed.
//   RequestExpansion(n)     n != 0 expands the element and every node above it, so that its
//                           children come into view; 0 collapses the element.
//   UpdateElement()         re-reads the text of the element and of every node below it, and the
//                           child lists, keeping the nodes (and their state) of objects still there.
// The features of the embedded modeler offer ZYMINavigateObject (children: the features they own;
// identificators: display name, then type) and ZYMIRedrawEvent: RedrawNode and RedrawNodeVisu
// re-read the text of the nodes showing the feature in every registered controller, RedrawParent
// that of their parents, RedrawChildren updates the nodes below them, RedrawChildrenVisu re-reads
// the text of the nodes just below them. Every request is recorded (see ElementRequests,
// RedrawRequests).
//
// The framework is meant for one thread, as a user interface is: call it from the thread that
// uses the trees.
#pragma once

#include <string>
#include <vector>

#include "ZYMNavigationInterfaces.h"
#include "ZYMVar.h"

namespace qor::embedded {

// --- Controllers and the controller list --------------------------------------------------------

// Creates a controller showing the tree of root; its container's reference list holds root. The
// controller is not in the controller list yet (see RegisterNavigController). An empty handle
// when root is null.
ZYMVar<ZYMNavigController> CreateNavigController(ZYMBaseUnknown* root);

// Appends controller to the controller list, which keeps it alive until it is unregistered. A
// controller registered twice has two entries. Null is ignored (see AddNullControllerEntry).
void RegisterNavigController(ZYMNavigController* controller);
// Removes every entry of controller from the controller list; the list stays, empty or not.
void UnregisterNavigController(ZYMNavigController* controller);
// Appends a null entry to the controller list, as a framework may leave one.
void AddNullControllerEntry();
// Empties the controller list and drops it: ZYMNavigController::GetControllerList answers null
// until the next registration.
void ClearNavigControllers();

// Registers a controller for the life of this object.
class ScopedNavigRegistration {
 public:
  // Registers controller; the registration holds a reference on it.
  explicit ScopedNavigRegistration(ZYMNavigController* controller);
  // Takes the registration back.
  ~ScopedNavigRegistration();
  ScopedNavigRegistration(const ScopedNavigRegistration&) = delete;
  ScopedNavigRegistration& operator=(const ScopedNavigRegistration&) = delete;

 private:
  ZYMVar<ZYMNavigController> controller_;
};

// Appends object (null gives a null entry) to the reference list of controller's container.
// E_INVALIDARG when controller is not one of this framework's.
HRESULT AddNavigReference(ZYMNavigController* controller, ZYMBaseUnknown* object);

// --- Elements that are not nodes of the tree ----------------------------------------------------

// What an element offers. A tree node offers every interface and has a class that derives from
// "QORUiGRNode_node"; other shapes make elements that a lookup of tree nodes must leave out.
struct NavigElementShape {
  bool treeNodeClass = false;     // class "ZYMEmbeddedTreeNode" (a "QORUiGRNode_node"), or
                                  // "ZYMEmbeddedNavigElement" (not one)
  bool selectable = true;         // ZYMINavigModify
  bool expandable = true;         // ZYMIGraphNode
  bool hasNodeController = true;  // ZYMINavigNodeCtrl
  bool updatable = true;          // ZYMINavigElement
};

// Creates an element that shows object outside any tree's hierarchy: it has no parent and no
// children, and keeps its own expansion and selection state.
ZYMBaseUnknown_var CreateNavigElement(ZYMBaseUnknown* object, const NavigElementShape& shape);

// Makes controller list element among the elements associated with object, after the tree's own
// nodes, in the order added. element may be any object, or null (a null entry in the list).
// E_INVALIDARG when controller is not one of this framework's or object is null.
HRESULT AddAssociatedElement(ZYMNavigController* controller, ZYMBaseUnknown* object, ZYMBaseUnknown* element);

// --- Looking at a tree --------------------------------------------------------------------------

// The tree as text, one line per node in view (the children of a collapsed node are hidden),
// indented by four spaces per level: "[-] " before an expanded node that has children, "[+] "
// before a collapsed one, four spaces before a leaf, and " *selected*" after a selected node.
//   [-] Part1
//       [+] Body.1
//           Sketch.1 *selected*
// Empty for a null controller or one that is not of this framework.
std::string RenderNavigTree(ZYMNavigController* controller);

// The tree nodes of controller that show object, in tree order (not the extra elements).
ZYMListValZYMBaseUnknown_var FindTreeNodes(ZYMNavigController* controller, ZYMBaseUnknown* object);

// What the tree holds for one of its elements.
struct NavigElementState {
  bool expanded = false;  // its expansion state
  bool selected = false;  // whether it is selected
  std::string text;       // what the tree shows for it
};
// The state of element, an element of this framework (all false and empty for any other object).
NavigElementState InspectNavigElement(ZYMBaseUnknown* element);

// The requests an element of this framework received, in order, as operation names with their
// argument: "GetExpansionState", "SetExpansionState(1)", "RequestExpansion(1)",
// "RequestSelection(-2)", "UpdateElement". Empty for any other object.
std::vector<std::string> ElementRequests(ZYMBaseUnknown* element);

// The redraw requests that a feature of the embedded modeler received through ZYMIRedrawEvent,
// in order: "RedrawNode", "RedrawParent", "RedrawNodeVisu", "RedrawChildren",
// "RedrawChildrenVisu". Empty for any other object.
std::vector<std::string> RedrawRequests(ZYMBaseUnknown* object);
// Forgets the requests recorded for an element or a feature.
void ClearRecordedRequests(ZYMBaseUnknown* object);

}  // namespace qor::embedded
