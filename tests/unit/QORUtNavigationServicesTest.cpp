// QORUtNavigationServices over the embedded navigation-tree framework: which elements each lookup
// finds, what each action asks of which element, and that every service leaves every reference
// count as it found it. Scripted controllers and elements of the test's own stand for the parts
// of a framework that the embedded one does not produce by itself (containers without a list,
// elements without an implementation, a controller list changed during a walk).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "NavigationPart.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedNavigation.h"
#include "QORUtNavigationServices.h"
#include "TestSupport.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMNavigationInterfaces.h"

using namespace qor::embedded;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// An object shown in trees, with switches for each way its navigation interfaces can fall short.
class TestObject final : public ZYMImplementation<ZYMConditional<ZYMINavigateObject>, ZYMConditional<ZYMIRedrawEvent>> {
 public:
  // The handle adopts the reference the new object is born with, so no further one is added that
  // nobody would release.
  static ZYMVar<TestObject> Make(std::string name) {
    return ZYMVar<TestObject>::Adopt(new TestObject(std::move(name)));
  }
  // Returns a newly allocated list at each call and keeps no pointer to it, so the caller has to
  // free it. The switch gives null instead of an empty list, which is a separate case for the
  // services.
  ZYMListValZYMBaseUnknown_var* GetChildList() override {
    if (nullChildList) return nullptr;
    auto* list = new ZYMListValZYMBaseUnknown_var();
    for (const ZYMBaseUnknown_var& child : children) list->Append(child);
    return list;
  }
  // Like the child list, this is a new list that passes to the caller. It holds the object's name
  // first and then a fixed type name, so Part1 answers "Part1", "TestObject".
  ZYMListValZYMUnicodeString* GetIdentificatorList() override {
    if (nullIdentificators) return nullptr;
    return new ZYMListValZYMUnicodeString{ZYMUnicodeString(name), "TestObject"};
  }
  HRESULT RedrawNode() override { return Record("RedrawNode"); }
  HRESULT RedrawParent() override { return Record("RedrawParent"); }
  HRESULT RedrawNodeVisu() override { return Record("RedrawNodeVisu"); }
  HRESULT RedrawChildren() override { return Record("RedrawChildren"); }
  HRESULT RedrawChildrenVisu() override { return Record("RedrawChildrenVisu"); }

  // A borrowed pointer without a reference of its own; Handle() is the form that keeps the object
  // alive.
  ZYMBaseUnknown* Base() const { return Identity(); }
  ZYMBaseUnknown_var Handle() const { return ZYMBaseUnknown_var(Base()); }
  // The parent holds a reference on the child, so adding objects to each other in a circle would
  // keep them all alive and upset the reference audits.
  void Add(const ZYMVar<TestObject>& child) { children.emplace_back(child->Base()); }

  std::string name;
  std::vector<ZYMBaseUnknown_var> children;
  // This switch and the next decide which interfaces OffersInterface grants. They can be changed
  // after creation, so a test can take an interface away from an object it has already made.
  bool navigable = true;
  bool redrawable = true;
  bool nullChildList = false;
  bool nullIdentificators = false;
  // The redraw requests in the order they arrived, which lets a test check the sequence as well as
  // the set.
  std::vector<std::string> redraws;

 private:
  explicit TestObject(std::string objectName)
      : ZYMImplementation(ZYMImplementationMeta("NavigationServicesTestObject")), name(std::move(objectName)) {}
  // Two interfaces are conditional, so whatever is not the navigation interface is taken to be the
  // redraw interface. A third conditional interface would need a branch of its own here.
  bool OffersInterface(const IID& iid) const override { return iid == IID_ZYMINavigateObject ? navigable : redrawable; }
  HRESULT Record(const char* request) {
    redraws.emplace_back(request);
    return S_OK;
  }
};

// A selectable element that has no implementation object, or that raises a platform error.
class OddElement final : public ZYMImplementation<ZYMINavigModify> {
 public:
  // The element is adopted through its identity pointer, so the caller gets a plain base handle
  // and the services have to cast it to the selection interface themselves.
  static ZYMBaseUnknown_var Make(bool throwsOnSelection = false) {
    auto* element = new OddElement(throwsOnSelection);
    return ZYMVar<ZYMBaseUnknown>::Adopt(element->Identity());
  }
  HRESULT RequestSelection(int) override {
    if (throws_) ZYMThrowError("NavigationTestError", "selection refused");
    return S_OK;
  }
  // Hides the implementation object from whoever asks for it. The element can still be selected,
  // but it cannot be recognised as belonging to a tree node class.
  ZYMBaseUnknown* GetImpl(int) const override { return nullptr; }

 private:
  explicit OddElement(bool throws)
      : ZYMImplementation(ZYMImplementationMeta("NavigationServicesOddElement")), throws_(throws) {}
  bool throws_;
};

