// Reads of feature-valued attributes: the position each service reads, what the caller's handle or
// list holds afterwards on every path, and that every reference taken is given back. Over mocks
// first, then over the embedded modeler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "FeatureReferenceModel.h"
#include "MockSpecObject.h"
#include "QORUtSpecAccess.h"
#include "TestSupport.h"

using qor::test::MakeSpecObject;
using qor::test::NewList;
using qor::test::NewReference;
using ::testing::_;
using ::testing::Matcher;
using ::testing::Return;
using ::testing::StrEq;

namespace {

// Expected from the reads for an unbound out-handler, a feature without attribute access, an index
// without a position and a document container. Nothing found is a different outcome and answers
// S_OK.
constexpr HRESULT kRefused = E_INVALIDARG;

bool Same(ZYMBaseUnknown* a, ZYMBaseUnknown* b) { return ZYMBaseUnknown_var::equal_to(a, b); }

// The explicit Matcher<const char*> selects the overload that takes an attribute name. A bare
// StrEq would not tell gmock which overload of an overloaded method is meant.
Matcher<const char*> Named(const char* name) { return Matcher<const char*>(StrEq(name)); }

// --- Single value and element reads -------------------------------------------------------------

TEST(SpecAccessFeatureReads, UnboundOutHandlerIsRefusedWithoutReadingOrStoring) {
  auto feature = MakeSpecObject();
  auto previous = MakeSpecObject();
  EXPECT_CALL(*feature, GetSpecObject(_, _)).Times(0);
  // The target starts filled, so a service that emptied or overwrote it before noticing the
  // unbound handler would show in the last check.
  ZYMBaseUnknown_var target = previous->AsValue();
  // Each of the two handlers lacks one half of its binding: this one has an assignment but no
  // target, the next a target but no assignment. Either gap alone must lead to the refusal.
  const QORUtHandlerOut noTarget(nullptr, QORUtHandlerOut(target).GetAssignment());
  const QORUtHandlerOut noAssignment(&target, nullptr);
  // The block is checked for references taken and not given back. Handles declared inside it are
  // released before the count is compared, so they do not upset the balance.
  EXPECT_BALANCED({
    for (const QORUtHandlerOut* out : {&noTarget, &noAssignment}) {
      EXPECT_EQ(QORUtSpecAccess::GetFeature(feature->AsFeature(), "Profile", *out), kRefused);
      EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", 0, *out), kRefused);
      EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", INT_MAX, *out), kRefused);
    }
    EXPECT_EQ(QORUtSpecAccess::GetFeature(feature->AsFeature(), "Profile", QORUtHandlerOut()), kRefused);
  });
  EXPECT_TRUE(Same(target, previous->AsFeature())) << "an unbound out-handler stores nothing";
}

TEST(SpecAccessFeatureReads, FeatureWithoutAttributeAccessEmptiesTheCallersHandleAndRefuses) {
  auto object = MakeSpecObject({.attributeAccess = false});
  auto previous = MakeSpecObject();
  EXPECT_CALL(*object, GetSpecObject(_, _)).Times(0);
  // The cast gives the null entry the same pointer type as the first one; with a bare nullptr the
  // type of the braced list could not be deduced.
  for (ZYMBaseUnknown* feature : {object->AsFeature(), static_cast<ZYMBaseUnknown*>(nullptr)}) {
    SCOPED_TRACE(feature ? "object without attribute access" : "null feature");
    EXPECT_BALANCED({
      ZYMBaseUnknown_var single = previous->AsValue();
      ZYMBaseUnknown_var element = previous->AsValue();
      EXPECT_EQ(QORUtSpecAccess::GetFeature(feature, "Profile", single), kRefused);
      EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(feature, "Inputs", 2, element), kRefused);
      EXPECT_FALSE(single);
      EXPECT_FALSE(element);
    });
  }
}

