// The embedded navigation-tree framework over small objects of the test's own: how a controller
// builds and renders its tree, what its elements do on each request, how a node follows its
// object's children, the controller list and the associated elements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QOREmbeddedNavigation.h"
#include "TestSupport.h"
#include "ZYMNavigationInterfaces.h"

using namespace qor::embedded;
using ::testing::ElementsAre;

namespace {

// An object shown in trees: a name and a child list that the test changes at will.
class TestObject final : public ZYMImplementation<ZYMINavigateObject> {
 public:
  // The constructor is private, so every test object is made here and held by a counted handle
  // from the start.
  static ZYMVar<TestObject> Make(std::string name) {
    return ZYMVar<TestObject>::Adopt(new TestObject(std::move(name)));
  }
  // Builds a new list on each call, which the caller must delete. A tree therefore learns of a
  // change in children only when it asks again, on creation or update.
  ZYMListValZYMBaseUnknown_var* GetChildList() override {
    auto* list = new ZYMListValZYMBaseUnknown_var();
    for (const ZYMBaseUnknown_var& child : children) list->Append(child);
    return list;
  }
  // Gives the name as it is now, so a renamed object shows its new text after an update.
  ZYMListValZYMUnicodeString* GetIdentificatorList() override {
    return new ZYMListValZYMUnicodeString{ZYMUnicodeString(name)};
  }
  ZYMBaseUnknown* Base() const { return Identity(); }
  // Takes a counted reference, so a child made as a temporary lives on in its parent, and a cycle
  // of children keeps itself alive until a test breaks it. Repeats are not filtered out: adding a
  // child twice lists it twice.
  void Add(const ZYMVar<TestObject>& child) { children.emplace_back(child->Base()); }

  std::string name;
  std::vector<ZYMBaseUnknown_var> children;

 private:
  explicit TestObject(std::string objectName)
      : ZYMImplementation(ZYMImplementationMeta("NavigationTreeTestObject")), name(std::move(objectName)) {}
};

// Holds four objects and their links but no tree. A tree reads the children when it is created, so
// a test changes the objects before CreateNavigController or asks for an update afterwards.
class NavigationTree : public ::testing::Test {
 protected:
  // Part1 > (Body.1 > Pad.1), Sketch.1
  NavigationTree() {
    part->Add(body);
    part->Add(sketch);
    body->Add(pad);
  }
  // The controller list outlives a test unless it is cleared, and one test below expects to find
  // none at its start.
  ~NavigationTree() override { ClearNavigControllers(); }

  // The single tree node of controller that shows object.
  static ZYMBaseUnknown_var NodeOf(ZYMNavigController* controller, const ZYMVar<TestObject>& object) {
    // EXPECT_EQ rather than ASSERT_EQ, since a function that returns a value cannot use the
    // latter. With no node the result is a null handle; with several it is the first, and the test
    // is marked failed in both cases.
    ZYMListValZYMBaseUnknown_var nodes = FindTreeNodes(controller, object->Base());
    EXPECT_EQ(nodes.Size(), 1);
    return nodes.Size() > 0 ? nodes[1] : ZYMBaseUnknown_var();
  }

