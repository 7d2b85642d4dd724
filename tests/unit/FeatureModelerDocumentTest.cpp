// Documents, the start-up catalog and instantiation of the embedded feature modeler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AttributeKey.h"
#include "FeatureModeler.m/src/Document.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "TestSupport.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace {

using namespace qor::embedded;

// Every test checks, once its own objects are gone, that the runtime's counts are back.
class FeatureModelerDocumentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DefineStartup({.type = "DocMechanical"});
    // Has to come after DocMechanical, since a supertype that is not yet defined is refused.
    DefineStartup(
        {.type = "DocPad", .supertype = "DocMechanical", .attributes = {{"Length", tk_double}}, .shapeModeler = true});
    DefineStartup({.type = "DocHole", .catalog = "DocCatalog"});
  }
  ~FeatureModelerDocumentTest() override { EXPECT_TRUE(audit_.Balanced()); }

 private:
  qor::test::ReferenceAudit audit_;
};

template <class I>
bool Offers(ZYMBaseUnknown* object) {
  return static_cast<bool>(ZYMVar<I>(object));
}

// Asks by name, for interfaces that have no handle type in this test. The result of the query is
// ignored: out starts as null and stays the only sign of success. Adopt takes over the reference
// the query returned, so nothing is left counted.
bool OffersByName(ZYMBaseUnknown* object, const char* interfaceName) {
  void* out = nullptr;
  object->QueryInterface(interfaceName, &out);
  ZYMBaseUnknown_var held = ZYMBaseUnknown_var::Adopt(static_cast<ZYMBaseUnknown*>(out));
  return static_cast<bool>(held);
}

// Compares objects and not handle types, so a pointer obtained for one interface can be matched
// with a handle to another.
bool Same(ZYMBaseUnknown* a, ZYMBaseUnknown* b) { return ZYMBaseUnknown_var::equal_to(a, b); }

// On failure the returned handle is still empty, and the reason is in result. The destination may
// be a container or a feature, which stands for its container.
ZYMISpecObject_var Instanciate(const char* type, ZYMBaseUnknown* destination, HRESULT* result, const char* catalog = "",
                               const char* name = "") {
  ZYMOsmSUHandler handler(type, "", catalog);
  ZYMISpecObject_var instance;
  *result = handler.Instanciate(instance, destination, name);
  return instance;
}

TEST_F(FeatureModelerDocumentTest, PartIsTheContainersPartAndOwnsOneFeatureSet) {
  Document doc = CreateDocument("Body");
  ZYMIPrtContainer_var prtContainer(doc.container);
  ASSERT_TRUE(prtContainer);
  EXPECT_TRUE(Same(prtContainer->GetPart(), doc.part));
  EXPECT_EQ(doc.part->GetDisplayName(), "Body");
  EXPECT_STREQ(doc.part->IsA(), "Part");
  EXPECT_TRUE(doc.part->IsAKindOf(kFeatureClassName));
  EXPECT_TRUE(Offers<ZYMIPrtPart>(doc.part));
  EXPECT_TRUE(Offers<ZYMIDescendants>(doc.part));
  EXPECT_TRUE(Same(doc.part->GetFeatContainer(), doc.container));
  EXPECT_EQ(doc.part->GetFather(), nullptr);

  ZYMListValZYMBaseUnknown_var children = GetComponentChildren(doc.part);
  // Platform lists count from 1, so children[1] is the first and only child.
  ASSERT_EQ(children.Size(), 1);
  EXPECT_TRUE(OffersByName(children[1], "QORIMoFeatureSet"));
  ASSERT_NE(QueryMetaObject("QORIMoFeatureSet"), nullptr);
  ZYMISpecObject_var featureSet(children[1]);
  EXPECT_STREQ(featureSet->IsA(), "FeatureSet");
  // GetFather returns a reference the caller owns, hence Adopt; a plain handle would add a second
  // one and upset the count check.
  EXPECT_TRUE(Same(ZYMISpecObject_var::Adopt(featureSet->GetFather()), doc.part));
  EXPECT_FALSE(Offers<ZYMIPrtPart>(featureSet));
  EXPECT_FALSE(OffersByName(doc.part, "QORIMoFeatureSet"));

  ZYMListValZYMISpecObject_var sets;
  ZYMIDescendants_var(doc.part)->GetAllChildren("QORIMoFeatureSet", sets);
  ASSERT_EQ(sets.Size(), 1);
  EXPECT_TRUE(Same(sets[1], featureSet));
}