class ScriptedContainer final : public ZYMImplementation<ZYMINavigContainer> {
 public:
  ScriptedContainer() : ZYMImplementation(ZYMImplementationMeta("NavigationServicesContainer")) {}
  // The hook runs before the answer, so a test can change the controller list while a service is
  // in the middle of reading references. The pointer returned is to the container's own member and
  // must not be freed, unlike the lists of TestObject and ScriptedController.
  ZYMListValZYMBaseUnknown_var* GetReferenceList() override {
    if (onRead) onRead();
    return nullList ? nullptr : &references;
  }
  bool nullList = false;
  std::function<void()> onRead;
  ZYMListValZYMBaseUnknown_var references;
};

// A controller that answers what the test scripts and counts how often it was asked.
class ScriptedController final : public ZYMImplementation<ZYMNavigController> {
 public:
  ScriptedController() : ZYMImplementation(ZYMImplementationMeta("NavigationServicesController")) {}
  // Answers the same elements whatever object is asked about. The call is counted first, so a null
  // answer counts too, and the hook runs before the list is copied. The copy is a new list for the
  // caller to free, holding references of its own.
  ZYMListValZYMBaseUnknown_var* GetAssociatedElements(const ZYMBaseUnknown_var&) override {
    ++asked;
    if (onAsk) onAsk();
    return answersNull ? nullptr : new ZYMListValZYMBaseUnknown_var(elements);
  }
  // A borrowed pointer with no added reference; it is null as long as a test has not set a
  // container.
  ZYMINavigContainer* GetContainer() override { return container.get(); }

  int asked = 0;
  bool answersNull = false;
  std::function<void()> onAsk;
  ZYMListValZYMBaseUnknown_var elements;
  ZYMVar<ScriptedContainer> container;
};

// Every service, called on one object (with output lists of its own).
using Service = std::function<void(const ZYMBaseUnknown_var&)>;
// Pairs each service with its name for the failure trace. The wrappers drop the result codes,
// since the tests that loop over this table look at reference counts alone.
const std::vector<std::pair<const char*, Service>>& EveryService() {
  using S = QORUtNavigationServices;
  static const std::vector<std::pair<const char*, Service>> services = {
      {"GetAllReference",
       [](const ZYMBaseUnknown_var&) {
         // The output list lives inside the lambda so that the references it collects are released
         // before the call returns; a list outside would make a balanced service look unbalanced.
         ZYMListValZYMBaseUnknown_var out;
         S::GetAllReference(out);
       }},
      {"GetAllTreeNodesForObject",
       [](const ZYMBaseUnknown_var& o) {
         ZYMListValZYMBaseUnknown_var out;
         S::GetAllTreeNodesForObject(o, out);
       }},
      {"GetChildren",
       [](const ZYMBaseUnknown_var& o) {
         ZYMListValZYMBaseUnknown_var out;
         S::GetChildren(o, out);
       }},
      {"GetIdentificators",
       [](const ZYMBaseUnknown_var& o) {
         ZYMListValZYMUnicodeString out;
         S::GetIdentificators(o, out);
       }},
      {"Expand", [](const ZYMBaseUnknown_var& o) { S::Expand(o); }},
      {"Collapse", [](const ZYMBaseUnknown_var& o) { S::Collapse(o); }},
      {"Select", [](const ZYMBaseUnknown_var& o) { S::Select(o, 1); }},
      {"Redraw", [](const ZYMBaseUnknown_var& o) { S::Redraw(o); }},
      {"RedrawParent", [](const ZYMBaseUnknown_var& o) { S::RedrawParent(o); }},
      {"RedrawNodeVisu", [](const ZYMBaseUnknown_var& o) { S::RedrawNodeVisu(o); }},
      {"RedrawChildren", [](const ZYMBaseUnknown_var& o) { S::RedrawChildren(o); }},
      {"RedrawChildrenVisu", [](const ZYMBaseUnknown_var& o) { S::RedrawChildrenVisu(o); }},
      {"RedrawNodeAndChildrenVisu", [](const ZYMBaseUnknown_var& o) { S::RedrawNodeAndChildrenVisu(o); }},
      {"UpdateAllTreeNodesForObject", [](const ZYMBaseUnknown_var& o) { S::UpdateAllTreeNodesForObject(o); }},
  };
  return services;
}

// The default shape is not of a tree node class, yet it takes expansion and selection requests.
// That makes it the element which the walk actions reach and the tree node lookup leaves out.
NavigElementShape PlainElementShape() { return NavigElementShape{}; }
// Builds an element of a tree node class with three separate switches, so that a test can take
// away selection, the node controller or updating without touching the other two.
NavigElementShape TreeNodeShape(bool selectable, bool hasNodeController, bool updatable) {
  NavigElementShape shape;
  shape.treeNodeClass = true;
  shape.selectable = selectable;
  shape.hasNodeController = hasNodeController;
  shape.updatable = updatable;
  return shape;
}

class NavigationServices : public ::testing::Test {
 protected:
  // Two trees show Pad.1: Part1 > Body.1 > Pad.1, and Body.1 > Pad.1.
  NavigationServices() {
    part->Add(body);
    body->Add(pad);
  }
  // The controller list is kept by the framework and not by the fixture, so it has to be cleared
  // for the next test. This body runs before the members are destroyed, so the list is emptied
  // while the shown objects still exist.
  ~NavigationServices() override { ClearNavigControllers(); }

