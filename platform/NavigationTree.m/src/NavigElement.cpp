// Tree nodes and loose elements: their state, the requests they answer, and how a node follows
// the children of the object it shows.
#include "NavigElement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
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

// A set of object identities in one flat table (open addressing, linear probing), for the objects
// on the path of a walk down a tree: the path can be as long as the tree is deep, and each level
// adds one entry and later takes it out, so the set neither allocates per entry nor rehashes
// through a list of nodes.
class IdentitySet {
 public:
  std::size_t count(const void* key) const {
    if (!key) return nulls_ > 0 ? 1 : 0;
    if (slots_.empty()) return 0;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return 1;
      if (slots_[i] == nullptr) return 0;
    }
  }
  void insert(const void* key) {
    if (!key) {
      ++nulls_;
      return;
    }
    if (count(key)) return;
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    std::size_t i = Home(key);
    while (slots_[i] != nullptr && slots_[i] != Removed()) i = (i + 1) & mask_;
    if (slots_[i] == nullptr) ++used_;
    slots_[i] = key;
  }
  void erase(const void* key) {
    if (!key) {
      if (nulls_ > 0) --nulls_;
      return;
    }
    if (slots_.empty()) return;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i] == nullptr) return;
      if (slots_[i] == key) {
        slots_[i] = Removed();  // stays used: probes pass over it
        return;
      }
    }
  }

 private:
  static const void* Removed() {
    static const char marker = 0;
    return &marker;
  }
  std::size_t Home(const void* key) const {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull) & mask_;
  }
  // Doubles the table (or keeps its size when removals fill it) and drops the removal marks.
  void Grow() {
    std::vector<const void*> old = std::move(slots_);
    std::size_t live = 0;
    for (const void* key : old) live += key != nullptr && key != Removed() ? 1 : 0;
    std::size_t size = 16;
    while (size < (live + 1) * 4) size *= 2;
    slots_.assign(size, nullptr);
    mask_ = size - 1;
    used_ = 0;
    for (const void* key : old) {
      if (key == nullptr || key == Removed()) continue;
      std::size_t i = Home(key);
      while (slots_[i] != nullptr) i = (i + 1) & mask_;
      slots_[i] = key;
      ++used_;
    }
  }

  std::vector<const void*> slots_;  // null: never used; Removed(): used, then taken out
  std::size_t mask_ = 0;
  std::size_t used_ = 0;   // slots not null
  std::size_t nulls_ = 0;  // how often the null identity is in the set
};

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
// A node whose last child is placed is done before the walk goes down into that child, so the
// list holds only the nodes that still have children to place (one entry for a chain).
void NavigElement::SynchroniseChildren() {
  if (!inTree_) return;
  IdentitySet shownOnPath;
  for (const NavigElement* above = parent_; above; above = above->parent_) {
    shownOnPath.insert(IdentityOf(above->Object()));
  }
  std::vector<const void*> shownBelow;  // the objects this walk added to shownOnPath, top first

  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Up to this many nodes shown before are searched in turn; more are indexed by their object.
  constexpr std::size_t kScanLimit = 16;
  struct Step {
    NavigElement* node;
    std::vector<ZYMBaseUnknown_var> showable;    // the object's children to show, in order
    std::size_t next = 0;                        // the next of them to place
    std::vector<ZYMVar<NavigElement>> previous;  // the nodes shown before; emptied as they are reused
    std::size_t keepShown = 0;                   // the entries of shownBelow that stay when this node's subtree is done
    std::unordered_map<const void*, std::size_t> firstPrevious{};  // object -> its first unused node
    std::vector<std::size_t> nextPrevious{};                       // node -> the next unused node of the same object
  };
  // The first unused node shown before for the object of key, taken out of previous; or null.
  auto takePrevious = [](Step& step, const void* key) -> ZYMVar<NavigElement> {
    if (step.previous.size() <= kScanLimit) {
      for (ZYMVar<NavigElement>& node : step.previous) {
        if (node && IdentityOf(node->Object()) == key) return std::move(node);
      }
      return {};
    }
    const auto found = step.firstPrevious.find(key);
    if (found == step.firstPrevious.end()) return {};
    const std::size_t index = found->second;
    if (step.nextPrevious[index] == kNone) {
      step.firstPrevious.erase(found);
    } else {
      found->second = step.nextPrevious[index];
    }
    return std::move(step.previous[index]);
  };
  // The nodes of children that went lose their parent.
  auto detachGone = [](const Step& step) {
    for (const ZYMVar<NavigElement>& gone : step.previous) {
      if (gone) gone->parent_ = nullptr;
    }
  };
  std::vector<Step> path;
  auto enter = [&](NavigElement* node, std::size_t keepShown) {
    shownOnPath.insert(IdentityOf(node->Object()));
    shownBelow.push_back(IdentityOf(node->Object()));
    Step step{node, node->ShowableChildren(shownOnPath), 0, std::move(node->children_), keepShown};
    node->children_.clear();
    node->children_.reserve(step.showable.size());
    if (step.previous.size() > kScanLimit) {
      step.nextPrevious.assign(step.previous.size(), kNone);
      for (std::size_t index = step.previous.size(); index-- > 0;) {
        const auto [slot, fresh] = step.firstPrevious.emplace(IdentityOf(step.previous[index]->Object()), index);
        if (!fresh) {
          step.nextPrevious[index] = slot->second;
          slot->second = index;
        }
      }
    }
    path.push_back(std::move(step));
  };
  enter(this, 0);
  while (!path.empty()) {
    Step& step = path.back();
    if (step.next == step.showable.size()) {
      // Every child placed and walked: the node (and those done before it) leave the path.
      detachGone(step);
      while (shownBelow.size() > step.keepShown) {
        shownOnPath.erase(shownBelow.back());
        shownBelow.pop_back();
      }
      path.pop_back();
      continue;
    }
    ZYMBaseUnknown* child = step.showable[step.next++].get();
    ZYMVar<NavigElement> node = takePrevious(step, IdentityOf(child));
    if (node) {
      node->RefreshText();
    } else {
      node = CreateNodeBelow(child, step.node);
    }
    NavigElement* placed = node.get();
    step.node->children_.push_back(std::move(node));
    std::size_t keepShown = shownBelow.size();
    if (step.next == step.showable.size()) {
      // The last child: this node is done but for its object on the path, which leaves with the
      // child's subtree.
      detachGone(step);
      keepShown = step.keepShown;
      path.pop_back();
    }
    enter(placed, keepShown);  // may move step: it is not used after this
  }
}

void NavigElement::DetachChildren() noexcept {
  for (const ZYMVar<NavigElement>& child : children_) child->parent_ = nullptr;
}

}  // namespace qor::embedded::navigation