  ZYMVar<TestObject> part = TestObject::Make("Part1");
  ZYMVar<TestObject> body = TestObject::Make("Body.1");
  ZYMVar<TestObject> pad = TestObject::Make("Pad.1");
  ZYMVar<TestObject> sketch = TestObject::Make("Sketch.1");
};

TEST_F(NavigationTree, ShowsTheRootExpandedAndEveryOtherNodeCollapsed) {
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  // Each level indents by four, and the marker takes four more. Sketch.1 has no children and so no
  // marker, which leaves its name at 4 + 4 = 8 spaces, in line with Body.1.
  EXPECT_EQ(RenderNavigTree(tree),
            "[-] Part1\n"
            "    [+] Body.1\n"
            "        Sketch.1\n");
}

TEST_F(NavigationTree, RendersExpansionAndSelection) {
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  const ZYMIGraphNode_var bodyNode(NodeOf(tree, body));
  // The root is expanded from the start, so opening the body alone is enough to bring Pad.1 into
  // the text.
  bodyNode->SetExpansionState(1);
  const ZYMINavigModify_var padNode(NodeOf(tree, pad));
  padNode->RequestSelection(1);
  EXPECT_EQ(RenderNavigTree(tree),
            "[-] Part1\n"
            "    [-] Body.1\n"
            "            Pad.1 *selected*\n"
            "        Sketch.1\n");

  padNode->RequestSelection(0);
  bodyNode->SetExpansionState(0);
  // Pad.1 is gone from the text because its parent is collapsed, not because its node was removed.
  EXPECT_EQ(RenderNavigTree(tree),
            "[-] Part1\n"
            "    [+] Body.1\n"
            "        Sketch.1\n");
  EXPECT_EQ(RenderNavigTree(nullptr), "");
}

TEST_F(NavigationTree, AnObjectAlreadyShownAboveIsNotShownAgainBelow) {
  pad->Add(part);  // a cycle: Part1 > Body.1 > Pad.1 > Part1
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  ZYMIGraphNode_var(NodeOf(tree, body))->SetExpansionState(1);
  // Pad.1 lists Part1 as a child but has no marker: Part1 is already above it on this branch, so
  // no node is made and the build comes to an end.
  EXPECT_EQ(RenderNavigTree(tree),
            "[-] Part1\n"
            "    [-] Body.1\n"
            "            Pad.1\n"
            "        Sketch.1\n");
  pad->children.clear();  // breaks the cycle of references the test made
}

TEST_F(NavigationTree, AnObjectWithTwoParentsHasANodeUnderEach) {
  // Neither parent lies above the other, so the rule against repeating an object on its own branch
  // does not apply, and both nodes are made.
  sketch->Add(pad);
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  EXPECT_EQ(FindTreeNodes(tree, pad->Base()).Size(), 2);
  const std::unique_ptr<ZYMListValZYMBaseUnknown_var> elements(
      tree->GetAssociatedElements(ZYMBaseUnknown_var(pad->Base())));
  ASSERT_NE(elements, nullptr);
  // The controller gives the same nodes in the same order as the tree search, as nothing was added
  // by hand.
  EXPECT_TRUE(*elements == FindTreeNodes(tree, pad->Base()));
}

TEST_F(NavigationTree, ExpansionRequestBringsTheChildrenIntoViewThroughEveryNodeAbove) {
  // Hole.1 and Edge.1 give the body and the pad something to show, so that the markers of both can
  // be checked.
  body->Add(TestObject::Make("Hole.1"));
  pad->Add(TestObject::Make("Edge.1"));
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  // The root starts expanded, so it is closed first; otherwise the request could not be seen to
  // open it again.
  ZYMIGraphNode_var(NodeOf(tree, part))->SetExpansionState(0);
  const ZYMINavigNodeCtrl_var padNode(NodeOf(tree, pad));

  // One request on the lowest of three nodes opens all three: Pad.1 itself, then Body.1 and Part1
  // above it. Hole.1 and Sketch.1 come into view as siblings.
  padNode->RequestExpansion(1);
  EXPECT_EQ(RenderNavigTree(tree),
            "[-] Part1\n"
            "    [-] Body.1\n"
            "        [-] Pad.1\n"
            "                Edge.1\n"
            "            Hole.1\n"
            "        Sketch.1\n");

  padNode->RequestExpansion(0);  // collapses the node alone
  EXPECT_FALSE(InspectNavigElement(padNode).expanded);
  EXPECT_TRUE(InspectNavigElement(NodeOf(tree, body)).expanded);
}

TEST_F(NavigationTree, ElementsRecordEveryRequestInOrder) {
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  const ZYMBaseUnknown_var node = NodeOf(tree, body);
  // Reading the state counts as a request too and is recorded like the others. The search that
  // found the node is not.
  ZYMIGraphNode_var(node)->GetExpansionState();
  ZYMIGraphNode_var(node)->SetExpansionState(1);
  ZYMINavigNodeCtrl_var(node)->RequestExpansion(1);
  ZYMINavigModify_var(node)->RequestSelection(-2);
  ZYMINavigElement_var(node)->UpdateElement();
  // The calls went through four interfaces of one node, yet they form a single record, with the
  // arguments as they were passed.
  EXPECT_THAT(ElementRequests(node), ElementsAre("GetExpansionState", "SetExpansionState(1)", "RequestExpansion(1)",
                                                 "RequestSelection(-2)", "UpdateElement"));
  EXPECT_TRUE(InspectNavigElement(node).selected);  // every mode but 0 selects

  ClearRecordedRequests(node);
  EXPECT_TRUE(ElementRequests(node).empty());
  EXPECT_TRUE(ElementRequests(part->Base()).empty());  // not an element
}

TEST_F(NavigationTree, UpdateFollowsTheChildrenAndKeepsTheNodesOfThoseStillThere) {
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  // This handle and sketchNode are taken before the update, to tell a kept node from one made anew
  // for the same object.
  const ZYMBaseUnknown_var bodyNode = NodeOf(tree, body);
  ZYMIGraphNode_var(bodyNode)->SetExpansionState(1);
  ZYMINavigModify_var(NodeOf(tree, pad))->RequestSelection(1);
  const ZYMBaseUnknown_var sketchNode = NodeOf(tree, sketch);

  // One assignment covers three cases: Pocket.1 is new, Body.1 moves from first to second place,
  // and Sketch.1 is dropped.
  part->children = {ZYMBaseUnknown_var(TestObject::Make("Pocket.1")->Base()), ZYMBaseUnknown_var(body->Base())};
  body->name = "Body.2";
  pad->Add(TestObject::Make("Edge.1"));
  // Only the root is asked, but the update goes down the whole tree: the body's new name and the
  // child added under the pad both appear.
  ZYMINavigElement_var(NodeOf(tree, part))->UpdateElement();

  // Body.2 is still open and Pad.1 still selected, because the state belongs to the kept nodes.
  // Pad.1 now has a child and gets [+], since gaining children does not expand a node.
  EXPECT_EQ(RenderNavigTree(tree),
            "[-] Part1\n"
            "        Pocket.1\n"
            "    [-] Body.2\n"
            "        [+] Pad.1 *selected*\n");
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(NodeOf(tree, body), bodyNode));
  EXPECT_TRUE(FindTreeNodes(tree, sketch->Base()).Size() == 0);
  // The dropped node lives on in the handle the test holds, outside the tree.
  EXPECT_EQ(ZYMINavigNodeCtrl_var(sketchNode)->RequestExpansion(1), S_OK);
  EXPECT_EQ(InspectNavigElement(sketchNode).text, "Sketch.1");
}