TEST_F(FeatureModelerDocumentTest, ContainerListsMembersByInterfaceInCreationOrder) {
  Document doc = CreateDocument();
  ZYMISpecObject_var pad = CreateFeature(doc, "DocPad");
  ZYMISpecObject_var plain = CreateFeature(doc, "DocMechanical");

  _SEQUENCE_ZYMBaseUnknown_ptr all;
  ASSERT_EQ(doc.container->ListMembers("ZYMBaseUnknown", all), S_OK);
  ASSERT_EQ(all._length(), 4u);  // part, feature set, pad, plain
  EXPECT_TRUE(Same(all[0], doc.part));
  EXPECT_TRUE(Same(all[2], pad));
  EXPECT_TRUE(Same(all[3], plain));
  // ListMembers puts a counted reference in each slot and the sequence does not release them.
  // Adopting each into a handle that dies at once gives them back. These sequences count from 0,
  // unlike the lists above.
  for (unsigned int i = 0; i < all._length(); ++i) ZYMBaseUnknown_var released = ZYMBaseUnknown_var::Adopt(all[i]);

  _SEQUENCE_ZYMBaseUnknown_ptr shapeFeatures;
  doc.container->ListMembers("ZYMIGSMAttributes", shapeFeatures);
  ASSERT_EQ(shapeFeatures._length(), 1u);
  EXPECT_TRUE(Same(ZYMBaseUnknown_var::Adopt(shapeFeatures[0]), pad));

  _SEQUENCE_ZYMBaseUnknown_ptr none;
  // An unknown interface name is a valid question with an empty answer; only a null name is an
  // error.
  EXPECT_EQ(doc.container->ListMembers("NoSuchInterface", none), S_OK);
  EXPECT_EQ(none._length(), 0u);
  EXPECT_EQ(doc.container->ListMembers(nullptr, none), E_INVALIDARG);

  ZYMBaseUnknown_var first = ZYMBaseUnknown_var::Adopt(ZYMSpecGetFirstObject(doc.container, IID_ZYMIPrtPart));
  EXPECT_TRUE(Same(first, doc.part));
  EXPECT_EQ(ZYMSpecGetFirstObject(nullptr, IID_ZYMIPrtPart), nullptr);
}

// A container of another implementation, listing the objects it was given.
class ListedContainer final : public ZYMImplementation<ZYMIContainer> {
 public:
  ListedContainer() : ZYMImplementation(ZYMImplementationMeta("DocListedContainer")) {}
  // The reference gained by each successful query passes to the caller through the sequence.
  // Members without the interface are skipped, so the order of members_ is kept.
  HRESULT ListMembers(const char* interfaceName, _SEQUENCE_ZYMBaseUnknown_ptr& members) override {
    for (ZYMBaseUnknown* member : members_) {
      void* out = nullptr;
      member->QueryInterface(interfaceName, &out);
      if (out) members.Append(static_cast<ZYMBaseUnknown*>(out));
    }
    return S_OK;
  }
  // Handles, so the listed features stay alive as long as the container does.
  std::vector<ZYMBaseUnknown_var> members_;
};