  // Registration appends to the framework's list, so the order of the Show and Scripted calls in a
  // test is the controller order its expectations rely on.
  ZYMVar<ZYMNavigController> Show(const ZYMVar<TestObject>& root) {
    ZYMVar<ZYMNavigController> controller = CreateNavigController(root->Base());
    RegisterNavigController(controller);
    return controller;
  }
  // Returns the concrete type, so the test can still set the answers, hooks and container after
  // the controller has been registered.
  static ZYMVar<ScriptedController> Scripted() {
    ZYMVar<ScriptedController> controller = ZYMCreate<ScriptedController>();
    RegisterNavigController(controller.get());
    return controller;
  }
  // Expects a single node for the object in this tree. Elements put in with AddAssociatedElement
  // do not count: the expand test adds one for the body and still finds one node. If none is found
  // the expectation fails and an empty handle comes back, so index 1 is not read from an empty
  // list.
  static ZYMBaseUnknown_var NodeOf(ZYMNavigController* controller, const ZYMVar<TestObject>& object) {
    ZYMListValZYMBaseUnknown_var nodes = FindTreeNodes(controller, object->Base());
    EXPECT_EQ(nodes.Size(), 1);
    return nodes.Size() > 0 ? nodes[1] : ZYMBaseUnknown_var();
  }
  // A list that a service must empty before it fills it.
  ZYMListValZYMBaseUnknown_var Stale() const { return {stranger->Handle()}; }

  ZYMVar<TestObject> part = TestObject::Make("Part1");
  ZYMVar<TestObject> body = TestObject::Make("Body.1");
  ZYMVar<TestObject> pad = TestObject::Make("Pad.1");
  // Belongs to neither tree, which makes it useful as a stale list entry, as an object without
  // nodes and as a child added later.
  ZYMVar<TestObject> stranger = TestObject::Make("Elsewhere");
};

// --- Lookup ------------------------------------------------------------------------------------

TEST_F(NavigationServices, GetAllReferenceListsEveryContainerReferenceOnceInControllerOrder) {
  // The root of the tree is the container's first reference, so this controller gives Part1, then
  // the stranger added next, then a null that must be dropped.
  const auto first = Show(part);
  AddNavigReference(first, stranger->Base());
  AddNavigReference(first, nullptr);
  AddNullControllerEntry();
  Scripted();  // no container
  ZYMVar<ScriptedController> withDuplicate = Scripted();
  withDuplicate->container = ZYMCreate<ScriptedContainer>();
  // Nothing new comes from this container: the empty handle is dropped and the stranger is already
  // listed from the first tree.
  withDuplicate->container->references = {ZYMBaseUnknown_var(), stranger->Handle()};
  ZYMVar<ScriptedController> withNullList = Scripted();
  withNullList->container = ZYMCreate<ScriptedContainer>();
  withNullList->container->nullList = true;
  const auto second = Show(body);
  AddNavigReference(second, part->Base());

  ZYMListValZYMBaseUnknown_var references = Stale();
  EXPECT_EQ(QORUtNavigationServices::GetAllReference(references), S_OK);
  // The tree of the body adds Body.1 and repeats Part1. Without nulls and repeats, the order of
  // first appearance is Part1, Elsewhere, Body.1.
  ASSERT_EQ(references.Size(), 3);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(references[1], part->Base()));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(references[2], stranger->Base()));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(references[3], body->Base()));
}

TEST_F(NavigationServices, WithoutControllersTheLookupsFindNothing) {
  const std::function<void()> setups[] = {
      [] {},                                              // the framework has no controller list
      [] { AddNullControllerEntry(); },                   // a list of a null entry
      [this] { UnregisterNavigController(Show(part)); },  // a list emptied
  };
  for (const auto& setup : setups) {
    // Each setup has to start from no controller list at all, or the null entry of the second one
    // would still be there for the third.
    ClearNavigControllers();
    setup();
    // The lists start with an entry, so a size of 0 below shows that the services emptied them and
    // did not just leave them alone.
    ZYMListValZYMBaseUnknown_var references = Stale();
    ZYMListValZYMBaseUnknown_var nodes = Stale();
    EXPECT_EQ(QORUtNavigationServices::GetAllReference(references), S_OK);
    EXPECT_EQ(QORUtNavigationServices::GetAllTreeNodesForObject(pad->Handle(), nodes), S_OK);
    EXPECT_EQ(references.Size(), 0);
    EXPECT_EQ(nodes.Size(), 0);
  }
}

TEST_F(NavigationServices, TreeNodesComeFromEveryControllerInControllerOrder) {
  const auto first = Show(part);
  AddNullControllerEntry();
  // A controller that answers with a null list adds nothing and must not stop the walk before the
  // second tree.
  Scripted()->answersNull = true;
  const auto second = Show(body);

  ZYMListValZYMBaseUnknown_var nodes = Stale();
  EXPECT_EQ(QORUtNavigationServices::GetAllTreeNodesForObject(pad->Handle(), nodes), S_OK);
  ASSERT_EQ(nodes.Size(), 2);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(nodes[1], NodeOf(first, pad)));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(nodes[2], NodeOf(second, pad)));
  // Each node is held through its selection interface.
  EXPECT_EQ(nodes[1].get(), static_cast<ZYMBaseUnknown*>(ZYMINavigModify_var(nodes[1]).get()));
}