TEST_F(NavigationTree, ControllerListIsAbsentUntilARegistrationAndKeepsItsEntriesInOrder) {
  // Holds only because every fixture clears the list when it ends. An absent list is a null
  // pointer, not an empty list.
  EXPECT_EQ(ZYMNavigController::GetControllerList(), nullptr);
  const ZYMVar<ZYMNavigController> first = CreateNavigController(part->Base());
  const ZYMVar<ZYMNavigController> second = CreateNavigController(body->Base());
  RegisterNavigController(first);
  // A null entry takes a place like any other, so whoever walks the list must expect one.
  AddNullControllerEntry();
  RegisterNavigController(second);

  const ZYMListPtrZYMBaseUnknown* list = ZYMNavigController::GetControllerList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Size(), 3);
  EXPECT_EQ(ZYMRawCollPV(*list, 1), static_cast<ZYMBaseUnknown*>(first.get()));
  EXPECT_EQ(ZYMRawCollPV(*list, 2), nullptr);
  EXPECT_EQ(ZYMRawCollPV(*list, 3), static_cast<ZYMBaseUnknown*>(second.get()));

  // Takes out the entry of this controller alone; the null entry, which no such call names, stays
  // behind.
  UnregisterNavigController(first);
  UnregisterNavigController(second);
  ASSERT_EQ(ZYMNavigController::GetControllerList(), list);  // the list stays, with its null entry
  EXPECT_EQ(list->Size(), 1);

  // Drops the remaining null entry as well and brings back the state without a list.
  ClearNavigControllers();
  EXPECT_EQ(ZYMNavigController::GetControllerList(), nullptr);
}

