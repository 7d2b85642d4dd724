// Whether a feature write takes the shape modeler's road: the owner's interface and type, then the
// value's type (or, for an empty value, the attribute's current single value or first element).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeatureReferenceModel.h"
#include "FeatureValueMatchers.h"
#include "MockSpecObject.h"
#include "QORUtSpecAccess.h"
#include "TestSupport.h"

using qor::test::HoldsFeature;
using qor::test::HoldsList;
using qor::test::MakeSpecObject;
using qor::test::Named;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Matcher;
using ::testing::Return;
using ::testing::StrEq;

namespace {

// The argument is a string object, as the IsSubTypeOf action near the end of the tests shows, so
// this compares text and not pointers. Two names with the same characters match wherever they are
// stored.
MATCHER_P(TypeName, name, "") { return arg == name; }

// The order is part of what is tested: the exclusion test below expects the owner to be asked
// about these types in exactly this sequence. Reordering the entries changes the expected calls.
const char* const kExcludedOwners[] = {"QORCSSkGsmSketch", "QORCSSkGsmExternalObjectManager", "QORCSSkGsmEntityGeomRef",
                                       "QORCSSkGsmExternalObject"};

TEST(SpecAccessShapeModeler, OwnerWithoutTheShapeModelersInterfaceIsNeverAskedItsType) {
  auto owner = MakeSpecObject();
  auto value = MakeSpecObject();
  // The value is given a type that would qualify, so the owner's missing interface is the one
  // thing that can make the answer false. None of the three calls may go on to ask a type or to
  // read the current value, not even the one with an empty value.
  value->OfType("MechanicalFeature");
  EXPECT_CALL(*owner, IsSubTypeOf(_)).Times(0);
  EXPECT_CALL(*value, IsSubTypeOf(_)).Times(0);
  EXPECT_CALL(*owner, GetSpecObject(_, _)).Times(0);
  EXPECT_BALANCED({
    EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Support", value->AsValue(), false));
    EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Support", ZYMBaseUnknown_var(), true));
    EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(nullptr, "Support", value->AsValue(), false));
  });
}