// The members of doc, in the order the container lists them.
std::vector<ZYMBaseUnknown*> ListedMembers(const Document& doc) {
  _SEQUENCE_ZYMBaseUnknown_ptr all;
  EXPECT_EQ(doc.container->ListMembers("ZYMBaseUnknown", all), S_OK);
  std::vector<ZYMBaseUnknown*> identities;
  for (unsigned int i = 0; i < all._length(); ++i) {
    const ZYMBaseUnknown_var member = ZYMBaseUnknown_var::Adopt(all[i]);
    identities.push_back(member->GetImpl(0));
  }
  return identities;
}

// Removals in runs (from the front, from the back, a block inside, a run that meets one taken out
// before) and scattered ones, each more than half of the document so that its room is given back:
// the members that stay are listed in the order they joined, each still knows its place (the
// consistency check compares them), and the document goes on taking and removing members.
TEST_F(FeatureModelerDocumentTest, MembersThatStayKeepTheirOrderWhateverIsRemoved) {
  // Which of the features still made (in the order they joined) one step removes, in order.
  using Step = std::function<std::vector<std::size_t>(std::size_t count)>;
  const auto forward = [](std::size_t first, std::size_t length) -> Step {
    return [=](std::size_t) {
      std::vector<std::size_t> picked;
      for (std::size_t i = first; i < first + length; ++i) picked.push_back(i);
      return picked;
    };
  };
  const auto backward = [](std::size_t first, std::size_t length) -> Step {
    return [=](std::size_t) {
      std::vector<std::size_t> picked;
      for (std::size_t i = first + length; i-- > first;) picked.push_back(i);
      return picked;
    };
  };
  const Step all = [](std::size_t count) {
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < count; ++i) picked.push_back(i);
    return picked;
  };
  const Step allBackward = [](std::size_t count) {
    std::vector<std::size_t> picked;
    for (std::size_t i = count; i-- > 0;) picked.push_back(i);
    return picked;
  };
  const Step everyOther = [](std::size_t count) {
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < count; i += 2) picked.push_back(i);
    return picked;
  };
  struct Case {
    const char* what;
    std::size_t features;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"from the front", 400, {forward(0, 390), all}},
      {"from the back", 400, {backward(10, 390), allBackward}},
      // 164 of 326 members: the block is taken out whole when it passes half; then 84 of the 165
      // members, the last ones before the block's place, from the last to the first: a run that
      // ends where the block was.
      {"a block, then the run before it", 324, {forward(150, 164), backward(66, 84), all}},
      {"a block from its end, then the rest from the back", 400, {backward(100, 250), allBackward}},
      {"scattered", 400, {everyOther, everyOther, all}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc = CreateDocument();
    const ZYMISpecObject_var featureSet =
        ZYMISpecObject_var::Adopt(ZYMISpecAttrAccess_var(doc.part.get())->GetSpecObject("FeatureSets", 1));
    std::vector<ZYMISpecObject_var> made;
    for (std::size_t i = 0; i < c.features; ++i) made.push_back(CreateFeature(doc, "DocMechanical"));
    for (const Step& step : c.steps) {
      std::vector<ZYMISpecObject_var> leaving;
      for (std::size_t position : step(made.size())) leaving.push_back(made[position]);
      for (const ZYMISpecObject_var& feature : leaving) LifeCycleObject_var(feature)->remove(0);
      std::vector<ZYMISpecObject_var> staying;
      for (const ZYMISpecObject_var& feature : made) {
        if (feature->GetFeatContainer()) staying.push_back(feature);
      }
      made = staying;
      // Members that join after the removals come last.
      for (int i = 0; i < 3; ++i) made.push_back(CreateFeature(doc, "DocMechanical"));
      std::vector<ZYMBaseUnknown*> expected = {doc.part->GetImpl(0), featureSet->GetImpl(0)};
      for (const ZYMISpecObject_var& feature : made) expected.push_back(feature->GetImpl(0));
      EXPECT_EQ(ListedMembers(doc), expected);
      EXPECT_EQ(CheckConsistency(doc), std::vector<std::string>{});
    }
  }
}