TEST_F(NavigationTree, TheControllerListKeepsItsControllersAliveUntilUnregistered) {
  const qor::test::ReferenceAudit audit;
  {
    const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
    const ScopedNavigRegistration shown(tree);
    // A plain pointer on purpose: it adds no reference, so after the inner block only the list
    // holds the second controller.
    const ZYMNavigController* listed = nullptr;
    {
      const ZYMVar<ZYMNavigController> other = CreateNavigController(sketch->Base());
      RegisterNavigController(other);
      listed = other.get();
    }
    const ZYMListPtrZYMBaseUnknown* list = ZYMNavigController::GetControllerList();
    ASSERT_EQ(list->Size(), 2);
    EXPECT_EQ(ZYMRawCollPV(*list, 2), static_cast<const ZYMBaseUnknown*>(listed));
    // Rendering needs a living controller, so this shows more than the address comparison above.
    // The root is a leaf here, hence four spaces and no [-].
    EXPECT_EQ(RenderNavigTree(static_cast<ZYMNavigController*>((*list)[2])), "    Sketch.1\n");
    // Ends the list's hold on both controllers while the scoped registration still exists. That
    // registration then ends with its tree already off the list, and the counts must balance all
    // the same.
    ClearNavigControllers();
  }
  EXPECT_TRUE(audit.Balanced());  // trees, containers and nodes are all gone
}

TEST_F(NavigationTree, AssociatedElementsAreTheTreeNodesThenTheAddedElements) {
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  // A loose element that shows the pad but stands in no tree, so only the next call ties it to the
  // controller.
  const ZYMBaseUnknown_var extra = CreateNavigElement(pad->Base(), NavigElementShape{});
  ASSERT_EQ(AddAssociatedElement(tree, pad->Base(), extra), S_OK);
  // A null element is accepted and kept as an entry of its own, whereas a null object or a null
  // controller is refused.
  ASSERT_EQ(AddAssociatedElement(tree, pad->Base(), nullptr), S_OK);
  EXPECT_EQ(AddAssociatedElement(tree, nullptr, extra), E_INVALIDARG);
  EXPECT_EQ(AddAssociatedElement(nullptr, pad->Base(), extra), E_INVALIDARG);

  const std::unique_ptr<ZYMListValZYMBaseUnknown_var> elements(
      tree->GetAssociatedElements(ZYMBaseUnknown_var(pad->Base())));
  ASSERT_NE(elements, nullptr);
  // One tree node, the loose element and the null entry, in that order: the tree's own nodes come
  // first, then the additions as they were made.
  ASSERT_EQ(elements->Size(), 3);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to((*elements)[1], NodeOf(tree, pad)));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to((*elements)[2], extra));
  EXPECT_TRUE(!(*elements)[3]);

  const ZYMVar<TestObject> stranger = TestObject::Make("Elsewhere");
  // An object unknown to the tree gives no list at all rather than an empty one, so callers must
  // test the pointer before they use it.
  EXPECT_EQ(tree->GetAssociatedElements(ZYMBaseUnknown_var(stranger->Base())), nullptr);
  EXPECT_EQ(tree->GetAssociatedElements(ZYMBaseUnknown_var()), nullptr);
}

