// The elements of the embedded navigation trees: the tree nodes, and the loose elements that show
// an object outside any tree's hierarchy.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "QOREmbeddedNavigation.h"
#include "ZYMNavigationInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded::navigation {

// Implementation class of the tree nodes, and the class the lookup recognises them by.
inline constexpr const char* kTreeNodeClassName = "ZYMEmbeddedTreeNode";
inline constexpr const char* kTreeNodeBaseClassName = "QORUiGRNode_node";
// Implementation class of elements that are not tree nodes.
inline constexpr const char* kPlainElementClassName = "ZYMEmbeddedNavigElement";

class NavigElement final
    : public ZYMImplementation<ZYMConditional<ZYMINavigModify>, ZYMConditional<ZYMIGraphNode>,
                               ZYMConditional<ZYMINavigNodeCtrl>, ZYMConditional<ZYMINavigElement>> {
 public:
  // A tree node showing object, with the nodes of its children built below it.
  static ZYMVar<NavigElement> CreateTreeNode(ZYMBaseUnknown* object);
  // An element showing object, with no parent and no children.
  static ZYMVar<NavigElement> CreateLooseElement(ZYMBaseUnknown* object, const NavigElementShape& shape);
  // The element behind a pointer to any of its interfaces, or null for other objects.
  static NavigElement* From(ZYMBaseUnknown* object);

  ~NavigElement() override;

  HRESULT RequestSelection(int mode) override;
  int GetExpansionState() override;
  HRESULT SetExpansionState(int expanded) override;
  HRESULT RequestExpansion(int expand) override;
  HRESULT UpdateElement() override;

  ZYMBaseUnknown* Object() const noexcept { return object_.get(); }
  const std::string& Text() const noexcept { return text_; }
  bool IsExpanded() const noexcept { return expanded_; }
  bool IsSelected() const noexcept { return selected_; }
  NavigElement* Parent() const noexcept { return parent_; }
  const std::vector<ZYMVar<NavigElement>>& Children() const noexcept { return children_; }
  const std::vector<std::string>& Requests() const noexcept { return requests_; }
  void ClearRequests() noexcept { requests_.clear(); }
  // The framework's own change of the expansion state: recorded as no request.
  void MarkExpanded(bool expanded) noexcept { expanded_ = expanded; }

  // Reads the element's text anew from its object.
  void RefreshText();
  // Reads the object's children anew, and so on down the subtree: nodes of objects that are
  // still children stay (with their state), the others go, new children get new nodes.
  void SynchroniseChildren();
  // Calls visit(node, depth) on this node and every node below it, parents first, in tree order.
  // visit returns false to skip the nodes below the one it was given. The walk keeps its own list
  // of nodes to visit, so a tree of any depth is walked.
  template <class Visit>
  void Walk(Visit&& visit) {
    std::vector<std::pair<NavigElement*, int>> pending{{this, 0}};
    while (!pending.empty()) {
      const auto [node, depth] = pending.back();
      pending.pop_back();
      if (!visit(*node, depth)) continue;
      for (auto child = node->children_.rbegin(); child != node->children_.rend(); ++child) {
        pending.emplace_back(child->get(), depth + 1);
      }
    }
  }

 private:
  struct Offered {
    bool selectable;
    bool expandable;
    bool hasNodeController;
    bool updatable;
  };

  NavigElement(const ZYMMetaClass* meta, ZYMBaseUnknown* object, Offered offered, bool inTree);
  bool OffersInterface(const IID& iid) const override;

  // A node showing object below parent, without the nodes below it yet.
  static ZYMVar<NavigElement> CreateNodeBelow(ZYMBaseUnknown* object, NavigElement* parent);
  // The object's current children that may be shown below this node, in order: null entries
  // and objects already shown on the path down to this node (shown) are left out.
  template <class Shown>
  std::vector<ZYMBaseUnknown_var> ShowableChildren(const Shown& shown) const;
  void DetachChildren() noexcept;

  ZYMBaseUnknown_var object_;
  Offered offered_;
  bool inTree_;
  std::string text_;
  bool expanded_ = false;
  bool selected_ = false;
  NavigElement* parent_ = nullptr;  // no reference: the parent holds its children
  std::vector<ZYMVar<NavigElement>> children_;
  std::vector<std::string> requests_;
};

}  // namespace qor::embedded::navigation