// Position 0 is the single value and element i sits at position i + 1, so index 4 must ask for 5.
// INT_MAX - 1 is the largest index that still has a position.
TEST(SpecAccessFeatureReads, EachServiceReadsItsPositionAndHandsTheFeatureOver) {
  struct Case {
    const char* service;
    int index;  // -2: the single value
    int position;
  } cases[] = {
      {"GetFeature", -2, 0}, {"GetFeatureArr", 0, 1}, {"GetFeatureArr", 4, 5}, {"GetFeatureArr", INT_MAX - 1, INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.service) + " " + std::to_string(c.index));
    auto feature = MakeSpecObject();
    auto value = MakeSpecObject();
    // The action takes the reference when the platform is called, not when the expectation is set
    // up. It therefore falls inside the balanced block and after the count has been noted.
    EXPECT_CALL(*feature, GetSpecObject(StrEq("Inputs"), c.position)).WillOnce([&](const char*, int) {
      return NewReference(*value);
    });
    // Noted before the read, while the test already holds the value. One more afterwards means the
    // service passed on the reference it received without adding its own.
    const ULONG before = ZYMGetRefCount(value->AsFeature());
    EXPECT_BALANCED({
      ZYMBaseUnknown_var out;
      const HRESULT result = c.index == -2
                                 ? QORUtSpecAccess::GetFeature(feature->AsFeature(), "Inputs", out)
                                 : QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", c.index, out);
      EXPECT_EQ(result, S_OK);
      EXPECT_TRUE(Same(out, value->AsFeature()));
      EXPECT_EQ(ZYMGetRefCount(value->AsFeature()), before + 1) << "the caller's handle holds the only new reference";
    });
  }
}

// A negative index designates no element and index + 1 would overflow for INT_MAX: refused before
// the platform is asked, with the handle emptied as on the other refusal.
TEST(SpecAccessFeatureReads, ElementIndexWithoutAPositionIsRefusedBeforeThePlatformIsAsked) {
  auto feature = MakeSpecObject();
  auto previous = MakeSpecObject();
  EXPECT_CALL(*feature, GetSpecObject(_, _)).Times(0);
  // Without the check, -1 would be the treacherous one: -1 + 1 gives 0, the position of the single
  // value, so the platform could answer with something that is no element.
  for (const int index : {INT_MAX, -1, INT_MIN}) {
    SCOPED_TRACE(index);
    EXPECT_BALANCED({
      ZYMBaseUnknown_var out = previous->AsValue();
      EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", index, out), kRefused);
      EXPECT_FALSE(out);
    });
  }
}