// A removal that extends the run of the last ones names the member beyond it along the run (its
// lines are asked for ahead), or nothing when the member beside it left since the last compaction
// or the members were numbered afresh: in join order and in reverse, across the compactions that
// squeeze a run out, towards a block taken out before; never for scattered removals. What it
// names is always the next member still in the document. Indices are into the features as made.
TEST_F(FeatureModelerDocumentTest, RemovalsInARunNameTheNextMember) {
  using detail::Feature;
  struct Case {
    const char* what;
    std::size_t features;
    std::vector<std::vector<std::size_t>> runs;  // removed in this order, run after run
    bool guessed;                                // whether most removals of a run name the next
  };
  const auto range = [](std::size_t first, std::size_t end, bool reverse) {
    std::vector<std::size_t> picked;
    for (std::size_t i = first; i < end; ++i) picked.push_back(i);
    if (reverse) std::reverse(picked.begin(), picked.end());
    return picked;
  };
  std::vector<std::size_t> everyOther;
  for (std::size_t i = 0; i < 300; i += 2) everyOther.push_back(i);
  const std::vector<Case> cases = {
      {"in join order", 300, {range(0, 290, false)}, true},
      // Runs towards the front stop far enough from it that every member named ahead is one of
      // these features, not the part or its feature set, which joined first.
      {"in reverse", 300, {range(20, 300, true)}, true},
      {"a block, then the run before it from its end", 300, {range(100, 260, false), range(20, 100, true)}, true},
      {"a block, then the run before it up to the block", 300, {range(100, 260, false), range(20, 100, false)}, true},
      {"scattered", 300, {everyOther}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc = CreateDocument();
    detail::Document* document = detail::Document::From(doc.container.get());
    ASSERT_NE(document, nullptr);
    std::vector<ZYMISpecObject_var> made;
    for (std::size_t i = 0; i < c.features; ++i) made.push_back(CreateFeature(doc, "DocMechanical"));
    const auto feature = [&made](std::size_t index) { return Feature::From(made[index].get()); };
    // The index of the first feature beyond index along step that is still a member, or -1.
    const auto nextMember = [&](std::ptrdiff_t index, int step) -> std::ptrdiff_t {
      for (std::ptrdiff_t at = index + step; at >= 0 && at < std::ssize(made); at += step) {
        if (feature(static_cast<std::size_t>(at))->DocumentOf()) return at;
      }
      return -1;
    };
    const auto featureAt = [&](std::ptrdiff_t index) -> const Feature* {
      return index < 0 ? nullptr : feature(static_cast<std::size_t>(index));
    };
    EXPECT_EQ(document->NextInRun(*feature(0)), nullptr);  // nothing removed yet
    for (const std::vector<std::size_t>& run : c.runs) {
      std::size_t named = 0;
      std::size_t namedFarthest = 0;  // of the member kObjectsAhead on
      for (std::size_t i = 1; i < run.size(); ++i) {
        LifeCycleObject_var(made[run[i - 1]])->remove(0);
        const int step = run[i] > run[i - 1] ? 1 : -1;
        const std::ptrdiff_t expected = nextMember(static_cast<std::ptrdiff_t>(run[i]), step);
        if (const Feature* guess = document->NextInRun(*feature(run[i]))) {
          EXPECT_EQ(guess, featureAt(expected)) << "removal " << i;
          ++named;
          // Further ahead, as far as the removals ask: the member that many on along the run, or
          // nothing.
          std::ptrdiff_t along = expected;
          for (std::size_t distance = 2; distance <= detail::Document::kObjectsAhead; ++distance) {
            along = along < 0 ? -1 : nextMember(along, step);
            if (const Feature* ahead = document->NextInRun(*feature(run[i]), distance)) {
              EXPECT_EQ(ahead, featureAt(along)) << "removal " << i << ", " << distance << " ahead";
              if (distance == detail::Document::kObjectsAhead) ++namedFarthest;
            }
          }
        }
      }
      LifeCycleObject_var(made[run.back()])->remove(0);
      if (c.guessed) {
        EXPECT_GE(named + 4, run.size()) << "named the next member in " << named << " of " << run.size();
        EXPECT_GE(namedFarthest + 4 + detail::Document::kObjectsAhead, run.size())
            << "named the farthest member in " << namedFarthest << " of " << run.size();
      } else {
        EXPECT_EQ(named, 0U);
      }
    }
    EXPECT_EQ(CheckConsistency(doc), std::vector<std::string>{});
  }
}

// Past the last member, or from a member that left, there is nothing to name.
TEST_F(FeatureModelerDocumentTest, RemovalsAtTheEndOfARunNameNothing) {
  Document doc = CreateDocument();
  detail::Document* document = detail::Document::From(doc.container.get());
  std::vector<ZYMISpecObject_var> made;
  for (int i = 0; i < 3; ++i) made.push_back(CreateFeature(doc, "DocMechanical"));
  LifeCycleObject_var(made[1])->remove(0);
  EXPECT_EQ(document->NextInRun(*detail::Feature::From(made[2].get())), nullptr);  // the last member
  EXPECT_EQ(document->NextInRun(*detail::Feature::From(made[1].get())), nullptr);  // left the document
}

TEST_F(FeatureModelerDocumentTest, FirstObjectOfAnotherContainerComesFromItsMemberListing) {
  Document doc = CreateDocument();
  ZYMISpecObject_var plain = CreateFeature(doc, "DocMechanical");
  ZYMISpecObject_var pad = CreateFeature(doc, "DocPad");
  ZYMVar<ListedContainer> container = ZYMCreate<ListedContainer>();
  // The plain feature comes first and lacks the shape interface, so the search has to pass over it
  // to reach the pad.
  container->members_ = {ZYMBaseUnknown_var(plain), ZYMBaseUnknown_var(pad)};
  ZYMBaseUnknown_var first = ZYMBaseUnknown_var::Adopt(ZYMSpecGetFirstObject(container.get(), IID_ZYMIGSMAttributes));
  EXPECT_TRUE(Same(first, pad));
  // The document has a part, but it was not put in this container's list, so it must not be found.
  EXPECT_EQ(ZYMSpecGetFirstObject(container.get(), IID_ZYMIPrtPart), nullptr);
}

TEST_F(FeatureModelerDocumentTest, DocumentsAreDistinctModels) {
  // Both get the same name on purpose: equal names must not make two documents share a container
  // or part.
  Document first = CreateDocument("Part1");
  Document second = CreateDocument("Part1");
  EXPECT_FALSE(Same(first.container, second.container));
  EXPECT_FALSE(Same(first.part, second.part));
  EXPECT_FALSE(
      Same(ZYMIPrtContainer_var(first.container)->GetPart(), ZYMIPrtContainer_var(second.container)->GetPart()));
}

TEST_F(FeatureModelerDocumentTest, InstanciateNamesByTypeAndNumbersPerDocument) {
  Document doc = CreateDocument();
  Document other = CreateDocument();
  HRESULT result = E_FAIL;
  ZYMISpecObject_var pad1 = Instanciate("DocPad", doc.container, &result);
  EXPECT_EQ(result, S_OK);
  ZYMISpecObject_var pad2 = Instanciate("DocPad", doc.part, &result);  // a feature: its container
  EXPECT_EQ(result, S_OK);
  ZYMISpecObject_var named = Instanciate("DocPad", doc.container, &result, "", "Extrusion");
  // Numbers are counted per document, so the first pad here is DocPad.1 again although doc already
  // has a DocPad.2.
  ZYMISpecObject_var elsewhere = Instanciate("DocPad", other.container, &result);
  EXPECT_EQ(pad1->GetDisplayName(), "DocPad.1");
  EXPECT_EQ(pad2->GetDisplayName(), "DocPad.2");
  EXPECT_EQ(named->GetDisplayName(), "Extrusion");
  EXPECT_EQ(elsewhere->GetDisplayName(), "DocPad.1");
  EXPECT_TRUE(Same(pad2->GetFeatContainer(), doc.container));
  EXPECT_TRUE(Same(elsewhere->GetFeatContainer(), other.container));
  EXPECT_EQ(ZYMIAlias_var(named)->GetAlias(), "Extrusion");
}

// Names short enough to be kept inside the feature and longer ones read back alike, as display
// name, alias and navigation identificator, and the alias given later replaces only the alias.
TEST_F(FeatureModelerDocumentTest, NamesOfEveryLengthReadBackWhole) {
  Document doc = CreateDocument();
  // The lengths from 14 to 17 step one by one over the border between short and long storage; 1
  // and 300 lie well to either side.
  for (const std::size_t length : {1U, 14U, 15U, 16U, 17U, 300U}) {
    SCOPED_TRACE(length);
    std::string name(length, 'n');
    // Distinct end characters reveal a name cut or shifted by one. At length 1 both writes hit the
    // same character, so the name is just Z.
    name.front() = 'A';
    name.back() = 'Z';
    ZYMISpecObject_var feature = CreateFeature(doc, "DocPad", name);
    EXPECT_EQ(feature->GetDisplayName(), name);
    ZYMIAlias_var alias(feature);
    EXPECT_EQ(alias->GetAlias(), name);
    alias->SetAlias("Renamed");
    EXPECT_EQ(alias->GetAlias(), "Renamed");
    EXPECT_EQ(feature->GetDisplayName(), name);
  }
}

TEST_F(FeatureModelerDocumentTest, InstanciateRefusesBadRequestsAndLeavesTheHandle) {
  Document doc = CreateDocument();
  // A valid object that is neither a container nor a feature, for the last case below.
  ZYMILinkableObject_var notAContainer = CreateExternalObject("outside");
  struct Case {
    const char* type;
    const char* catalog;
    ZYMBaseUnknown* destination;
    HRESULT expected;
  } cases[] = {
      {"NoSuchType", "", doc.container, E_FAIL},
      {"DocHole", "", doc.container, E_FAIL},  // defined in another catalog
      {"DocPad", "", nullptr, E_INVALIDARG},
      {"DocPad", "", notAContainer, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Starts on the part rather than empty, so a refused call that cleared or replaced the handle
    // would be noticed.
    ZYMISpecObject_var instance(doc.part);
    ZYMOsmSUHandler handler(c.type, "", c.catalog);
    EXPECT_EQ(handler.Instanciate(instance, c.destination, ""), c.expected);
    EXPECT_TRUE(Same(instance, doc.part));
  }
  HRESULT result = E_FAIL;
  // The same type succeeds once its catalog is named, which shows that the refusal above was due
  // to the lookup and not to the type.
  EXPECT_TRUE(Instanciate("DocHole", doc.container, &result, "DocCatalog"));
  EXPECT_EQ(result, S_OK);
  EXPECT_TRUE(HasStartup("DocHole", "DocCatalog"));
  EXPECT_FALSE(HasStartup("DocHole"));
}

TEST_F(FeatureModelerDocumentTest, FeatureClassFollowsTheTypeChain) {
  Document doc = CreateDocument();
  ZYMISpecObject_var pad = CreateFeature(doc, "DocPad");
  EXPECT_STREQ(pad->IsA(), "DocPad");
  EXPECT_TRUE(pad->IsAKindOf("DocMechanical"));
  EXPECT_TRUE(pad->IsAKindOf(kFeatureClassName));
  EXPECT_FALSE(pad->IsAKindOf("Part"));
  EXPECT_TRUE(pad->IsSubTypeOf("DocPad"));
  EXPECT_TRUE(pad->IsSubTypeOf("DocMechanical"));
  EXPECT_FALSE(pad->IsSubTypeOf("DocHole"));
  // The type name reads the same whichever interface of the feature is asked.
  EXPECT_STREQ(ZYMISpecAttrAccess_var(pad)->IsA(), "DocPad");
  EXPECT_TRUE(Offers<ZYMIGSMAttributes>(pad));
  ZYMISpecObject_var plain = CreateFeature(doc, "DocMechanical");
  EXPECT_FALSE(Offers<ZYMIGSMAttributes>(plain));
  // Descendant queries are offered by the part, not by an ordinary feature.
  EXPECT_FALSE(Offers<ZYMIDescendants>(plain));
  for (ZYMBaseUnknown* feature : {static_cast<ZYMBaseUnknown*>(pad), static_cast<ZYMBaseUnknown*>(plain)}) {
    EXPECT_TRUE(Offers<ZYMISpecAttrAccess>(feature));
    EXPECT_TRUE(Offers<ZYMIAlias>(feature));
    EXPECT_TRUE(Offers<ZYMIUuid>(feature));
    EXPECT_TRUE(Offers<LifeCycleObject>(feature));
  }
}

TEST_F(FeatureModelerDocumentTest, BadStartupsAreRefusedWithAPlatformError) {
  EXPECT_THROW(DefineStartup({.type = "DocOrphan", .supertype = "NotDefinedYet"}), ZYMError::ThrowSmartPtr);
  // The name alone must be unique; differing types do not make the two attributes distinct.
  EXPECT_THROW(DefineStartup({.type = "DocTwice", .attributes = {{"A", tk_long}, {"A", tk_double}}}),
               ZYMError::ThrowSmartPtr);
  // A list has to state the type of its elements as well.
  EXPECT_THROW(DefineStartup({.type = "DocBadList", .attributes = {{"L", tk_list}}}), ZYMError::ThrowSmartPtr);
  EXPECT_THROW(DefineStartup({.type = "DocPad"}),
               ZYMError::ThrowSmartPtr);  // its supertype is fixed
  // A refused definition leaves no entry behind.
  EXPECT_FALSE(HasStartup("DocOrphan"));
  Document doc = CreateDocument();
  // CreateFeature throws for an unknown type, whereas the handler's Instanciate reports the same
  // mistake as E_FAIL.
  EXPECT_THROW(CreateFeature(doc, "NoSuchType"), ZYMError::ThrowSmartPtr);
}

TEST_F(FeatureModelerDocumentTest, RedefinedStartupAppliesToNewFeaturesOnly) {
  DefineStartup({.type = "DocEvolving", .attributes = {{"Old", tk_long}}});
  Document doc = CreateDocument();
  ZYMISpecAttrAccess_var before(CreateFeature(doc, "DocEvolving"));
  DefineStartup({.type = "DocEvolving", .attributes = {{"New", tk_long}}});
  ZYMISpecAttrAccess_var after(CreateFeature(doc, "DocEvolving"));
  EXPECT_EQ(before->SetInteger("Old", 1, 0), S_OK);
  EXPECT_EQ(before->SetInteger("New", 1, 0), E_INVALIDARG);
  EXPECT_EQ(after->SetInteger("New", 1, 0), S_OK);
  EXPECT_EQ(after->SetInteger("Old", 1, 0), E_INVALIDARG);
  // The earlier feature keeps the description it was made from, also through its keys, however
  // often the type is redefined meanwhile.
  DefineStartup({.type = "DocEvolving", .attributes = {{"Newer", tk_double}}});
  ZYMISpecAttrKey_var oldKey = qor::test::KeyOf(before, "Old");
  ASSERT_TRUE(oldKey);
  EXPECT_STREQ(oldKey->GetName(), "Old");
  EXPECT_EQ(oldKey->GetType(), tk_long);
  EXPECT_EQ(before->GetInteger("Old", 0), 1);
  EXPECT_EQ(ZYMISpecObject_var(before.get())->Update(ZYMBaseUnknown_var()), S_OK);
}

TEST_F(FeatureModelerDocumentTest, FeatureOutlivingItsDocumentHasNoContainer) {
  ZYMISpecObject_var survivor;
  {
    Document doc = CreateDocument();
    survivor = CreateFeature(doc, "DocPad");
  }
  // The handle keeps the feature alive but not its document. Values remain readable and writable
  // without a container.
  EXPECT_FALSE(survivor->GetFeatContainer());
  EXPECT_EQ(ZYMISpecAttrAccess_var(survivor)->SetReal("Length", 2.5, 0), S_OK);
  EXPECT_EQ(ZYMISpecAttrAccess_var(survivor)->GetReal("Length", 0), 2.5);
}

TEST_F(FeatureModelerDocumentTest, UuidIsRandomVersionFourText) {
  Document doc = CreateDocument();
  ZYMISpecObject_var a = CreateFeature(doc, "DocPad");
  ZYMISpecObject_var b = CreateFeature(doc, "DocPad");
  const ZYMUuid* uuid = ZYMIUuid_var(a)->GetUuid();
  ASSERT_NE(uuid, nullptr);
  // Room for the 36 characters of the text form and its terminator.
  char text[48];
  uuid->UUID_to_chaine(text, 0);
  const std::string value = text;
  // Must stop the test on failure, because the checks below index up to position 23 and beyond.
  ASSERT_EQ(value.size(), 36u);
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(value[i], '-');
    } else {
      // The character functions are undefined for negative values, which a plain char may hold.
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(value[i])) &&
                  !std::isupper(static_cast<unsigned char>(value[i])))
          << value;
    }
  }
  EXPECT_EQ(value[14], '4');
  // Position 19 opens the fourth group and carries the variant: its top two bits are 10, which
  // leaves 8, 9, a or b.
  EXPECT_NE(std::string("89ab").find(value[19]), std::string::npos);
  char other[48];
  ZYMIUuid_var(b)->GetUuid()->UUID_to_chaine(other, 0);
  EXPECT_NE(value, std::string(other));
}

