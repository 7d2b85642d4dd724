// Tree nodes and loose elements: their state, the requests they answer, and how a node follows
// the children of the object it shows.
#include "NavigElement.h"

#include <memory>
#include <string>
#include <utility>

#include "FeatureNavigation.h"
#include "QOREmbeddedFaults.h"

namespace qor::embedded::navigation {

namespace {

const ZYMMetaClass* TreeNodeMeta() {
  static const ZYMMetaClass* const meta = ZYMImplementationMeta(kTreeNodeClassName, kTreeNodeBaseClassName);
  return meta;
}

const ZYMMetaClass* PlainElementMeta() {
  static const ZYMMetaClass* const meta = ZYMImplementationMeta(kPlainElementClassName);
  return meta;
}

// The identificators of a navigable object. A feature of the embedded modeler answers through its
// navigation extension directly: the framework's own reads count as no operation.
ZYMListValZYMUnicodeString* IdentificatorsOf(ZYMINavigateObject* navigable) {
  if (auto* feature = dynamic_cast<FeatureNavigation*>(navigable)) return feature->Identificators();
  return navigable->GetIdentificatorList();
}

// The children of a navigable object, read as IdentificatorsOf reads its identificators.
ZYMListValZYMBaseUnknown_var* ChildrenOf(ZYMINavigateObject* navigable) {
  if (auto* feature = dynamic_cast<FeatureNavigation*>(navigable)) return feature->Children();
  return navigable->GetChildList();
}

// What the tree shows for an object: its first identificator, else its class.
std::string TextOf(ZYMBaseUnknown* object) {
  if (!object) return "(no object)";
  const ZYMINavigateObject_var navigable(object);
  if (!!navigable) {
    const std::unique_ptr<ZYMListValZYMUnicodeString> identificators(IdentificatorsOf(navigable.get()));
    if (identificators && identificators->Size() > 0 && !(*identificators)[1].IsEmpty()) {
      return (*identificators)[1].Str();
    }
  }
  const char* className = object->IsA();
  return className ? className : "(unnamed)";
}

}  // namespace

NavigElement::NavigElement(const ZYMMetaClass* meta, ZYMBaseUnknown* object, Offered offered, bool inTree)
    : ZYMImplementation(meta), object_(object), offered_(offered), inTree_(inTree) {
  text_ = TextOf(object_.get());
}

NavigElement::~NavigElement() { DetachChildren(); }

ZYMVar<NavigElement> NavigElement::CreateTreeNode(ZYMBaseUnknown* object) { return CreateNodeBelow(object, nullptr); }

ZYMVar<NavigElement> NavigElement::CreateNodeBelow(ZYMBaseUnknown* object, NavigElement* parent) {
  ZYMVar<NavigElement> node =
      ZYMVar<NavigElement>::Adopt(new NavigElement(TreeNodeMeta(), object, Offered{true, true, true, true}, true));
  node->parent_ = parent;
  node->BuildChildren();
  return node;
}

ZYMVar<NavigElement> NavigElement::CreateLooseElement(ZYMBaseUnknown* object, const NavigElementShape& shape) {
  const Offered offered{shape.selectable, shape.expandable, shape.hasNodeController, shape.updatable};
  return ZYMVar<NavigElement>::Adopt(
      new NavigElement(shape.treeNodeClass ? TreeNodeMeta() : PlainElementMeta(), object, offered, false));
}

NavigElement* NavigElement::From(ZYMBaseUnknown* object) { return dynamic_cast<NavigElement*>(object); }

bool NavigElement::OffersInterface(const IID& iid) const {
  if (iid == IID_ZYMINavigModify) return offered_.selectable;
  if (iid == IID_ZYMIGraphNode) return offered_.expandable;
  if (iid == IID_ZYMINavigNodeCtrl) return offered_.hasNodeController;
  if (iid == IID_ZYMINavigElement) return offered_.updatable;
  return false;
}

HRESULT NavigElement::RequestSelection(int mode) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  requests_.push_back("RequestSelection(" + std::to_string(mode) + ")");
  selected_ = mode != 0;
  return S_OK;
}

int NavigElement::GetExpansionState() {
  qor::embedded::FaultPoint(false);
  requests_.emplace_back("GetExpansionState");
  return expanded_ ? 1 : 0;
}

HRESULT NavigElement::SetExpansionState(int expanded) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  requests_.push_back("SetExpansionState(" + std::to_string(expanded) + ")");
  expanded_ = expanded != 0;
  return S_OK;
}

// Expanding brings the children into view, so every node above opens as well.
HRESULT NavigElement::RequestExpansion(int expand) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  requests_.push_back("RequestExpansion(" + std::to_string(expand) + ")");
  if (expand == 0) {
    expanded_ = false;
    return S_OK;
  }
  for (NavigElement* node = this; node; node = node->parent_) node->expanded_ = true;
  return S_OK;
}

HRESULT NavigElement::UpdateElement() {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  requests_.emplace_back("UpdateElement");
  RefreshText();
  SynchroniseChildren();
  return S_OK;
}

void NavigElement::RefreshText() { text_ = TextOf(object_.get()); }

bool NavigElement::IsShownAtOrAbove(ZYMBaseUnknown* object) const {
  for (const NavigElement* node = this; node; node = node->parent_) {
    if (ZYMBaseUnknown_var::equal_to(node->object_.get(), object)) return true;
  }
  return false;
}

std::vector<ZYMBaseUnknown_var> NavigElement::ShowableChildren() const {
  std::vector<ZYMBaseUnknown_var> showable;
  if (!object_) return showable;
  const ZYMINavigateObject_var navigable(object_);
  if (!navigable) return showable;
  const std::unique_ptr<ZYMListValZYMBaseUnknown_var> children(ChildrenOf(navigable.get()));
  if (!children) return showable;
  for (const ZYMBaseUnknown_var& child : *children) {
    if (!!child && !IsShownAtOrAbove(child.get())) showable.push_back(child);
  }
  return showable;
}

void NavigElement::BuildChildren() {
  DetachChildren();
  children_.clear();
  if (!inTree_) return;
  for (const ZYMBaseUnknown_var& child : ShowableChildren()) {
    children_.push_back(CreateNodeBelow(child.get(), this));
  }
}

void NavigElement::SynchroniseChildren() {
  if (!inTree_) return;
  std::vector<ZYMVar<NavigElement>> previous = std::move(children_);
  children_.clear();
  std::vector<bool> reused(previous.size(), false);
  for (const ZYMBaseUnknown_var& child : ShowableChildren()) {
    ZYMVar<NavigElement> node;
    for (std::size_t index = 0; index < previous.size(); ++index) {
      if (!reused[index] && ZYMBaseUnknown_var::equal_to(previous[index]->Object(), child.get())) {
        reused[index] = true;
        node = previous[index];
        node->RefreshText();
        node->SynchroniseChildren();
        break;
      }
    }
    if (!node) node = CreateNodeBelow(child.get(), this);
    children_.push_back(std::move(node));
  }
  for (std::size_t index = 0; index < previous.size(); ++index) {
    if (!reused[index]) previous[index]->parent_ = nullptr;
  }
}

void NavigElement::DetachChildren() noexcept {
  for (const ZYMVar<NavigElement>& child : children_) child->parent_ = nullptr;
}

}  // namespace qor::embedded::navigation
