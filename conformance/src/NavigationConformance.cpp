// The navigation-tree framework: the controller list, the containers' reference lists, tree
// nodes of an object, and what expansion, selection and updates do.
#include <gtest/gtest.h>

#include <memory>

#include "ConformanceFixture.h"

namespace qor::conformance {
namespace {

// The controllers of the framework's list whose tree's top is root.
int ControllersShowing(ZYMBaseUnknown* root) {
  const ZYMListPtrZYMBaseUnknown* controllers = ZYMNavigController::GetControllerList();
  if (!controllers) return 0;
  int showing = 0;
  for (int position = 1; position <= controllers->Size(); ++position) {
    auto* controller =
        static_cast<ZYMNavigController*>(static_cast<ZYMBaseUnknown*>(ZYMRawCollPV(*controllers, position)));
    if (!controller || !controller->GetContainer()) continue;
    const ZYMListValZYMBaseUnknown_var* references = controller->GetContainer()->GetReferenceList();
    if (references && references->Size() > 0 && ZYMBaseUnknown_var::equal_to((*references)[1], root)) ++showing;
  }
  return showing;
}

// The elements of every listed controller that show object.
ZYMListValZYMBaseUnknown_var ElementsShowing(ZYMBaseUnknown* object) {
  ZYMListValZYMBaseUnknown_var found;
  const ZYMListPtrZYMBaseUnknown* controllers = ZYMNavigController::GetControllerList();
  if (!controllers) return found;
  for (int position = 1; position <= controllers->Size(); ++position) {
    auto* controller =
        static_cast<ZYMNavigController*>(static_cast<ZYMBaseUnknown*>(ZYMRawCollPV(*controllers, position)));
    if (!controller) continue;
    std::unique_ptr<ZYMListValZYMBaseUnknown_var> elements(controller->GetAssociatedElements(object));
    if (elements) found.Append(*elements);
  }
  return found;
}

// A tree of a feature that owns one child, shown while the fixture lives.
class Navigation : public ConformanceTest {
 protected:
  void SetUp() override {
    ConformanceTest::SetUp();
    root = Create(kPad, "Root");
    child = Create(kPad, "Child");
    ASSERT_EQ(AttributesOf(root)->SetSpecObject("Children", child, 0, false), S_OK);
    shown = Adapter().ShowTree(root);
  }
  ZYMISpecObject_var root, child;
  std::shared_ptr<void> shown;
};

// A tree that is shown has its controller in the framework's list, with the root first in its
// container's reference list; once taken back, it is gone.
TEST_F(Navigation, TheControllerListHoldsTheShownTrees) {
  EXPECT_EQ(ControllersShowing(root), 1);
  shown.reset();
  EXPECT_EQ(ControllersShowing(root), 0);
}

// The elements that show an object are tree nodes: their implementation is a kind of
// "QORUiGRNode_node" and offers selection, expansion, node control and update. An object shown
// nowhere has none.
TEST_F(Navigation, ElementsOfAnObjectAreTreeNodes) {
  for (ZYMISpecObject* object : {root.get(), child.get()}) {
    const ZYMListValZYMBaseUnknown_var elements = ElementsShowing(object);
    ASSERT_EQ(elements.Size(), 1);
    const ZYMBaseUnknown* implementation = elements[1]->GetImpl(0);
    ASSERT_NE(implementation, nullptr);
    EXPECT_TRUE(implementation->IsAKindOf("QORUiGRNode_node")) << implementation->IsA();
    EXPECT_TRUE(ZYMINavigModify_var(elements[1]));
    EXPECT_TRUE(ZYMIGraphNode_var(elements[1]));
    EXPECT_TRUE(ZYMINavigNodeCtrl_var(elements[1]));
    EXPECT_TRUE(ZYMINavigElement_var(elements[1]));
  }
  ZYMISpecObject_var hidden = Create(kPad);
  EXPECT_EQ(ElementsShowing(hidden).Size(), 0);
}

// The root is expanded and the others collapsed at first; the expansion state is what was last
// set; asking the node controller to expand expands.
TEST_F(Navigation, ExpansionIsKeptPerElement) {
  ZYMIGraphNode_var rootNode(ElementsShowing(root)[1]), childNode(ElementsShowing(child)[1]);
  ASSERT_TRUE(rootNode && childNode);
  EXPECT_NE(rootNode->GetExpansionState(), 0);
  EXPECT_EQ(childNode->GetExpansionState(), 0);
  ASSERT_GE(childNode->SetExpansionState(1), 0);
  EXPECT_NE(childNode->GetExpansionState(), 0);
  ASSERT_GE(childNode->SetExpansionState(0), 0);
  EXPECT_EQ(childNode->GetExpansionState(), 0);
  ZYMINavigNodeCtrl_var controller(childNode);
  ASSERT_GE(controller->RequestExpansion(1), 0);
  EXPECT_NE(childNode->GetExpansionState(), 0);
  EXPECT_EQ(ZYMIGraphNode_var(ElementsShowing(child)[1])->GetExpansionState(), childNode->GetExpansionState());
}

// A selection request with a nonzero mode selects the element; mode 0 deselects it.
TEST_F(Navigation, SelectionRequestsSelectAndDeselect) {
  ZYMINavigModify_var node(ElementsShowing(child)[1]);
  ASSERT_TRUE(node);
  EXPECT_FALSE(Adapter().IsSelected(node));
  ASSERT_GE(node->RequestSelection(1), 0);
  EXPECT_TRUE(Adapter().IsSelected(node));
  ASSERT_GE(node->RequestSelection(0), 0);
  EXPECT_FALSE(Adapter().IsSelected(node));
}

// Updating an element brings the tree below it up to date with the objects: a child added since
// gets a node, and the nodes that stay keep their state.
TEST_F(Navigation, UpdatingAnElementFollowsTheObjects) {
  ZYMISpecObject_var added = Create(kPad, "Added");
  ZYMIGraphNode_var(ElementsShowing(child)[1])->SetExpansionState(1);
  ASSERT_EQ(AttributesOf(root)->SetSpecObject("Children", added, 0, false), S_OK);
  EXPECT_EQ(ElementsShowing(added).Size(), 0);
  ZYMINavigElement_var rootElement(ElementsShowing(root)[1]);
  ASSERT_GE(rootElement->UpdateElement(), 0);
  EXPECT_EQ(ElementsShowing(added).Size(), 1);
  EXPECT_NE(ZYMIGraphNode_var(ElementsShowing(child)[1])->GetExpansionState(), 0);
}

}  // namespace
}  // namespace qor::conformance

QOR_CONFORMANCE_ANCHOR(Navigation)