// Here the empty handle is noticed before the output list is cleared, so the old entry survives.
// GetChildren and GetIdentificators behave differently and empty their lists for an empty handle.
TEST_F(NavigationServices, TreeNodesWithAnEmptyObjectHandleLeaveTheListAsItWas) {
  Show(part);
  ZYMListValZYMBaseUnknown_var nodes = Stale();
  EXPECT_EQ(QORUtNavigationServices::GetAllTreeNodesForObject(ZYMBaseUnknown_var(), nodes), S_OK);
  ASSERT_EQ(nodes.Size(), 1);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(nodes[1], stranger->Base()));
}

TEST_F(NavigationServices, OnlySelectableElementsOfATreeNodeClassAreTreeNodes) {
  struct Case {
    const char* name;
    std::function<ZYMBaseUnknown_var(ZYMBaseUnknown*)> make;
    bool isTreeNode;
  };
  const Case cases[] = {
      {"element of a tree node class",
       [](ZYMBaseUnknown* o) { return CreateNavigElement(o, TreeNodeShape(true, true, true)); }, true},
      {"element of another class", [](ZYMBaseUnknown* o) { return CreateNavigElement(o, PlainElementShape()); }, false},
      {"tree node class without selection",
       [](ZYMBaseUnknown* o) { return CreateNavigElement(o, TreeNodeShape(false, true, true)); }, false},
      {"no implementation object", [](ZYMBaseUnknown*) { return OddElement::Make(); }, false},
      {"null entry", [](ZYMBaseUnknown*) { return ZYMBaseUnknown_var(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's tree together with the element added to it, so that each case is
    // judged on one element alone.
    ClearNavigControllers();
    const auto tree = Show(part);
    // The stranger has no node in the tree of the part, so the added element is the one candidate
    // and the size below is 1 or 0 by its merit.
    AddAssociatedElement(tree, stranger->Base(), c.make(stranger->Base()));
    ZYMListValZYMBaseUnknown_var nodes;
    QORUtNavigationServices::GetAllTreeNodesForObject(stranger->Handle(), nodes);
    EXPECT_EQ(nodes.Size(), c.isTreeNode ? 1 : 0);
  }
}

TEST_F(NavigationServices, ChildrenAndIdentificatorsComeFromTheObjectItself) {
  // Registered just to be counted: asked must still be 0 at the end, because children and
  // identificators are read from the object without consulting a controller.
  const ZYMVar<ScriptedController> controller = Scripted();
  ZYMListValZYMBaseUnknown_var children = Stale();
  ZYMListValZYMUnicodeString identificators{"stale"};
  EXPECT_EQ(QORUtNavigationServices::GetChildren(part->Handle(), children), S_OK);
  EXPECT_EQ(QORUtNavigationServices::GetIdentificators(part->Handle(), identificators), S_OK);
  ASSERT_EQ(children.Size(), 1);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(children[1], body->Base()));
  // The inner parentheses are needed because the preprocessor does not treat braces as grouping
  // and would split the macro argument at the comma.
  EXPECT_TRUE(identificators == (ZYMListValZYMUnicodeString{"Part1", "TestObject"}));
  EXPECT_EQ(controller->asked, 0);
}

TEST_F(NavigationServices, ChildrenAndIdentificatorsAreEmptyWhenTheObjectCannotTell) {
  struct Case {
    const char* name;
    std::function<void(TestObject&)> spoil;
    bool emptyHandle;
  };
  const Case cases[] = {
      {"empty handle", [](TestObject&) {}, true},
      {"no navigation interface", [](TestObject& o) { o.navigable = false; }, false},
      {"null lists",
       [](TestObject& o) {
         o.nullChildList = true;
         o.nullIdentificators = true;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ZYMVar<TestObject> object = TestObject::Make("Spoilt");
    // The object does have a child, so an empty result comes from what the case spoiled and not
    // from an object with nothing to tell.
    object->Add(pad);
    c.spoil(*object);
    const ZYMBaseUnknown_var handle = c.emptyHandle ? ZYMBaseUnknown_var() : object->Handle();
    ZYMListValZYMBaseUnknown_var children = Stale();
    ZYMListValZYMUnicodeString identificators{"stale"};
    EXPECT_EQ(QORUtNavigationServices::GetChildren(handle, children), S_OK);
    EXPECT_EQ(QORUtNavigationServices::GetIdentificators(handle, identificators), S_OK);
    EXPECT_EQ(children.Size(), 0);
    EXPECT_EQ(identificators.Size(), 0);
  }
}

// --- Actions on the elements -------------------------------------------------------------------

TEST_F(NavigationServices, ExpandAsksTheStateAndExpandsOnlyWhatIsCollapsed) {
  const auto tree = Show(part);
  // Stands beside the body's ordinary node and differs from it in having no node controller, which
  // shows which step of the expansion depends on one.
  const ZYMBaseUnknown_var withoutNodeController = CreateNavigElement(body->Base(), TreeNodeShape(true, false, true));
  AddAssociatedElement(tree, body->Base(), withoutNodeController);
  const ZYMBaseUnknown_var expandedNode = NodeOf(tree, part);

  // The body's node starts collapsed, so it is asked for its state, set to 1, and its node
  // controller is asked to expand. The root is already expanded, so for the part the service stops
  // after reading the state.
  EXPECT_EQ(QORUtNavigationServices::Expand(body->Handle()), S_OK);
  EXPECT_EQ(QORUtNavigationServices::Expand(part->Handle()), S_OK);

  EXPECT_THAT(ElementRequests(NodeOf(tree, body)),
              ElementsAre("GetExpansionState", "SetExpansionState(1)", "RequestExpansion(1)"));
  EXPECT_THAT(ElementRequests(withoutNodeController), ElementsAre("GetExpansionState", "SetExpansionState(1)"));
  // Without a node controller the state is still written, and just the request to the controller
  // falls away.
  EXPECT_TRUE(InspectNavigElement(withoutNodeController).expanded);
  EXPECT_THAT(ElementRequests(expandedNode), ElementsAre("GetExpansionState"));
  EXPECT_EQ(RenderNavigTree(tree),
            "[-] Part1\n"
            "    [-] Body.1\n"
            "            Pad.1\n");
}

TEST_F(NavigationServices, CollapseWritesTheCollapsedStateWhateverTheStateWas) {
  const auto tree = Show(part);
  EXPECT_EQ(QORUtNavigationServices::Collapse(part->Handle()), S_OK);  // expanded
  EXPECT_EQ(QORUtNavigationServices::Collapse(body->Handle()), S_OK);  // already collapsed
  // No GetExpansionState appears, unlike in Expand: the state is written without being read, also
  // for the body, which was collapsed before.
  EXPECT_THAT(ElementRequests(NodeOf(tree, part)), ElementsAre("SetExpansionState(0)"));
  EXPECT_THAT(ElementRequests(NodeOf(tree, body)), ElementsAre("SetExpansionState(0)"));
  // A collapsed node hides what is below it, so the tree shrinks to one line marked with a plus.
  EXPECT_EQ(RenderNavigTree(tree), "[+] Part1\n");
}

TEST_F(NavigationServices, SelectPassesAnyModeUnchangedToTheElementsOfEveryTree) {
  const auto first = Show(part);
  const auto second = Show(body);
  // Zero, a negative number and both ends of the int range are tried, so a service that clamped or
  // interpreted the mode would show a different number in the recorded request.
  for (const int mode : {1, 0, -7, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(mode);
    // The nodes keep their records between rounds; without clearing, the second mode would find
    // two requests where one is expected.
    ClearRecordedRequests(NodeOf(first, pad));
    ClearRecordedRequests(NodeOf(second, pad));
    EXPECT_EQ(QORUtNavigationServices::Select(pad->Handle(), mode), S_OK);
    const std::string expected = "RequestSelection(" + std::to_string(mode) + ")";
    EXPECT_THAT(ElementRequests(NodeOf(first, pad)), ElementsAre(expected));
    EXPECT_THAT(ElementRequests(NodeOf(second, pad)), ElementsAre(expected));
  }
}

TEST_F(NavigationServices, WalkActionsReachEveryElementWhileUpdateReachesOnlyTreeNodes) {
  const auto tree = Show(part);
  const ZYMBaseUnknown_var plain = CreateNavigElement(pad->Base(), PlainElementShape());
  AddAssociatedElement(tree, pad->Base(), plain);

  // The order of these calls is the order checked below. Expand accounts for the first three
  // requests, Collapse for the fourth and Select for the fifth; the update goes to the tree's own
  // node and not to the plain element.
  QORUtNavigationServices::Expand(pad->Handle());
  QORUtNavigationServices::Collapse(pad->Handle());
  QORUtNavigationServices::Select(pad->Handle(), 3);
  EXPECT_EQ(QORUtNavigationServices::UpdateAllTreeNodesForObject(pad->Handle()), S_OK);

  const auto walked = ElementsAre("GetExpansionState", "SetExpansionState(1)", "RequestExpansion(1)",
                                  "SetExpansionState(0)", "RequestSelection(3)");
  EXPECT_THAT(ElementRequests(plain), walked);
  std::vector<std::string> nodeRequests = ElementRequests(NodeOf(tree, pad));
  // Five walk requests and one update make six. The check is an ASSERT because back() must not be
  // called on an empty vector.
  ASSERT_EQ(nodeRequests.size(), 6u);
  EXPECT_EQ(nodeRequests.back(), "UpdateElement");
}

TEST_F(NavigationServices, AWalkSkipsNullEntriesAndNullElementListsAndIgnoresRefusals) {
  AddNullControllerEntry();
  const ZYMVar<ScriptedController> silent = Scripted();
  silent->answersNull = true;
  const ZYMVar<ScriptedController> odd = Scripted();
  // The null entry comes before the odd element and the tree comes after both, so the walk has to
  // get past each of them before it can select the pad's node.
  odd->elements.Append(ZYMBaseUnknown_var());
  odd->elements.Append(OddElement::Make());
  const auto tree = Show(part);

  EXPECT_BALANCED(EXPECT_EQ(QORUtNavigationServices::Select(pad->Handle(), 1), S_OK));
  EXPECT_EQ(silent->asked, 1);
  EXPECT_EQ(odd->asked, 1);
  // The tree was registered last, so a selected node proves that the null controller, the null
  // list and the null element did not end the walk.
  EXPECT_TRUE(InspectNavigElement(NodeOf(tree, pad)).selected);
}

// An empty handle is a success without any effect for these three actions, while
// UpdateAllTreeNodesForObject answers E_FAIL for it.
TEST_F(NavigationServices, WalkActionsOnAnEmptyHandleAskNoController) {
  const ZYMVar<ScriptedController> controller = Scripted();
  EXPECT_EQ(QORUtNavigationServices::Expand(ZYMBaseUnknown_var()), S_OK);
  EXPECT_EQ(QORUtNavigationServices::Collapse(ZYMBaseUnknown_var()), S_OK);
  EXPECT_EQ(QORUtNavigationServices::Select(ZYMBaseUnknown_var(), 1), S_OK);
  EXPECT_EQ(controller->asked, 0);
}

TEST_F(NavigationServices, AWalkTakesTheControllerCountOnce) {
  const ZYMVar<ScriptedController> first = Scripted();
  // Created without Scripted() because it must not be registered yet; that happens in the hook,
  // while the walk is asking the first controller.
  const ZYMVar<ScriptedController> latecomer = ZYMCreate<ScriptedController>();
  first->onAsk = [&] { RegisterNavigController(latecomer.get()); };
  EXPECT_EQ(QORUtNavigationServices::Select(pad->Handle(), 1), S_OK);
  EXPECT_EQ(first->asked, 1);
  // The list has two controllers by the time the first one has answered, but the walk goes by the
  // count of one it took at the start.
  EXPECT_EQ(latecomer->asked, 0);
}

// A controller that leaves the list while a walk is under way shortens the list: the walk ends at
// its new end instead of reading past it.
TEST_F(NavigationServices, AWalkEndsEarlyWhenControllersLeaveTheListMeanwhile) {
  const ZYMVar<ScriptedController> first = Scripted();
  const ZYMVar<ScriptedController> leaving = Scripted();
  first->onAsk = [&] { UnregisterNavigController(leaving.get()); };
  EXPECT_EQ(QORUtNavigationServices::Select(pad->Handle(), 1), S_OK);
  EXPECT_EQ(leaving->asked, 0);

  // Second half, for the service that reads containers: the controller goes back to the end of the
  // list and is taken out again when the first container is read.
  RegisterNavigController(leaving.get());
  first->container = ZYMCreate<ScriptedContainer>();
  first->container->references.Append(part->Handle());
  first->container->onRead = [&] { UnregisterNavigController(leaving.get()); };
  leaving->container = ZYMCreate<ScriptedContainer>();
  leaving->container->references.Append(body->Handle());
  ZYMListValZYMBaseUnknown_var references;
  EXPECT_EQ(QORUtNavigationServices::GetAllReference(references), S_OK);
  // The part comes from the first container. The body is missing because its controller left
  // before the walk reached it.
  ASSERT_EQ(references.Size(), 1);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(references[1], part->Base()));
}

TEST_F(NavigationServices, APlatformErrorDuringAWalkPassesToTheCallerWithEveryReferenceBack) {
  const auto tree = Show(part);
  // The error is raised from inside RequestSelection, while the service holds the element list it
  // got from the controller.
  AddAssociatedElement(tree, pad->Base(), OddElement::Make(/*throwsOnSelection=*/true));
  // Opened after the setup, so that what it compares is the throwing call alone. A list not freed
  // while the error passes through would keep references on its elements and fail the check.
  const qor::test::ReferenceAudit audit;
  EXPECT_THROW(QORUtNavigationServices::Select(pad->Handle(), 1), ZYMError::ThrowSmartPtr);
  EXPECT_TRUE(audit.Balanced());
}

// --- Redraw requests ---------------------------------------------------------------------------

TEST_F(NavigationServices, EachRedrawServiceMakesItsRequestsInOrder) {
  using Service = HRESULT (*)(const ZYMBaseUnknown_var&);
  struct Case {
    const char* name;
    // A plain function pointer, unlike the wrapper type used for the table of all services, so
    // that the HRESULT can be checked.
    Service service;
    std::vector<std::string> requests;
  };
  const Case cases[] = {
      {"Redraw", &QORUtNavigationServices::Redraw, {"RedrawNode"}},
      {"RedrawParent", &QORUtNavigationServices::RedrawParent, {"RedrawParent"}},
      {"RedrawNodeVisu", &QORUtNavigationServices::RedrawNodeVisu, {"RedrawNodeVisu"}},
      {"RedrawChildren", &QORUtNavigationServices::RedrawChildren, {"RedrawChildren"}},
      {"RedrawChildrenVisu", &QORUtNavigationServices::RedrawChildrenVisu, {"RedrawChildrenVisu"}},
      {"RedrawNodeAndChildrenVisu",
       &QORUtNavigationServices::RedrawNodeAndChildrenVisu,
       {"RedrawNodeVisu", "RedrawChildrenVisu"}},
  };
  const ZYMVar<TestObject> withoutRedraw = TestObject::Make("Mute");
  // Takes away the redraw interface alone; the services are expected to answer S_OK for such an
  // object, just as for an empty handle.
  withoutRedraw->redrawable = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pad is shared by all the cases, so its record is cleared to hold the requests of one
    // service.
    pad->redraws.clear();
    EXPECT_BALANCED({
      EXPECT_EQ(c.service(pad->Handle()), S_OK);
      EXPECT_EQ(c.service(ZYMBaseUnknown_var()), S_OK);
      EXPECT_EQ(c.service(withoutRedraw->Handle()), S_OK);
    });
    // The combined service makes two requests, the node before its children; the others make one.
    // The calls with the empty handle and the mute object must add nothing here.
    EXPECT_EQ(pad->redraws, c.requests);
    EXPECT_THAT(withoutRedraw->redraws, IsEmpty());
  }
}

// --- Update ------------------------------------------------------------------------------------

TEST_F(NavigationServices, UpdateReachesTheTreeNodesOfEveryControllerAndSkipsTheRest) {
  const auto first = Show(part);
  const auto second = Show(body);
  // Selectable and of a tree node class, so the lookup finds it, but it offers no update; it must
  // be passed over without an error.
  const ZYMBaseUnknown_var notUpdatable = CreateNavigElement(pad->Base(), TreeNodeShape(true, true, false));
  AddAssociatedElement(first, pad->Base(), notUpdatable);
  // The child is added after both trees were built, so their nodes do not show it until the
  // update.
  pad->Add(stranger);

  EXPECT_EQ(QORUtNavigationServices::UpdateAllTreeNodesForObject(pad->Handle()), S_OK);
  EXPECT_THAT(ElementRequests(NodeOf(first, pad)), ElementsAre("UpdateElement"));
  EXPECT_THAT(ElementRequests(NodeOf(second, pad)), ElementsAre("UpdateElement"));
  EXPECT_THAT(ElementRequests(notUpdatable), IsEmpty());
  EXPECT_EQ(FindTreeNodes(second, stranger->Base()).Size(), 1);  // the update showed the child
}

TEST_F(NavigationServices, UpdateFailsOnlyForAnEmptyHandle) {
  Show(part);
  // Just the missing object is a failure. An object without nodes and a framework without
  // controllers both give S_OK, as the next lines show.
  EXPECT_EQ(QORUtNavigationServices::UpdateAllTreeNodesForObject(ZYMBaseUnknown_var()), E_FAIL);
  EXPECT_EQ(QORUtNavigationServices::UpdateAllTreeNodesForObject(stranger->Handle()), S_OK);
  ClearNavigControllers();
  EXPECT_EQ(QORUtNavigationServices::UpdateAllTreeNodesForObject(pad->Handle()), S_OK);
}

// --- Reference audit ---------------------------------------------------------------------------

// Every service, on an object shown by two trees among odd controllers and elements, on an
// object shown nowhere, on objects without navigation interfaces or lists, on an empty handle,
// with the controllers and without any.
TEST_F(NavigationServices, EveryServiceLeavesEveryReferenceCountAsItFoundIt) {
  const auto first = Show(part);
  // This and the next lines add each kind of entry that a service has to skip or release: a
  // further reference, a plain element, one without an implementation object, a null element and a
  // null controller.
  AddNavigReference(first, pad->Base());
  AddAssociatedElement(first, pad->Base(), CreateNavigElement(pad->Base(), PlainElementShape()));
  AddAssociatedElement(first, pad->Base(), OddElement::Make());
  AddAssociatedElement(first, pad->Base(), nullptr);
  AddNullControllerEntry();
  const ZYMVar<ScriptedController> scripted = Scripted();
  scripted->elements.Append(OddElement::Make());
  scripted->container = ZYMCreate<ScriptedContainer>();
  scripted->container->references.Append(pad->Handle());
  Show(body);
  const ZYMVar<TestObject> mute = TestObject::Make("Mute");
  mute->navigable = false;
  mute->redrawable = false;
  const ZYMVar<TestObject> withNullLists = TestObject::Make("Blank");
  withNullLists->nullChildList = true;
  withNullLists->nullIdentificators = true;
  // The handles in this array hold their references for the whole test, so the counts around each
  // call differ by what the service itself does.
  const ZYMBaseUnknown_var objects[] = {pad->Handle(), stranger->Handle(), mute->Handle(), withNullLists->Handle(),
                                        ZYMBaseUnknown_var()};

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "controllers" : "no controller");
    // The second round repeats the calls with the list gone, which takes the services through
    // their early exits.
    if (round == 1) ClearNavigControllers();
    for (const auto& [name, service] : EveryService()) {
      SCOPED_TRACE(name);
      // The balance is checked for each pair of service and object separately, so a leak in one
      // call cannot be cancelled by another, and the traces name the service and the round.
      for (const ZYMBaseUnknown_var& object : objects) EXPECT_BALANCED(service(object));
    }
  }
}

// --- Over the features of a part -------------------------------------------------------------

// The part, shown by a tree of the part and a tree of the body.
class NavigationServicesOnAPart : public qor::test::NavigationPart {
 protected:
  // The tree of the part is registered first, so its references and nodes come before those of the
  // body's tree in the expectations below.
  NavigationServicesOnAPart() {
    partTree = CreateNavigController(document.part);
    bodyTree = CreateNavigController(body);
    RegisterNavigController(partTree);
    RegisterNavigController(bodyTree);
  }
  // The trees are unregistered before they go.
  ~NavigationServicesOnAPart() override { ClearNavigControllers(); }

  ZYMVar<ZYMNavigController> partTree;
  ZYMVar<ZYMNavigController> bodyTree;
};

TEST_F(NavigationServicesOnAPart, LookupsFindTheFeaturesTheirNodesAndTheTreesReferences) {
  // One list serves the three lookups in turn. This relies on each of them emptying it first, or
  // the later sizes would include the earlier results.
  ZYMListValZYMBaseUnknown_var found;
  QORUtNavigationServices::GetChildren(ZYMBaseUnknown_var(body), found);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(found[1], pad));

  ZYMListValZYMUnicodeString identificators;
  QORUtNavigationServices::GetIdentificators(ZYMBaseUnknown_var(pad), identificators);
  // A feature answers with its name followed by its type.
  EXPECT_TRUE(identificators == (ZYMListValZYMUnicodeString{"Pad.1", "NavigationPad"}));

  QORUtNavigationServices::GetAllReference(found);
  ASSERT_EQ(found.Size(), 2);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(found[1], document.part));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(found[2], body));

  QORUtNavigationServices::GetAllTreeNodesForObject(ZYMBaseUnknown_var(pad), found);
  ASSERT_EQ(found.Size(), 2);
  // FindTreeNodes asks one tree directly, which gives the expected node without going through the
  // service under test; index 1 is the first entry.
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(found[1], FindTreeNodes(partTree, pad)[1]));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(found[2], FindTreeNodes(bodyTree, pad)[1]));
}

