// Features in navigation trees. Their children are the features they own; a redraw request
// refreshes the nodes that show the feature in every registered controller.
#include "FeatureNavigation.h"

#include <memory>

#include "ControllerRegistry.h"
#include "FeatureModeler.m/src/ModelerReads.h"
#include "QOREmbeddedFaults.h"
#include "QOREmbeddedModel.h"

namespace qor::embedded::navigation {

namespace {

const ZYMMetaClass* FeatureNavigationMeta() {
  static const ZYMMetaClass* const meta = ZYMImplementationMeta("ZYMEmbeddedFeatureNavigation");
  return meta;
}

// Every node that shows object in a registered controller, gathered before any is changed.
std::vector<ZYMVar<NavigElement>> NodesShowing(ZYMBaseUnknown* object) {
  // The handles keep the nodes alive while the caller works through them, since synchronising one
  // node can drop others from the tree.
  std::vector<ZYMVar<NavigElement>> nodes;
  for (const ZYMVar<NavigController>& controller : ControllerRegistry::Instance().EmbeddedControllers()) {
    for (ZYMVar<NavigElement>& node : controller->NodesShowing(object)) {
      nodes.push_back(std::move(node));
    }
  }
  return nodes;
}

// The class has two interfaces, so the cast names the one through which the new extension is
// handed out. The same function serves both registrations below.
ZYMBaseUnknown* MakeFeatureNavigation(ZYMBaseUnknown* feature) {
  return static_cast<ZYMINavigateObject*>(new FeatureNavigation(feature));
}

// Gives the embedded modeler's features their navigation interfaces when the platform loads.
struct FeatureNavigationRegistration {
  FeatureNavigationRegistration() {
    ZYMRegisterExtension(kFeatureClassName, IID_ZYMINavigateObject, &MakeFeatureNavigation);
    ZYMRegisterExtension(kFeatureClassName, IID_ZYMIRedrawEvent, &MakeFeatureNavigation);
  }
};
// The constructor of this constant does the registering, during static initialisation; no other
// code refers to it.
const FeatureNavigationRegistration kFeatureNavigationRegistration;

}  // namespace

FeatureNavigation::FeatureNavigation(ZYMBaseUnknown* feature) : ZYMExtension(feature, FeatureNavigationMeta()) {}

// The entry point for callers outside the framework. It passes the fault point first, whereas a
// node reading its own object calls Children directly and so is not counted.
ZYMListValZYMBaseUnknown_var* FeatureNavigation::GetChildList() {
  qor::embedded::FaultPoint(false);
  return Children();
}

ZYMListValZYMUnicodeString* FeatureNavigation::GetIdentificatorList() {
  qor::embedded::FaultPoint(false);
  return Identificators();
}

// Makes a new list on each call, and the caller owns it.
ZYMListValZYMBaseUnknown_var* FeatureNavigation::Children() {
  return new ZYMListValZYMBaseUnknown_var(GetComponentChildren(Implementation()));
}

ZYMListValZYMUnicodeString* FeatureNavigation::Identificators() {
  // Owned here until the release at the end, so that an exception while appending does not leak
  // the list.
  auto identificators = std::make_unique<ZYMListValZYMUnicodeString>();
  // Without a display name the type comes first. Nodes show the first identificator, so such a
  // feature appears in the tree under its type.
  if (const char* name = detail::FeatureDisplayName(Implementation())) {
    identificators->Append(ZYMUnicodeString(name));
  }
  identificators->Append(ZYMUnicodeString(Implementation()->IsA()));
  return identificators.release();
}

HRESULT FeatureNavigation::RedrawNode() {
  // Comes before the recording, so a request that is made to fail leaves neither a record nor a
  // changed node. The other redraw requests keep the same order.
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  requests_.emplace_back("RedrawNode");
  // Only the text is read again; the children of the node stay as they are.
  for (const ZYMVar<NavigElement>& node : NodesShowing(Implementation())) node->RefreshText();
  return S_OK;
}

HRESULT FeatureNavigation::RedrawParent() {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  requests_.emplace_back("RedrawParent");
  for (const ZYMVar<NavigElement>& node : NodesShowing(Implementation())) {
    // A root has no parent and is passed over. When several nodes of the feature share a parent,
    // it is refreshed once for each, with the same result.
    if (NavigElement* parent = node->Parent()) parent->RefreshText();
  }
  return S_OK;
}

HRESULT FeatureNavigation::RedrawNodeVisu() {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  // Has the same effect on the nodes as RedrawNode; only the recorded name tells the two apart.
  requests_.emplace_back("RedrawNodeVisu");
  for (const ZYMVar<NavigElement>& node : NodesShowing(Implementation())) node->RefreshText();
  return S_OK;
}

HRESULT FeatureNavigation::RedrawChildren() {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  requests_.emplace_back("RedrawChildren");
  for (const ZYMVar<NavigElement>& node : NodesShowing(Implementation())) {
    // Reads the owned features again and follows them down the whole subtree. A child that is
    // still there keeps its node, with its expansion and selection; a new one gets a new node, and
    // one that went loses its node's parent link.
    node->SynchroniseChildren();
  }
  return S_OK;
}

HRESULT FeatureNavigation::RedrawChildrenVisu() {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  requests_.emplace_back("RedrawChildrenVisu");
  for (const ZYMVar<NavigElement>& node : NodesShowing(Implementation())) {
    // Refreshes the texts of the direct children already shown. It adds and removes no nodes, so a
    // newly owned feature appears only after RedrawChildren or an update of the element.
    for (const ZYMVar<NavigElement>& child : node->Children()) child->RefreshText();
  }
  return S_OK;
}

}  // namespace qor::embedded::navigation