// An empty position is an answer, not a refusal: both handles start filled and end empty with
// S_OK. Index 7 asks for position 8.
TEST(SpecAccessFeatureReads, NothingAtThePositionEmptiesTheHandleAndSucceeds) {
  auto feature = MakeSpecObject();
  auto previous = MakeSpecObject();
  EXPECT_CALL(*feature, GetSpecObject(StrEq("Profile"), 0)).WillOnce(Return(nullptr));
  EXPECT_CALL(*feature, GetSpecObject(StrEq("Inputs"), 8)).WillOnce(Return(nullptr));
  EXPECT_BALANCED({
    ZYMBaseUnknown_var single = previous->AsValue();
    ZYMBaseUnknown_var element = previous->AsValue();
    EXPECT_EQ(QORUtSpecAccess::GetFeature(feature->AsFeature(), "Profile", single), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", 7, element), S_OK);
    EXPECT_FALSE(single);
    EXPECT_FALSE(element);
  });
}

// A handle of a specific interface receives the feature cast to it, or nothing when the feature
// does not offer it; the read succeeds either way.
TEST(SpecAccessFeatureReads, TypedHandleReceivesTheFeatureCastToItsInterface) {
  auto feature = MakeSpecObject();
  auto value = MakeSpecObject({.alias = false});
  // The attribute is read twice, so this is a default action, and each read receives a reference
  // of its own.
  ON_CALL(*feature, GetSpecObject(StrEq("Profile"), 0)).WillByDefault([&](const char*, int) {
    return NewReference(*value);
  });
  // The second read is the delicate one for the balance: the cast to the alias interface yields
  // nothing, yet the reference received from the platform must still be given back.
  EXPECT_BALANCED({
    ZYMISpecObject_var asFeature;
    ZYMIAlias_var asAlias;
    EXPECT_EQ(QORUtSpecAccess::GetFeature(feature->AsFeature(), "Profile", asFeature), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetFeature(feature->AsFeature(), "Profile", asAlias), S_OK);
    EXPECT_TRUE(Same(asFeature, value->AsFeature()));
    EXPECT_FALSE(asAlias);
  });
}

TEST(SpecAccessFeatureReads, PlatformErrorOfTheReadPassesToTheCallerBalanced) {
  auto feature = MakeSpecObject();
  // The return type is spelled out because the body only throws and would otherwise be deduced as
  // void, which does not fit the mocked method.
  ON_CALL(*feature, GetSpecObject(_, _)).WillByDefault([](const char*, int) -> ZYMISpecObject* {
    ZYMThrowError("TestError", "the read failed");
  });
  EXPECT_BALANCED({
    ZYMBaseUnknown_var out;
    EXPECT_THROW(QORUtSpecAccess::GetFeature(feature->AsFeature(), "Profile", out), ZYMError::ThrowSmartPtr);
    EXPECT_THROW(QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", 0, out), ZYMError::ThrowSmartPtr);
  });
}

// --- Whole-list reads ---------------------------------------------------------------------------

TEST(SpecAccessFeatureReads, WholeListIsThePlatformsListInItsOrderWithDuplicatesAndEmptyEntries) {
  auto feature = MakeSpecObject();
  auto a = MakeSpecObject();
  auto b = MakeSpecObject();
  // Position 0 together with the list method asks for the whole list, whereas the element reads
  // use position i + 1.
  EXPECT_CALL(*feature, GetListSpecObject(Named("Inputs"), 0)).WillOnce([&](const char*, int) {
    return NewList({a->AsValue(), a->AsValue(), {}, b->AsValue()});
  });
  // The caller's list starts with one entry. Were the platform's four entries appended instead of
  // replacing it, the size would be 5. Entries are counted from 1, so list[3] is the empty one.
  EXPECT_BALANCED({
    ZYMListValZYMBaseUnknown_var list{b->AsValue()};
    EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", list), S_OK);
    ASSERT_EQ(list.Size(), 4);
    EXPECT_TRUE(Same(list[1], a->AsFeature()));
    EXPECT_TRUE(Same(list[2], a->AsFeature()));
    EXPECT_FALSE(list[3]);
    EXPECT_TRUE(Same(list[4], b->AsFeature()));
  });
}

TEST(SpecAccessFeatureReads, WholeListIsEmptiedFirstOnEveryPath) {
  auto withList = MakeSpecObject();
  auto withoutList = MakeSpecObject();
  auto withoutAccess = MakeSpecObject({.attributeAccess = false});
  auto element = MakeSpecObject();
  // The platform may answer with an empty list or with no list at all; both leave the caller an
  // empty list and S_OK. The two refusals below empty it as well, but answer E_INVALIDARG.
  EXPECT_CALL(*withList, GetListSpecObject(Named("Inputs"), 0)).WillOnce([](const char*, int) { return NewList({}); });
  EXPECT_CALL(*withoutList, GetListSpecObject(Named("Inputs"), 0)).WillOnce(Return(nullptr));
  EXPECT_CALL(*withoutAccess, GetListSpecObject(Matcher<const char*>(_), _)).Times(0);
  struct Case {
    ZYMBaseUnknown* feature;
    HRESULT result;
  } cases[] = {{withList->AsFeature(), S_OK},
               {withoutList->AsFeature(), S_OK},
               {withoutAccess->AsFeature(), kRefused},
               {nullptr, kRefused}};
  for (const Case& c : cases) {
    EXPECT_BALANCED({
      ZYMListValZYMBaseUnknown_var list{element->AsValue(), {}};
      EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(c.feature, "Inputs", list), c.result);
      EXPECT_EQ(list.Size(), 0);
    });
  }
}

TEST(SpecAccessFeatureReads, PlatformErrorOfTheListReadPassesToTheCallerBalanced) {
  auto feature = MakeSpecObject();
  auto element = MakeSpecObject();
  // The list is emptied before the platform is asked, which is why its size is 0 even though the
  // read throws and never reaches the point of filling it.
  ON_CALL(*feature, GetListSpecObject(Matcher<const char*>(_), _))
      .WillByDefault([](const char*, int) -> ZYMListValZYMBaseUnknown_var* { ZYMThrowError("TestError", "no list"); });
  EXPECT_BALANCED({
    ZYMListValZYMBaseUnknown_var list{element->AsValue()};
    EXPECT_THROW(QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", list), ZYMError::ThrowSmartPtr);
    EXPECT_EQ(list.Size(), 0);
  });
}

// --- Over the embedded modeler ------------------------------------------------------------------

class SpecAccessFeatureReadsModel : public qor::test::BalancedFixture {
 protected:
  // The feature types must exist before SetUp creates features of them, and defining them once
  // serves every test of the suite.
  static void SetUpTestSuite() { qor::test::DefineFeatureReferenceStartups(); }
  void SetUp() override {
    pad_ = qor::test::MakeFeature(document_, "FrPad", "Pad");
    sketch_ = qor::test::MakeFeature(document_, "FrSketch", "Sketch");
    other_ = qor::test::MakeFeature(document_, "FrSketch", "Other");
    ZYMISpecAttrAccess_var attributes(pad_);
    // The model is filled through the platform's attribute access and not through the write
    // services, so a fault in those cannot hide or cause a failure of the reads.
    ASSERT_EQ(attributes->SetSpecObject("Profile", sketch_, 0, false), S_OK);
    // For a list attribute, a write at position 0 adds at the end. Three of them give Sketch,
    // Other, Sketch, with the duplicate kept.
    for (const ZYMISpecObject_var& input : {sketch_, other_, sketch_}) {
      ASSERT_EQ(attributes->SetSpecObject("Inputs", input, 0, false), S_OK);
    }
  }

  // Declared before the features, so that their handles are released before the document is
  // destroyed.
  qor::embedded::Document document_ = qor::embedded::CreateDocument("Reads");
  ZYMISpecObject_var pad_, sketch_, other_;
};

TEST_F(SpecAccessFeatureReadsModel, SketchLinkedIntoThePadsProfileReadsBack) {
  EXPECT_BALANCED({
    ZYMISpecObject_var profile;
    EXPECT_EQ(QORUtSpecAccess::GetFeature(pad_, "Profile", profile), S_OK);
    ASSERT_TRUE(Same(profile, sketch_));
    EXPECT_EQ(profile->GetDisplayName(), "Sketch");
  });
}

TEST_F(SpecAccessFeatureReadsModel, ListReadsFollowTheModelsOrder) {
  EXPECT_BALANCED({
    ZYMListValZYMBaseUnknown_var inputs;
    EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(pad_, "Inputs", inputs), S_OK);
    EXPECT_EQ(qor::test::NamesOf(inputs), (std::vector<std::string>{"Sketch", "Other", "Sketch"}));
  });

  // Filled with the pad, which is not in the list, so a read that stored nothing would be noticed.
  // Index 1 reads position 2, the Other sketch; index 3 reads position 4 of a list of three and
  // empties the handle.
  ZYMBaseUnknown_var second = qor::test::AsValue(pad_);
  EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(pad_, "Inputs", 1, second), S_OK);
  EXPECT_TRUE(Same(second, other_));
  EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(pad_, "Inputs", 3, second), S_OK) << "beyond the end";
  EXPECT_FALSE(second);
}

// A read does not tell a missing attribute from an empty one: both give S_OK and nothing. The
// writes do tell them apart and refuse the missing name.
TEST_F(SpecAccessFeatureReadsModel, UnknownAttributeReadsAsNothing) {
  ZYMBaseUnknown_var single = qor::test::AsValue(sketch_);
  ZYMListValZYMBaseUnknown_var list{qor::test::AsValue(sketch_)};
  EXPECT_EQ(QORUtSpecAccess::GetFeature(pad_, "NoSuchAttribute", single), S_OK);
  EXPECT_EQ(QORUtSpecAccess::GetFeatureArr(pad_, "NoSuchAttribute", list), S_OK);
  EXPECT_FALSE(single);
  EXPECT_EQ(list.Size(), 0);
}

// The container is a real platform object but offers no attributes to read, so it takes the same
// path as the mock without attribute access: handle emptied, then refused.
TEST_F(SpecAccessFeatureReadsModel, DocumentContainerIsNotAFeature) {
  ZYMBaseUnknown_var out = qor::test::AsValue(sketch_);
  EXPECT_EQ(QORUtSpecAccess::GetFeature(document_.container, "Profile", out), kRefused);
  EXPECT_FALSE(out);
}

}  // namespace
