// Component attributes: owned elements, the father relation, clearing with kept elements, and
// removal of whole subtrees.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AttributeKey.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "TestSupport.h"
#include "ZYMModelInterfaces.h"

namespace {

using namespace qor::embedded;

class FeatureModelerComponentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DefineStartup({.type = "CompBody",
                   .attributes = {{"Parts", tk_list, tk_component},
                                  {"Spare", tk_list, tk_component},
                                  {"Core", tk_component},
                                  {"Refs", tk_list, tk_specobject}}});
  }
  FeatureModelerComponentTest() : doc_(CreateDocument()) {}
  ~FeatureModelerComponentTest() override {
    doc_ = {};
    EXPECT_TRUE(audit_.Balanced());
  }

  ZYMISpecObject_var Body() { return CreateFeature(doc_, "CompBody"); }
  static ZYMISpecAttrAccess_var Access(ZYMBaseUnknown* feature) { return ZYMISpecAttrAccess_var(feature); }
  static ZYMBaseUnknown* Id(ZYMBaseUnknown* object) { return object ? object->GetImpl(0) : nullptr; }
  static ZYMBaseUnknown* FatherOf(const ZYMISpecObject_var& feature) {
    ZYMISpecObject_var father = ZYMISpecObject_var::Adopt(feature->GetFather());
    return Id(father);
  }
  static HRESULT Own(ZYMBaseUnknown* owner, const ZYMISpecObject_var& element, const char* name = "Parts") {
    return Access(owner)->SetSpecObject(name, element, 0, false);
  }
  static bool Alive(const ZYMISpecObject_var& feature) { return static_cast<bool>(feature->GetFeatContainer()); }
  static std::vector<ZYMBaseUnknown*> Ids(std::initializer_list<ZYMBaseUnknown*> objects) {
    std::vector<ZYMBaseUnknown*> ids;
    for (ZYMBaseUnknown* object : objects) ids.push_back(Id(object));
    return ids;
  }
  static std::vector<ZYMBaseUnknown*> Children(ZYMBaseUnknown* feature) {
    std::vector<ZYMBaseUnknown*> ids;
    for (const auto& child : GetComponentChildren(feature)) ids.push_back(Id(child));
    return ids;
  }

  qor::test::ReferenceAudit audit_;
  Document doc_;
};

TEST_F(FeatureModelerComponentTest, ElementsKnowTheirFather) {
  ZYMISpecObject_var owner = Body();
  ZYMISpecObject_var a = Body();
  ZYMISpecObject_var b = Body();
  EXPECT_EQ(Own(owner, a), S_OK);
  EXPECT_EQ(Own(owner, b, "Core"), S_OK);
  EXPECT_EQ(FatherOf(a), Id(owner));
  EXPECT_EQ(FatherOf(b), Id(owner));
  EXPECT_EQ(Children(owner), Ids({a, b}));  // attribute order, then element order
  EXPECT_EQ(Access(owner)->RemoveSpecObject("Parts", a), S_OK);
  EXPECT_EQ(FatherOf(a), nullptr);
  EXPECT_TRUE(Alive(a));  // taking one element out does not delete it
  // A father query hands out a reference of its own.
  ZYMISpecObject* father = b->GetFather();
  ZYMISpecObject_var held = ZYMISpecObject_var::Adopt(father);
  EXPECT_EQ(Id(held), Id(owner));
}