TEST_F(NavigationServicesOnAPart, ActionsShowInEveryTreeThatShowsTheFeature) {
  const ZYMBaseUnknown_var bodyHandle(body);
  // In the tree of the part this opens the collapsed body, without which the pad and the pocket
  // would not be rendered. In the body's own tree the body is the root.
  EXPECT_EQ(QORUtNavigationServices::Expand(bodyHandle), S_OK);
  EXPECT_EQ(QORUtNavigationServices::Select(ZYMBaseUnknown_var(pad), 1), S_OK);
  const ZYMISpecObject_var pocket = Make("NavigationPad", "Pocket.1");
  // The new feature is owned by the body after the trees were built; the update that follows is
  // what brings Pocket.1 into both renderings.
  Own(body, pocket, "Shapes");
  EXPECT_EQ(QORUtNavigationServices::UpdateAllTreeNodesForObject(bodyHandle), S_OK);
  EXPECT_EQ(QORUtNavigationServices::RedrawNodeAndChildrenVisu(bodyHandle), S_OK);

  // The feature set stands between the part and the body in the first tree. Its display name is
  // read from the object, so the expected text does not depend on how the name was made.
  const std::string setName = featureSet->GetDisplayName().Str();
  EXPECT_EQ(RenderNavigTree(partTree),
            "[-] Part1\n"
            "    [-] " +
                setName +
                "\n"
                "        [-] Body.1\n"
                "                Pad.1 *selected*\n"
                "                Pocket.1\n");
  EXPECT_EQ(RenderNavigTree(bodyTree),
            "[-] Body.1\n"
            "        Pad.1 *selected*\n"
            "        Pocket.1\n");
  EXPECT_THAT(RedrawRequests(body), ElementsAre("RedrawNodeVisu", "RedrawChildrenVisu"));
}

TEST_F(NavigationServicesOnAPart, EveryServiceOnAFeatureLeavesEveryReferenceCountAsItFoundIt) {
  for (const auto& [name, service] : EveryService()) {
    SCOPED_TRACE(name);
    // The body has a child and the pad has none, so the child lookup runs both with and without
    // something to list.
    EXPECT_BALANCED(service(ZYMBaseUnknown_var(body)));
    EXPECT_BALANCED(service(ZYMBaseUnknown_var(pad)));
    EXPECT_BALANCED(service(ZYMBaseUnknown_var(document.container)));  // not a feature
  }
}

}  // namespace
