// The navigation-tree framework: the controller list, controllers showing the tree of a root
// object through the objects' ZYMINavigateObject children, and the tree nodes.
#include <algorithm>
#include <memory>
#include <vector>

#include "Object.h"
#include "QORMinimalPlatform.h"

namespace qor::minimal {
namespace {

// A node of a tree: the object it shows, its place, its expansion and selection.
class TreeNode final : public Object<ZYMINavigModify, ZYMIGraphNode, ZYMINavigNodeCtrl, ZYMINavigElement> {
 public:
  TreeNode(ZYMBaseUnknown* shown, TreeNode* above)
      : Object(Damaged("node-class-not-tree-node") ? ImplementationMeta("MinimalNavigElement")
                                                   : ImplementationMeta("MinimalTreeNode", "QORUiGRNode_node")),
        object(shown),
        parent(above) {}

  // Any mode but 0 selects and 0 deselects. Other nodes are left as they are, so several can be
  // selected at once.
  HRESULT RequestSelection(int mode) override {
    selected = mode != 0 || Damaged("select-mode-zero-selects");
    return S_OK;
  }
  int GetExpansionState() override { return expanded ? 1 : 0; }
  HRESULT SetExpansionState(int state) override {
    expanded = state != 0;
    return S_OK;
  }
  HRESULT RequestExpansion(int expand) override {
    if (Damaged("node-controller-ignores-expand")) return S_OK;
    if (!expand) {
      expanded = false;
      return S_OK;
    }
    // Expanding opens the ancestors too, since a node under a collapsed parent would stay hidden.
    // Collapsing changes this node alone, so the nodes below keep their state for the next
    // expansion.
    for (TreeNode* node = this; node; node = node->parent) node->expanded = true;
    return S_OK;
  }
  HRESULT UpdateElement() override {
    if (!Damaged("update-element-does-nothing")) Grow(this);
    return S_OK;
  }

  ZYMBaseUnknown* Unknown() { return Self(); }

  // Brings the nodes below top up to date with the objects' child lists, keeping the nodes of
  // objects still there; an object already shown above a node is not shown again below it.
  static void Grow(TreeNode* top) {
    std::vector<TreeNode*> pending{top};
    while (!pending.empty()) {
      TreeNode* node = pending.back();
      pending.pop_back();
      // Holds a reference to each reused node, so those survive when the old child list is
      // replaced below. Nodes whose objects are gone lose the tree's reference there.
      std::vector<ZYMBaseUnknown_var> kept;
      ZYMINavigateObject_var navigable(node->object);
      std::unique_ptr<ZYMListValZYMBaseUnknown_var> children(navigable ? navigable->GetChildList() : nullptr);
      for (int position = 1; children && position <= children->Size(); ++position) {
        ZYMBaseUnknown* child = (*children)[position];
        // The check starts at node itself, which ends cycles: with A listing B and B listing A,
        // the tree stops at A, B. An object reached through two different parents still gets a
        // node under both.
        if (!child || node->ShowsAbove(child)) continue;
        auto reused = std::find_if(node->children.begin(), node->children.end(), [child](const ZYMBaseUnknown_var& n) {
          return ZYMBaseUnknown_var::equal_to(NodeOf(n)->object, child);
        });
        if (reused != node->children.end()) {
          kept.push_back(*reused);
        } else {
          // Adopt takes over the reference the new node is created with; a counting copy would
          // leave it one too high.
          kept.push_back(ZYMBaseUnknown_var::Adopt((new TreeNode(child, node))->Unknown()));
        }
        pending.push_back(NodeOf(kept.back()));
      }
      node->children = std::move(kept);
    }
  }

  // node must come from a TreeNode's Unknown(). That pointer is the root of the primary interface,
  // ZYMINavigModify, so the cast has to go back through that same interface to reach the right
  // address.
  static TreeNode* NodeOf(const ZYMBaseUnknown_var& node) {
    return static_cast<TreeNode*>(static_cast<ZYMINavigModify*>(node.get()));
  }

  ZYMBaseUnknown_var object;
  // Not counted: the parent holds its children, and a reference back would keep both alive for
  // good. Null at the root.
  TreeNode* parent;
  std::vector<ZYMBaseUnknown_var> children;
  bool expanded = false;
  bool selected = false;