TEST_F(FeatureModelerComponentTest, OwnershipNeverFormsACycleOrASecondFather) {
  ZYMISpecObject_var root = Body();
  ZYMISpecObject_var middle = Body();
  ZYMISpecObject_var leaf = Body();
  ZYMISpecObject_var stranger = Body();
  ASSERT_EQ(Own(root, middle), S_OK);
  ASSERT_EQ(Own(middle, leaf), S_OK);
  ZYMISpecAttrKey_var key = qor::test::KeyOf(Access(leaf), "Parts");
  struct Case {
    const char* what;
    HRESULT result;
  } cases[] = {
      {"itself", Own(root, root)},
      {"its father", Own(middle, root)},
      {"an ancestor, single attribute", Own(leaf, root, "Core")},
      {"an ancestor by insertion", Access(leaf)->InsertSpecObject(key, root, 1)},
      {"its father, into another list", Own(leaf, middle, "Spare")},
      {"an element owned elsewhere", Own(stranger, leaf)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, E_INVALIDARG);
  }
  EXPECT_EQ(FatherOf(root), nullptr);
  EXPECT_EQ(FatherOf(leaf), Id(middle));
  EXPECT_EQ(Access(leaf)->GetListSize("Parts"), 0);
  // Plain feature links may point anywhere, ancestors included.
  EXPECT_EQ(Access(leaf)->SetSpecObject("Refs", root, 0, false), S_OK);
  // The same owner may hold an element twice, in one list or in two.
  EXPECT_EQ(Own(middle, leaf), S_OK);
  EXPECT_EQ(Own(middle, leaf, "Spare"), S_OK);
  EXPECT_EQ(Access(middle)->RemoveSpecObject("Parts", leaf), S_OK);
  EXPECT_EQ(FatherOf(leaf), Id(middle));
}

// The ownership test walks up from the new owner and down from the new element in turns; it
// must answer the same through wide lists, single attributes and chains, whichever walk ends first.
TEST_F(FeatureModelerComponentTest, TheCycleTestSeesAncestorsThroughWideAndDeepOwnership) {
  ZYMISpecObject_var root = Body();
  std::vector<ZYMISpecObject_var> wide;
  for (int i = 0; i < 30; ++i) {
    wide.push_back(Body());
    ASSERT_EQ(Own(root, wide.back()), S_OK);
  }
  ZYMISpecObject_var chain = wide.back();
  for (int i = 0; i < 5; ++i) {
    ZYMISpecObject_var next = Body();
    ASSERT_EQ(Own(chain, next, i % 2 == 0 ? "Core" : "Parts"), S_OK);
    chain = next;
  }
  ZYMISpecObject_var fan = Body();  // owns many, owned by nobody yet
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Own(fan, Body()), S_OK);

  EXPECT_EQ(Own(chain, root), E_INVALIDARG);         // the root is far above
  EXPECT_EQ(Own(wide.front(), root), E_INVALIDARG);  // the root is the father
  EXPECT_EQ(Own(chain, fan), S_OK);                  // a wide subtree below a deep owner
  EXPECT_EQ(Own(fan, root, "Spare"), E_INVALIDARG);  // now the root is above the fan
  ZYMISpecObject_var fanChild = ZYMISpecObject_var::Adopt(Access(fan)->GetSpecObject("Parts", 40));
  EXPECT_EQ(Own(fanChild, wide.back(), "Spare"), E_INVALIDARG);  // an ancestor through the chain
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
}

TEST_F(FeatureModelerComponentTest, ClearingRemovesElementsExceptKeptOnes) {
  ZYMISpecObject_var owner = Body();
  ZYMISpecObject_var kept = Body();
  ZYMISpecObject_var dropped = Body();
  ZYMISpecObject_var grandchild = Body();
  ZYMISpecObject_var referrer = Body();
  Own(owner, kept);
  Own(owner, dropped);
  Own(dropped, grandchild);
  Access(referrer)->SetSpecObject("Refs", dropped, 0, false);
  owner->KeepElement(kept);
  owner->KeepElement(referrer);  // not an element: the notice is ignored

  EXPECT_EQ(Access(owner)->RemoveAllListElements("Parts"), S_OK);
  EXPECT_EQ(Access(owner)->GetListSize("Parts"), 0);
  EXPECT_TRUE(Alive(kept));
  EXPECT_EQ(FatherOf(kept), nullptr);
  EXPECT_FALSE(Alive(dropped));
  EXPECT_FALSE(Alive(grandchild));  // removal takes the whole subtree
  EXPECT_EQ(Access(referrer)->GetListSize("Refs"), 0);
  EXPECT_TRUE(Alive(referrer));

  // A notice lasts until the next clearing only.
  Own(owner, kept);
  EXPECT_EQ(Access(owner)->RemoveAllListElements("Parts"), S_OK);
  EXPECT_FALSE(Alive(kept));
}