TEST_F(NavigationTree, ContainerReferenceListStartsWithTheRoot) {
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  ASSERT_EQ(AddNavigReference(tree, sketch->Base()), S_OK);
  // Null is stored as a reference too, like a null associated element; only the missing controller
  // is an error.
  ASSERT_EQ(AddNavigReference(tree, nullptr), S_OK);
  EXPECT_EQ(AddNavigReference(nullptr, sketch->Base()), E_INVALIDARG);

  ZYMINavigContainer* container = tree->GetContainer();
  ASSERT_NE(container, nullptr);
  // Neither the container nor this list is released here, unlike the lists from
  // GetAssociatedElements, which the caller deletes.
  const ZYMListValZYMBaseUnknown_var* references = container->GetReferenceList();
  ASSERT_NE(references, nullptr);
  // The root was never added by the test: it is there from creation and takes place 1, so the two
  // additions are 2 and 3.
  ASSERT_EQ(references->Size(), 3);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to((*references)[1], part->Base()));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to((*references)[2], sketch->Base()));
  EXPECT_TRUE(!(*references)[3]);
  EXPECT_TRUE(!CreateNavigController(nullptr));
}

// One row of the table below: a shape to build and what the element must then answer.
struct ShapeCase {
  const char* name;
  NavigElementShape shape;
  // The first four say whether the cast to that interface succeeds, the last whether the object
  // belongs to the tree node class. The rows fill them by position, so their order matters.
  bool modify, graphNode, nodeCtrl, element, treeNodeClass;
};

TEST_F(NavigationTree, LooseElementsOfferWhatTheirShapeSays) {
  // Every field is named: the compiler warns about designated initializers that leave one out.
  const ShapeCase cases[] = {
      {"plain element", {}, true, true, true, true, false},
      {"tree node class",
       {.treeNodeClass = true, .selectable = true, .expandable = true, .hasNodeController = true, .updatable = true},
       true,
       true,
       true,
       true,
       true},
      {"selection only",
       {.treeNodeClass = false,
        .selectable = true,
        .expandable = false,
        .hasNodeController = false,
        .updatable = false},
       true,
       false,
       false,
       false,
       false},
      {"no node controller",
       {.treeNodeClass = true, .selectable = true, .expandable = true, .hasNodeController = false, .updatable = true},
       true,
       true,
       false,
       true,
       true},
      {"not selectable",
       {.treeNodeClass = true, .selectable = false, .expandable = true, .hasNodeController = true, .updatable = true},
       false,
       true,
       true,
       true,
       true},
  };
  for (const ShapeCase& c : cases) {
    // Adds the row's name to a failure message, as all rows share the same checks.
    SCOPED_TRACE(c.name);
    // Each part of the shape decides one answer. The row without a node controller is still
    // expandable, so its cast to ZYMIGraphNode succeeds while the one to ZYMINavigNodeCtrl gives
    // null. A default shape offers all four interfaces but is not of the tree node class.
    const ZYMBaseUnknown_var element = CreateNavigElement(pad->Base(), c.shape);
    EXPECT_EQ(!!ZYMINavigModify_var(element), c.modify);
    EXPECT_EQ(!!ZYMIGraphNode_var(element), c.graphNode);
    EXPECT_EQ(!!ZYMINavigNodeCtrl_var(element), c.nodeCtrl);
    EXPECT_EQ(!!ZYMINavigElement_var(element), c.element);
    // The class is asked of the implementation object and does not follow from the interfaces: the
    // plain element has all four and still answers no.
    EXPECT_EQ(element->GetImpl(0)->IsAKindOf("QORUiGRNode_node") != 0, c.treeNodeClass);
    // The text comes from the object shown, whatever the shape offers.
    EXPECT_EQ(InspectNavigElement(element).text, "Pad.1");
  }
}