// The excluded types are asked in order, and the first that matches ends the test.
TEST(SpecAccessShapeModeler, SketchOwnersAreExcludedWhateverTheValue) {
  for (std::size_t excluded = 0; excluded < std::size(kExcludedOwners); ++excluded) {
    SCOPED_TRACE(kExcludedOwners[excluded]);
    auto owner = MakeSpecObject({.shapeModeler = true});
    auto value = MakeSpecObject();
    value->OfType("MechanicalFeature");
    {
      // The ordering applies to the expectations created while this object lives, which is why it
      // sits in its own block. The expectation on the value below stays outside the sequence.
      InSequence order;
      // For excluded = 2 the owner is asked about entry 0 and entry 1, answers 0 to both, then
      // answers 1 for entry 2. Nothing is announced for entry 3, and because IsSubTypeOf now has
      // expectations, asking about it would fail the test as an unexpected call.
      for (std::size_t asked = 0; asked <= excluded; ++asked) {
        EXPECT_CALL(*owner, IsSubTypeOf(TypeName(kExcludedOwners[asked]))).WillOnce(Return(asked == excluded ? 1 : 0));
      }
    }
    EXPECT_CALL(*value, IsSubTypeOf(_)).Times(0);
    EXPECT_BALANCED(
        EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Support", value->AsValue(), false)));
  }
}

TEST(SpecAccessShapeModeler, ValueTypeDecidesForAQualifyingOwner) {
  struct Case {
    const char* valueType;
    bool expected;
    // The list gives both the questions and where they stop. A MechanicalFeature is settled by the
    // first question, so asking about GSMInternal as well would be an unexpected call. A Sketch
    // gets both questions, answers 0 to each, and is turned down.
    std::vector<std::string> asked;  // the value's type tests, in order
  } cases[] = {{"MechanicalFeature", true, {"MechanicalFeature"}},
               {"GSMInternal", true, {"MechanicalFeature", "GSMInternal"}},
               {"Sketch", false, {"MechanicalFeature", "GSMInternal"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valueType);
    auto owner = MakeSpecObject({.shapeModeler = true});
    auto value = MakeSpecObject();
    {
      InSequence order;
      for (const std::string& type : c.asked) {
        EXPECT_CALL(*value, IsSubTypeOf(TypeName(type.c_str()))).WillOnce(Return(type == c.valueType ? 1 : 0));
      }
    }
    EXPECT_BALANCED(
        EXPECT_EQ(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Support", value->AsValue(), false), c.expected));
  }
}

// Such an owner has no type to be asked about, so the exclusions cannot apply to it. Its shape
// modeler interface is enough, and the value's type decides as usual. The value in the next test
// fails in the same situation: there the type is what has to be proved.
TEST(SpecAccessShapeModeler, OwnerThatIsNotASpecObjectStillQualifies) {
  auto owner = MakeSpecObject({.specObject = false, .shapeModeler = true});
  auto value = MakeSpecObject();
  value->OfType("GSMInternal");
  EXPECT_CALL(*owner, IsSubTypeOf(_)).Times(0);
  EXPECT_BALANCED(EXPECT_TRUE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Support", value->AsValue(), false)));
}

TEST(SpecAccessShapeModeler, ValueThatIsNotASpecObjectDoesNotQualify) {
  auto owner = MakeSpecObject({.shapeModeler = true});
  auto value = MakeSpecObject({.specObject = false});
  EXPECT_CALL(*value, IsSubTypeOf(_)).Times(0);
  EXPECT_CALL(*owner, GetSpecObject(_, _)).Times(0);  // a given value is never replaced by the current one
  EXPECT_BALANCED(
      EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Support", value->AsValue(), false)));
}

TEST(SpecAccessShapeModeler, EmptyValueAsksTheCurrentSingleValue) {
  auto owner = MakeSpecObject({.shapeModeler = true});
  auto current = MakeSpecObject();
  current->OfType("GSMInternal");
  EXPECT_CALL(*owner, GetListSpecObject(Matcher<const char*>(_), _)).Times(0);
  // One read for each of the two calls below. The expectation names no action, so it falls back to
  // the default in force at the moment of the call, which lets the current value be changed
  // between the two.
  EXPECT_CALL(*owner, GetSpecObject(StrEq("Support"), 0)).Times(2);
  HoldsFeature(*owner, "Support", current.get());
  EXPECT_BALANCED(
      EXPECT_TRUE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Support", ZYMBaseUnknown_var(), false)));
  // With no current value there is nothing left whose type could be asked, so the answer is false
  // rather than an error.
  HoldsFeature(*owner, "Support", nullptr);
  EXPECT_BALANCED(
      EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Support", ZYMBaseUnknown_var(), false)));
}

TEST(SpecAccessShapeModeler, EmptyValueOfAListAsksTheFirstCurrentElementOnly) {
  auto owner = MakeSpecObject({.shapeModeler = true});
  auto mechanical = MakeSpecObject();
  mechanical->OfType("MechanicalFeature");
  auto plain = MakeSpecObject();
  plain->OfType("Sketch");
  EXPECT_CALL(*owner, GetSpecObject(_, _)).Times(0);
  // The three calls below each read position 0 of the list once. An element further on is never
  // fetched: a read at another position would not match and would fail the test.
  EXPECT_CALL(*owner, GetListSpecObject(Named("Inputs"), 0)).Times(3);
  HoldsList(*owner, "Inputs", {mechanical->AsValue(), plain->AsValue()});
  EXPECT_BALANCED(
      EXPECT_TRUE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Inputs", ZYMBaseUnknown_var(), true)));
  // The same two elements in the other order give the opposite answer. The second element would
  // qualify, but it is not looked at.
  HoldsList(*owner, "Inputs", {plain->AsValue(), mechanical->AsValue()});
  EXPECT_BALANCED(
      EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Inputs", ZYMBaseUnknown_var(), true)));
  // With an empty list the first read finds no element, and the answer is false.
  HoldsList(*owner, "Inputs", {});
  EXPECT_BALANCED(
      EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Inputs", ZYMBaseUnknown_var(), true)));
}

TEST(SpecAccessShapeModeler, ListFormLooksAtItsFirstElementOnly) {
  auto owner = MakeSpecObject({.shapeModeler = true});
  auto mechanical = MakeSpecObject();
  mechanical->OfType("MechanicalFeature");
  auto notAFeature = MakeSpecObject({.specObject = false});
  // Two calls are made with this element in the list, but it is asked its type once. In the first
  // list it stands behind an element that is not a spec object, and that first element already
  // settles the answer as false.
  EXPECT_CALL(*mechanical, IsSubTypeOf(_)).Times(1);
  EXPECT_BALANCED({
    EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(
        owner->AsFeature(), "Inputs", ZYMListValZYMBaseUnknown_var{notAFeature->AsValue(), mechanical->AsValue()}));
    EXPECT_TRUE(QORUtSpecAccess::IsGSMAttribute(
        owner->AsFeature(), "Inputs", ZYMListValZYMBaseUnknown_var{mechanical->AsValue(), notAFeature->AsValue()}));
  });
  // An empty list stands for an empty value: the attribute's current first element decides.
  HoldsList(*owner, "Inputs", {mechanical->AsValue()});
  // The single call allowed above has been used. A newer expectation is tried before older ones,
  // so this one takes the next type test and does not count against the earlier limit.
  EXPECT_CALL(*mechanical, IsSubTypeOf(_)).WillOnce(Return(1));
  EXPECT_BALANCED(
      EXPECT_TRUE(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Inputs", ZYMListValZYMBaseUnknown_var{})));
}

// The type test is reached by three routes: from the current single value, from the current first
// element of a list when an empty list is given, and from an element the caller passes in. The
// same throwing object serves all three, so none of the routes may swallow the error or turn it
// into a false answer.
TEST(SpecAccessShapeModeler, PlatformErrorOfATypeTestPassesToTheCallerBalanced) {
  auto owner = MakeSpecObject({.shapeModeler = true});
  auto current = MakeSpecObject();
  HoldsFeature(*owner, "Support", current.get());
  ON_CALL(*current, IsSubTypeOf(_)).WillByDefault([](const ZYMUnicodeString&) -> int {
    ZYMThrowError("TestError", "no type");
  });
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Support", ZYMBaseUnknown_var(), false),
                   ZYMError::ThrowSmartPtr));
  HoldsList(*owner, "Inputs", {current->AsValue()});
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Inputs", ZYMListValZYMBaseUnknown_var{}),
                   ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(EXPECT_THROW(
      QORUtSpecAccess::IsGSMAttribute(owner->AsFeature(), "Inputs", ZYMListValZYMBaseUnknown_var{current->AsValue()}),
      ZYMError::ThrowSmartPtr));
}

// --- Over the embedded modeler ------------------------------------------------------------------

class SpecAccessShapeModelerModel : public qor::test::BalancedFixture {
 protected:
  // The startups are shared by the suite and defined once, before the first test object exists.
  // The document below is created with each test object, so it always finds them in place, and
  // features made in one test do not reach the next.
  static void SetUpTestSuite() { qor::test::DefineFeatureReferenceStartups(); }
  qor::embedded::Document document_ = qor::embedded::CreateDocument("ShapeModeler");
};

TEST_F(SpecAccessShapeModelerModel, TypesOfTheModelerDecide) {
  ZYMISpecObject_var surface = qor::test::MakeFeature(document_, "FrSurface");
  ZYMISpecObject_var gsmSketch = qor::test::MakeFeature(document_, "QORCSSkGsmSketch");
  ZYMISpecObject_var pad = qor::test::MakeFeature(document_, "FrPad");
  ZYMISpecObject_var point = qor::test::MakeFeature(document_, "FrGsmPoint");
  ZYMISpecObject_var sketch = qor::test::MakeFeature(document_, "FrSketch");
  // The pad is given as the value to three different owners. It is accepted for the surface and
  // refused for the excluded sketch type and for the pad itself, so there the owner decides. The
  // surface also refuses the sketch, so there the value decides.
  EXPECT_BALANCED({
    EXPECT_TRUE(QORUtSpecAccess::IsGSMAttribute(surface, "Support", qor::test::AsValue(pad), false));
    EXPECT_TRUE(QORUtSpecAccess::IsGSMAttribute(surface, "Support", qor::test::AsValue(point), false));
    EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(surface, "Support", qor::test::AsValue(sketch), false));
    EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(gsmSketch, "Support", qor::test::AsValue(pad), false));
    EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(pad, "Profile", qor::test::AsValue(pad), false));
  });
  // An empty value: the attribute's current value decides.
  ZYMISpecAttrAccess_var(surface)->SetSpecObject("Support", point, 0, false);
  // Both attributes are set directly through the platform interface, so the service under test
  // plays no part in preparing its own input. The point was accepted and the sketch refused when
  // they were passed as values above; the same two answers are now expected when the service has
  // to find them itself.
  ZYMISpecAttrAccess_var(surface)->SetSpecObject("Inputs", sketch, 0, false);
  EXPECT_BALANCED({
    EXPECT_TRUE(QORUtSpecAccess::IsGSMAttribute(surface, "Support", ZYMBaseUnknown_var(), false));
    EXPECT_FALSE(QORUtSpecAccess::IsGSMAttribute(surface, "Inputs", ZYMBaseUnknown_var(), true));
  });
}

}  // namespace
