// Tree nodes and loose elements: their state, the requests they answer, and how a node follows
// the children of the object it shows.
#include "NavigElement.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

// The identity by which two handles designate the same object (as ZYMBaseUnknown_var::equal_to).
const void* IdentityOf(ZYMBaseUnknown* object) { return object ? object->GetImpl(0) : nullptr; }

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

// A node's children are released by the outermost destructor on the thread, one at a time: a
// node freed meanwhile hands its own children to that loop instead of releasing them itself, so
// freeing a tree of any depth never nests destructors.
NavigElement::~NavigElement() {
  DetachChildren();
  thread_local std::vector<ZYMVar<NavigElement>>* releasing = nullptr;
  if (releasing) {
    for (ZYMVar<NavigElement>& child : children_) releasing->push_back(std::move(child));
    return;
  }
  std::vector<ZYMVar<NavigElement>> pending = std::move(children_);
  releasing = &pending;
  while (!pending.empty()) {
    ZYMVar<NavigElement> next = std::move(pending.back());
    pending.pop_back();
    next.Reset();  // may free the node, whose children join pending
  }
  releasing = nullptr;
}

ZYMVar<NavigElement> NavigElement::CreateTreeNode(ZYMBaseUnknown* object) {
  ZYMVar<NavigElement> node = CreateNodeBelow(object, nullptr);
  node->SynchroniseChildren();
  return node;
}

ZYMVar<NavigElement> NavigElement::CreateNodeBelow(ZYMBaseUnknown* object, NavigElement* parent) {
  ZYMVar<NavigElement> node =
      ZYMVar<NavigElement>::Adopt(new NavigElement(TreeNodeMeta(), object, Offered{true, true, true, true}, true));
  node->parent_ = parent;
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

template <class Shown>
std::vector<ZYMBaseUnknown_var> NavigElement::ShowableChildren(const Shown& shown) const {
  std::vector<ZYMBaseUnknown_var> showable;
  if (!object_) return showable;
  const ZYMINavigateObject_var navigable(object_);
  if (!navigable) return showable;
  const std::unique_ptr<ZYMListValZYMBaseUnknown_var> children(ChildrenOf(navigable.get()));
  if (!children) return showable;
  for (const ZYMBaseUnknown_var& child : *children) {
    if (!!child && !shown.count(IdentityOf(child.get()))) showable.push_back(child);
  }
  return showable;
}

// One walk down the subtree, with a list of its own in place of the call stack: each node takes
// its object's showable children in order, keeping the node (and state) of a child it showed
// before, or making a new one, and the walk goes down into each before the next. The objects
// shown on the path from the root to the current node are kept in a set, so that the test for a
// child shown above costs the same at any depth; the nodes of children that went are detached.
void NavigElement::SynchroniseChildren() {
  if (!inTree_) return;
  std::unordered_set<const void*> shownOnPath;
  for (const NavigElement* above = parent_; above; above = above->parent_) {
    shownOnPath.insert(IdentityOf(above->Object()));
  }

  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Step {
    NavigElement* node;
    std::vector<ZYMBaseUnknown_var> showable;                      // the object's children to show, in order
    std::size_t next = 0;                                          // the next of them to place
    std::vector<ZYMVar<NavigElement>> previous;                    // the nodes shown before; emptied as they are reused
    std::unordered_map<const void*, std::size_t> firstPrevious{};  // object -> its first unused node
    std::vector<std::size_t> nextPrevious{};                       // node -> the next unused node of the same object
  };
  std::vector<Step> path;
  auto enter = [&](NavigElement* node) {
    shownOnPath.insert(IdentityOf(node->Object()));
    Step step{node, node->ShowableChildren(shownOnPath), 0, std::move(node->children_)};
    node->children_.clear();
    node->children_.reserve(step.showable.size());
    step.nextPrevious.assign(step.previous.size(), kNone);
    for (std::size_t index = step.previous.size(); index-- > 0;) {
      const auto [slot, fresh] = step.firstPrevious.emplace(IdentityOf(step.previous[index]->Object()), index);
      if (!fresh) {
        step.nextPrevious[index] = slot->second;
        slot->second = index;
      }
    }
    path.push_back(std::move(step));
  };
  enter(this);
  while (!path.empty()) {
    Step& step = path.back();
    if (step.next == step.showable.size()) {
      for (const ZYMVar<NavigElement>& gone : step.previous) {
        if (gone) gone->parent_ = nullptr;
      }
      shownOnPath.erase(IdentityOf(step.node->Object()));
      path.pop_back();
      continue;
    }
    ZYMBaseUnknown* child = step.showable[step.next++].get();
    ZYMVar<NavigElement> node;
    if (const auto found = step.firstPrevious.find(IdentityOf(child)); found != step.firstPrevious.end()) {
      const std::size_t index = found->second;
      node = std::move(step.previous[index]);
      if (step.nextPrevious[index] == kNone) {
        step.firstPrevious.erase(found);
      } else {
        found->second = step.nextPrevious[index];
      }
      node->RefreshText();
    } else {
      node = CreateNodeBelow(child, step.node);
    }
    NavigElement* placed = node.get();
    step.node->children_.push_back(std::move(node));
    enter(placed);  // may move step: it is not used after this
  }
}

void NavigElement::DetachChildren() noexcept {
  for (const ZYMVar<NavigElement>& child : children_) child->parent_ = nullptr;
}

}  // namespace qor::embedded::navigation