 private:
  bool ShowsAbove(ZYMBaseUnknown* candidate) const {
    for (const TreeNode* node = this; node; node = node->parent) {
      if (ZYMBaseUnknown_var::equal_to(node->object, candidate)) return true;
    }
    return false;
  }
};

// What a controller's tree is about: its root object.
class NavigContainer final : public Object<ZYMINavigContainer> {
 public:
  explicit NavigContainer(ZYMBaseUnknown* root) : Object(ImplementationMeta("MinimalNavigContainer")) {
    references_.Append(ZYMBaseUnknown_var(root));
  }
  // Hands out the container's own list, so the caller must not delete it.
  ZYMListValZYMBaseUnknown_var* GetReferenceList() override { return &references_; }

 private:
  ZYMListValZYMBaseUnknown_var references_;
};

class Controller final : public Object<ZYMNavigController> {
 public:
  explicit Controller(ZYMBaseUnknown* root)
      : Object(ImplementationMeta("MinimalNavigController")),
        container_(ZYMINavigContainer_var::Adopt(new NavigContainer(root))),
        root_(ZYMBaseUnknown_var::Adopt((new TreeNode(root, nullptr))->Unknown())) {
    TreeNode::Grow(TreeNode::NodeOf(root_));
    TreeNode::NodeOf(root_)->expanded = true;
  }
  // The nodes go one by one, not by a recursion as deep as the tree.
  ~Controller() override {
    // The vector takes a reference to each node before the child lists are cleared, so when it
    // goes no node has children left to release. The loop uses an index because insert may move
    // the elements.
    std::vector<ZYMBaseUnknown_var> nodes{root_};
    for (std::size_t next = 0; next < nodes.size(); ++next) {
      auto& below = TreeNode::NodeOf(nodes[next])->children;
      nodes.insert(nodes.end(), below.begin(), below.end());
      below.clear();
    }
  }

  // Searches collapsed branches too, but sees the tree as last grown. The caller owns the returned
  // list, and gets null instead of an empty one.
  ZYMListValZYMBaseUnknown_var* GetAssociatedElements(const ZYMBaseUnknown_var& object) override {
    ZYMListValZYMBaseUnknown_var found;
    std::vector<TreeNode*> pending{TreeNode::NodeOf(root_)};
    while (!pending.empty()) {
      TreeNode* node = pending.back();
      pending.pop_back();
      if (ZYMBaseUnknown_var::equal_to(node->object, object)) found.Append(ZYMBaseUnknown_var(node->Unknown()));
      // Pushed in reverse so that the first child is popped first, giving matches in display
      // order, top to bottom.
      for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
        pending.push_back(TreeNode::NodeOf(*child));
      }
    }
    return found.Size() ? new ZYMListValZYMBaseUnknown_var(std::move(found)) : nullptr;
  }
  ZYMINavigContainer* GetContainer() override { return container_.get(); }
  ZYMBaseUnknown* Unknown() { return Self(); }

 private:
  ZYMINavigContainer_var container_;
  ZYMBaseUnknown_var root_;
};

ZYMListPtrZYMBaseUnknown* g_controllers = nullptr;  // the framework's list: one thread, as a user interface

void Unregister(ZYMBaseUnknown* controller) {
  if (!g_controllers) return;
  std::vector<ZYMBaseUnknown*> others;
  for (int position = 1; position <= g_controllers->Size(); ++position) {
    if ((*g_controllers)[position] != controller) others.push_back((*g_controllers)[position]);
  }
  g_controllers->RemoveAll();
  for (ZYMBaseUnknown* other : others) g_controllers->Append(other);
}

}  // namespace

// The returned handle owns the controller's creation reference; dropping its last copy takes the
// tree off the list.
std::shared_ptr<void> ShowTree(ZYMBaseUnknown* root) {
  auto* controller = new Controller(root);
  if (!g_controllers) g_controllers = new ZYMListPtrZYMBaseUnknown;
  g_controllers->Append(controller->Unknown());
  return std::shared_ptr<void>(controller, [](void* shown) {
    auto* controller = static_cast<Controller*>(shown);
    if (Damaged("unregister-forgets")) return;
    // Must precede Release, which may destroy the controller while the list still points at it.
    Unregister(controller->Unknown());
    controller->Unknown()->Release();
  });
}

bool IsSelected(ZYMBaseUnknown* element) {
  ZYMINavigModify_var node(element);
  // Another class may implement ZYMINavigModify, so the cast is checked and such an element counts
  // as not selected.
  auto* tree = node ? dynamic_cast<TreeNode*>(node.get()) : nullptr;
  return tree && tree->selected;
}

}  // namespace qor::minimal

// Null until the first ShowTree; once the last tree is gone, an empty list.
ZYMListPtrZYMBaseUnknown* ZYMNavigController::GetControllerList() { return qor::minimal::g_controllers; }