// A kept notice goes with the ownership it was given for: an element taken out of its list, then
// removed and freed, leaves no notice behind for the next clearing to read. Every way of taking
// one element out is tried; the consistency check sees a stale notice in any build, and the
// clearing would read freed memory under the address sanitizer.
TEST_F(FeatureModelerComponentTest, AKeptElementTakenOutLeavesNoNoticeBehind) {
  struct Case {
    const char* name;
    std::function<HRESULT(ZYMBaseUnknown* owner, const ZYMISpecObject_var& element)> takeOut;
  };
  const Case cases[] = {
      {"RemoveSpecObject",
       [](ZYMBaseUnknown* owner, const ZYMISpecObject_var& element) {
         return Access(owner)->RemoveSpecObject("Parts", element);
       }},
      {"RemoveListElement",
       [](ZYMBaseUnknown* owner, const ZYMISpecObject_var&) { return Access(owner)->RemoveListElement("Parts", 1); }},
      {"SetSpecObject over it",
       [](ZYMBaseUnknown* owner, const ZYMISpecObject_var&) {
         return Access(owner)->SetSpecObject("Parts", ZYMISpecObject_var(), 1, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZYMISpecObject_var owner = Body();
    ZYMISpecObject_var element = Body();
    ZYMISpecObject_var sibling = Body();
    ASSERT_EQ(Own(owner, element), S_OK);
    ASSERT_EQ(Own(owner, sibling), S_OK);
    owner->KeepElement(element);
    ASSERT_EQ(c.takeOut(owner, element), S_OK);
    EXPECT_EQ(FatherOf(element), nullptr);
    EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
    LifeCycleObject_var(element)->remove(0);
    element.Reset();  // the last reference: the element is freed
    EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
    EXPECT_EQ(Access(owner)->RemoveAllListElements("Parts"), S_OK);
    EXPECT_FALSE(Alive(sibling));
    EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  }
}

// Kept elements taken out in any order leave the other notices in force: each remaining kept
// element survives the clearing, the others go.
TEST_F(FeatureModelerComponentTest, NoticesOfTheOtherKeptElementsStayWhenSomeAreTakenOut) {
  ZYMISpecObject_var owner = Body();
  std::vector<ZYMISpecObject_var> elements;
  for (int i = 0; i < 6; ++i) {
    elements.push_back(Body());
    ASSERT_EQ(Own(owner, elements.back()), S_OK);
    owner->KeepElement(elements.back());
  }
  for (int taken : {1, 5, 0}) {
    ASSERT_EQ(Access(owner)->RemoveSpecObject("Parts", elements[static_cast<std::size_t>(taken)]), S_OK);
    EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  }
  ASSERT_EQ(Own(owner, elements[1]), S_OK);  // owned again, without a notice
  EXPECT_EQ(Access(owner)->RemoveAllListElements("Parts"), S_OK);
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Alive(elements[static_cast<std::size_t>(i)]), i != 1) << i;
}

// A value reset takes the elements out without removing them: the shape modeler's list rewrite
// resets the attribute and then writes the same elements back.
TEST_F(FeatureModelerComponentTest, ValueResetTakesElementsOutWithoutRemovingThem) {
  ZYMISpecObject_var owner = Body();
  ZYMISpecObject_var element = Body();
  Own(owner, element);
  auto key = qor::test::KeyOf(Access(owner), "Parts");
  EXPECT_EQ(Access(owner)->Unset(key), S_OK);
  EXPECT_EQ(Access(owner)->GetListSize("Parts"), 0);
  EXPECT_TRUE(Alive(element));
  EXPECT_EQ(FatherOf(element), nullptr);
  Own(owner, element);
  EXPECT_EQ(Access(owner)->GetListSize("Parts"), 1);
}

// How the library rewrites a component list: notices for the elements it keeps, clearing, then
// the new list written element by element.
TEST_F(FeatureModelerComponentTest, RewritingAComponentListKeepsNoticedElements) {
  ZYMISpecObject_var owner = Body();
  ZYMISpecObject_var first = Body();
  ZYMISpecObject_var second = Body();
  ZYMISpecObject_var third = Body();
  Own(owner, first);
  Own(owner, second);
  owner->KeepElement(second);
  Access(owner)->RemoveAllListElements("Parts");
  Own(owner, second);
  Own(owner, third);
  EXPECT_EQ(Children(owner), Ids({second, third}));
  EXPECT_EQ(FatherOf(second), Id(owner));
  EXPECT_FALSE(Alive(first));
}

TEST_F(FeatureModelerComponentTest, ClearingSparesElementsStillOwnedThroughAnotherAttribute) {
  ZYMISpecObject_var owner = Body();
  ZYMISpecObject_var shared = Body();
  Own(owner, shared);
  Own(owner, shared, "Spare");
  ZYMIGSMAttributes_var gsm(owner);
  EXPECT_FALSE(gsm);  // not a shape-modeler type
  Access(owner)->Unset("Parts");
  EXPECT_TRUE(Alive(shared));
  EXPECT_EQ(FatherOf(shared), Id(owner));
}

TEST_F(FeatureModelerComponentTest, RemovingAnOwnerRemovesItsSubtree) {
  ZYMISpecObject_var root = Body();
  ZYMISpecObject_var child = Body();
  ZYMISpecObject_var grandchild = Body();
  ZYMISpecObject_var outsider = Body();
  Own(root, child);
  Own(child, grandchild, "Core");
  Access(outsider)->SetSpecObject("Refs", grandchild, 0, false);
  LifeCycleObject_var(child)->remove(0);
  EXPECT_FALSE(Alive(child));
  EXPECT_FALSE(Alive(grandchild));
  EXPECT_TRUE(Alive(root));
  EXPECT_EQ(Access(root)->GetListSize("Parts"), 0);
  EXPECT_EQ(Access(outsider)->GetListSize("Refs"), 0);
  EXPECT_EQ(FatherOf(grandchild), nullptr);
}

TEST_F(FeatureModelerComponentTest, DescendantsAtAnyDepthOfferingTheInterface) {
  ZYMISpecAttrAccess_var part = Access(doc_.part);
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> sets(part->GetListSpecObject("FeatureSets", 0));
  ASSERT_TRUE(sets && sets->Size() == 1);
  ZYMISpecObject_var featureSet((*sets)[1]);
  ZYMISpecObject_var body = Body();
  ZYMISpecObject_var inner = Body();
  EXPECT_EQ(Own(featureSet, body, "Features"), S_OK);
  EXPECT_EQ(Own(body, inner, "Core"), S_OK);
  ZYMListValZYMISpecObject_var all;
  ZYMIDescendants_var(doc_.part)->GetAllChildren("ZYMISpecObject", all);
  std::vector<ZYMBaseUnknown*> ids;
  for (const auto& item : all) ids.push_back(Id(item));
  EXPECT_EQ(ids, Ids({featureSet, body, inner}));
  ZYMListValZYMISpecObject_var none;
  ZYMIDescendants_var(doc_.part)->GetAllChildren("ZYMIPrtPart", none);
  ZYMIDescendants_var(doc_.part)->GetAllChildren("NoSuchInterface", none);
  EXPECT_EQ(none.Size(), 0);
}

TEST_F(FeatureModelerComponentTest, DocumentWhoseFeaturesOwnEachOtherIsFreedWhole) {
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  ZYMISpecObject_var survivor;
  {
    Document doc = CreateDocument();
    ZYMISpecObject_var a = CreateFeature(doc, "CompBody");
    ZYMISpecObject_var b = CreateFeature(doc, "CompBody");
    ZYMISpecObject_var c = CreateFeature(doc, "CompBody");
    Own(a, b);
    Own(b, c, "Core");
    Access(c)->SetSpecObject("Refs", a, 0, false);
    survivor = c;
  }
  // The one feature still held has lost its father and links; the rest is gone.
  EXPECT_EQ(FatherOf(survivor), nullptr);
  EXPECT_EQ(Access(survivor)->GetListSize("Refs"), 0);
  survivor = nullptr;
  EXPECT_EQ(ZYMGetRuntimeCounts(), before);
}

}  // namespace