TEST_F(FeatureModelerDocumentTest, AliasStartsAsTheNameAndChangesAlone) {
  Document doc = CreateDocument();
  ZYMISpecObject_var pad = CreateFeature(doc, "DocPad");
  ZYMIAlias_var alias(pad);
  EXPECT_EQ(alias->GetAlias(), "DocPad.1");
  alias->SetAlias("Main pad");
  EXPECT_EQ(alias->GetAlias(), "Main pad");
  EXPECT_EQ(pad->GetDisplayName(), "DocPad.1");
}

// Different documents may be used from different threads at once; one document by one thread.
TEST_F(FeatureModelerDocumentTest, DocumentsWorkInParallelThreads) {
  std::vector<std::thread> workers;
  // One counter per thread, so the workers never write to the same element and need no lock; the
  // main thread reads them after the joins.
  std::vector<int> failures(4, 0);
  for (int w = 0; w < 4; ++w) {
    // The index is captured by value because the loop changes it while the thread is running.
    workers.emplace_back([w, &failures] {
      for (int round = 0; round < 20; ++round) {
        Document doc = CreateDocument();
        // Declared after doc, so this last feature handle is released before the document goes.
        ZYMISpecObject_var previous;
        for (int i = 0; i < 20; ++i) {
          ZYMISpecObject_var pad = CreateFeature(doc, "DocPad");
          ZYMISpecAttrAccess_var access(pad);
          if (access->SetReal("Length", i, 0) != S_OK) ++failures[static_cast<std::size_t>(w)];
          if (previous) AddPointingRecord(previous, pad);
          // Removes the pads at i = 4, 9, 14 and 19. After the first three, previous refers to a
          // removed feature in the next pass, so a pointing record is also requested from such a
          // feature; its result is not checked.
          if (i % 5 == 4) LifeCycleObject_var(pad)->remove(0);
          previous = pad;
        }
      }
    });
  }
  // All workers must be done before the counters are read and before the fixture compares the
  // runtime's counts, which their documents would still affect.
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