TEST_F(NavigationTree, TreeNodesAreOfAClassDerivedFromTheTreeNodeClass) {
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  const ZYMBaseUnknown_var node = NodeOf(tree, pad);
  // The exact class has a name of its own, so code that looks for the tree node class must ask
  // IsAKindOf instead of comparing names.
  EXPECT_STREQ(node->IsA(), "ZYMEmbeddedTreeNode");
  EXPECT_TRUE(node->GetImpl(0)->IsAKindOf("QORUiGRNode_node"));
  EXPECT_TRUE(!!ZYMINavigModify_var(node) && !!ZYMIGraphNode_var(node) && !!ZYMINavigNodeCtrl_var(node) &&
              !!ZYMINavigElement_var(node));
}

}  // namespace

// Many children (more than a node searches in turn), one of them listed twice: an update that
// reverses the list and drops every third child keeps the node of each child still there, with
// its state, in the new order; the repeated child keeps both its nodes, first for first.
TEST_F(NavigationTree, UpdateOfManyChildrenKeepsEachSurvivorsNodeInTheNewOrder) {
  // Holds the objects apart from the part's child list, so the dropped ones can still be looked up
  // after the update.
  std::vector<ZYMVar<TestObject>> many;
  part->children.clear();
  for (int i = 0; i < 40; ++i) {
    many.push_back(TestObject::Make("Child." + std::to_string(i)));
    part->Add(many.back());
  }
  part->Add(many[4]);  // listed twice
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(part->Base());
  std::vector<ZYMBaseUnknown_var> nodesBefore;
  for (int i = 0; i < 40; ++i) {
    ZYMListValZYMBaseUnknown_var nodes = FindTreeNodes(tree, many[static_cast<std::size_t>(i)]->Base());
    ASSERT_EQ(nodes.Size(), i == 4 ? 2 : 1);
    // Marks the first node of each child. A node made anew would come back unselected, so the mark
    // shows that state was carried over.
    ZYMINavigModify_var(nodes[1])->RequestSelection(1);
    nodesBefore.push_back(nodes[1]);
  }
  // The second node of Child.4 stays unselected and is told by identity alone.
  const ZYMBaseUnknown_var secondOfFour = FindTreeNodes(tree, many[4]->Base())[2];

  part->children.clear();
  for (int i = 39; i >= 0; --i) {
    // Drops 2, 5, 8 and so on up to 38, 13 of the 40, and leaves 27. Child.4 stays, since 4 % 3 is
    // 1.
    if (i % 3 != 2) part->Add(many[static_cast<std::size_t>(i)]);
  }
  // Lists Child.4 a second time at the end, as before, so its two places can be matched in order
  // with its two old nodes.
  part->Add(many[4]);
  ZYMINavigElement_var(NodeOf(tree, part))->UpdateElement();

  const std::string text = RenderNavigTree(tree);
  for (int i = 39; i >= 0; --i) {
    ZYMListValZYMBaseUnknown_var nodes = FindTreeNodes(tree, many[static_cast<std::size_t>(i)]->Base());
    if (i % 3 == 2) {
      EXPECT_EQ(nodes.Size(), 0) << i;
      continue;
    }
    ASSERT_EQ(nodes.Size(), i == 4 ? 2 : 1) << i;
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(nodes[1], nodesBefore[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(InspectNavigElement(nodes[1]).selected) << i;
    if (i == 4) {
      // Had the two nodes changed places, the sizes would still be right; only identity tells
      // first from second.
      EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(nodes[2], secondOfFour));
    }
  }
  // Child.38 was dropped, so 37 follows 39. The space after the number belongs to the selection
  // mark and keeps "Child.1 " from matching Child.10 to Child.19.
  EXPECT_LT(text.find("Child.39 "), text.find("Child.37 "));  // the new order
  EXPECT_LT(text.find("Child.1 "), text.find("Child.0 "));
}
