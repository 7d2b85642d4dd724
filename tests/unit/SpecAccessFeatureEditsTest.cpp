// Feature lists edited one feature at a time: append and remove (shape-modeler branch first, then
// the guarded ordinary branch), insert and move (by key, unguarded). Over mocks first, then over
// the embedded modeler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "EventLogSandbox.h"
#include "FeatureReferenceModel.h"
#include "FeatureValueMatchers.h"
#include "MockSpecObject.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "TestSupport.h"
#include "VettingFeatureFixture.h"

using qor::test::ByKey;
using qor::test::Designates;
using qor::test::MakeSpecObject;
using qor::test::MockSpecObject;
using qor::test::MockSpecObjectModel;
using qor::test::NiceSpecObject;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrEq;

namespace {

// The two edits that share a shape: append and remove.
enum class Edit { kAppend, kRemove };

// Both services are driven on the attribute "Inputs", the name the ordinary-edit helpers below
// also expect, so a change to it here has to be made there too.
HRESULT Apply(Edit edit, MockSpecObject& feature, const ZYMBaseUnknown_var& value) {
  return edit == Edit::kAppend ? QORUtSpecAccess::AppendFeature(feature.AsFeature(), "Inputs", value)
                               : QORUtSpecAccess::RemoveFeature(feature.AsFeature(), "Inputs", value);
}
const char* NameOf(Edit edit) { return edit == Edit::kAppend ? "AppendFeature" : "RemoveFeature"; }

// The ordinary edit of the platform that `edit` calls, expected once with value and answering code.
void ExpectOrdinaryEdit(Edit edit, MockSpecObject& feature, ZYMBaseUnknown* value, HRESULT code) {
  // An append is the platform's plain write at position 0. Real positions start at 1, which is why
  // insert and move pass index + 1 and an append never does.
  if (edit == Edit::kAppend) {
    EXPECT_CALL(feature, SetSpecObject(StrEq("Inputs"), Designates(value), 0, false)).WillOnce(Return(code));
  } else {
    EXPECT_CALL(feature, RemoveSpecObject(StrEq("Inputs"), Designates(value))).WillOnce(Return(code));
  }
}
void ExpectNoOrdinaryEdit(MockSpecObject& feature) {
  // Both edits are forbidden whatever edit is under test, so an append that strayed into a
  // removal, or the reverse, would fail as well.
  EXPECT_CALL(feature, SetSpecObject(_, _, _, _)).Times(0);
  EXPECT_CALL(feature, RemoveSpecObject(_, _)).Times(0);
}
// The shape modeler's edit that `edit` calls, expected once with the key and value.
void ExpectShapeModelerEdit(Edit edit, MockSpecObject& feature, ZYMISpecAttrKey* key, ZYMBaseUnknown* value,
                            HRESULT code) {
  // As on the ordinary branch, position 0 stands for "at the end"; only the attribute is named
  // differently, by key instead of by string.
  if (edit == Edit::kAppend) {
    EXPECT_CALL(feature, SetFeature(key, Designates(value), 0)).WillOnce(Return(code));
  } else {
    EXPECT_CALL(feature, RemoveFeature(key, Designates(value))).WillOnce(Return(code));
  }
}

class SpecAccessFeatureEdits : public qor::test::VettingFeatureFixture {
 protected:
  // The default type goes with the ordinary branch. Tests that want the shape-modeler branch pass
  // "GSMInternal" or "MechanicalFeature" and pair the value with a feature made with shapeModeler
  // = true; neither half is used alone for it.
  ZYMVar<NiceSpecObject> Value(const char* type = "Sketch") {
    auto value = MakeSpecObject();
    value->OfType(type);
    return value;
  }
};

// --- Append and remove --------------------------------------------------------------------------

TEST_F(SpecAccessFeatureEdits, OrdinaryEditIsGuardedAndReturnsThePlatformsCode) {
  // Declared outside the loop so that it gathers the reports of both edits: one failed check each,
  // 2 in total.
  qor::test::ReportRecorder reports;
  for (Edit edit : {Edit::kAppend, Edit::kRemove}) {
    SCOPED_TRACE(NameOf(edit));
    auto feature = VettingFeature();
    auto value = Value();
    // The sequence ties the guard to run before the edit. It lives for one pass of the loop, so
    // each edit gets an order of its own.
    InSequence order;
    EXPECT_CALL(*feature, CheckSetting1()).WillOnce(Return(false));  // reported; the edit still happens
    // The platform answers with a refusal so that the result can be seen to be its own code,
    // neither turned into S_OK nor replaced because the guard complained.
    ExpectOrdinaryEdit(edit, *feature, value->AsFeature(), qor::test::kPlatformRefusal);
    EXPECT_BALANCED(EXPECT_EQ(Apply(edit, *feature, value->AsValue()), qor::test::kPlatformRefusal));
  }
  // An assertion rather than an expectation: with no report recorded, the next line would index an
  // empty list.
  ASSERT_EQ(reports.Count(), 2u);
  EXPECT_EQ(reports.Reports()[0].message, "Incorrect Setting of parameter");
}

// Unlike a single write, an edit refuses an empty value or one that is not a feature, after the
// guard has run.
TEST_F(SpecAccessFeatureEdits, EmptyOrNonFeatureValuesAndFeaturesWithoutAccessAreRefusedAfterTheGuard) {
  for (Edit edit : {Edit::kAppend, Edit::kRemove}) {
    SCOPED_TRACE(NameOf(edit));
    auto feature = VettingFeature();
    // This object exists but does not offer the feature interface, which makes it a different case
    // from an empty handle; both must end in the same refusal.
    auto notAFeature = MakeSpecObject({.specObject = false});
    auto withoutAccess = MakeSpecObject({.attributeAccess = false});
    // Two of the three calls below go to this feature, and each runs the guard once before its
    // value is refused. The third call goes to withoutAccess, whose guard is not counted here.
    EXPECT_CALL(*feature, CheckSetting1()).Times(2).WillRepeatedly(Return(true));
    ExpectNoOrdinaryEdit(*feature);
    ExpectNoOrdinaryEdit(*withoutAccess);
    EXPECT_BALANCED({
      EXPECT_EQ(Apply(edit, *feature, ZYMBaseUnknown_var()), E_INVALIDARG);
      EXPECT_EQ(Apply(edit, *feature, notAFeature->AsValue()), E_INVALIDARG);
      EXPECT_EQ(Apply(edit, *withoutAccess, Value()->AsValue()), E_INVALIDARG);
    });
  }
}

// Contrast with SetFeature, which answers S_FALSE for a feature already held and E_FAIL for one of
// another model. An append does neither comparison, so callers that need unique or local entries
// must check for themselves.
TEST_F(SpecAccessFeatureEdits, AppendingTwiceWritesTwiceAndAppendingAForeignFeatureIsNotChecked) {
  auto here = ZYMCreate<MockSpecObjectModel>();
  auto there = ZYMCreate<MockSpecObjectModel>();
  auto feature = VettingFeature();
  feature->PlaceIn(here);
  auto foreign = Value();
  foreign->PlaceIn(there);
  // The same value is expected twice with the same arguments; dropping the second write as a
  // duplicate would break the count.
  EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(foreign->AsFeature()), 0, false))
      .Times(2)
      .WillRepeatedly(Return(S_OK));
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::AppendFeature(feature->AsFeature(), "Inputs", foreign->AsValue()), S_OK);
    EXPECT_EQ(QORUtSpecAccess::AppendFeature(feature->AsFeature(), "Inputs", foreign->AsValue()), S_OK);
  });
  // A model check that refused or dropped the foreign feature would have logged a line, as the
  // whole-list write does.
  EXPECT_EQ(sandbox_.EventLogsFound().size(), 0u);
}

TEST_F(SpecAccessFeatureEdits, ShapeModelerEditThatSucceedsIsTheResultAndRunsNoGuard) {
  for (Edit edit : {Edit::kAppend, Edit::kRemove}) {
    // S_FALSE is 1, a success code like S_OK, so it must end the edit too. Testing the answer for
    // equality with S_OK would wrongly send it on to the ordinary branch.
    for (HRESULT answer : {S_OK, S_FALSE}) {
      SCOPED_TRACE(std::string(NameOf(edit)) + " answer " + std::to_string(answer));
      auto feature = VettingFeature({.shapeModeler = true});
      auto value = Value("GSMInternal");
      ExpectShapeModelerEdit(edit, *feature, feature->Key(), value->AsFeature(), answer);
      // The guard belongs to the ordinary branch alone, so an edit the shape modeler completes
      // must not reach it.
      EXPECT_CALL(*feature, CheckSetting1()).Times(0);
      ExpectNoOrdinaryEdit(*feature);
      EXPECT_BALANCED(EXPECT_EQ(Apply(edit, *feature, value->AsValue()), answer));
    }
  }
}

TEST_F(SpecAccessFeatureEdits, ShapeModelerEditThatFailsFallsBackToTheGuardedOrdinaryEdit) {
  for (Edit edit : {Edit::kAppend, Edit::kRemove}) {
    SCOPED_TRACE(NameOf(edit));
    auto feature = VettingFeature({.shapeModeler = true});
    auto value = Value("MechanicalFeature");
    // Three steps in a fixed order: the shape modeler's attempt, the guard, the ordinary edit. The
    // E_FAIL of the first is dropped, and the caller sees only the code of the last.
    InSequence order;
    ExpectShapeModelerEdit(edit, *feature, feature->Key(), value->AsFeature(), E_FAIL);
    EXPECT_CALL(*feature, CheckSetting1()).WillOnce(Return(true));
    ExpectOrdinaryEdit(edit, *feature, value->AsFeature(), qor::test::kPlatformRefusal);
    EXPECT_BALANCED(EXPECT_EQ(Apply(edit, *feature, value->AsValue()), qor::test::kPlatformRefusal));
  }
}

TEST_F(SpecAccessFeatureEdits, ShapeModelerBranchHandsAMissingKeyOnAndFailsWithoutAttributeAccess) {
  for (Edit edit : {Edit::kAppend, Edit::kRemove}) {
    SCOPED_TRACE(NameOf(edit));
    // Made without the vetting fixture so that the key lookup finds nothing. The null key is still
    // handed to the shape modeler, and its failure leads to the ordinary edit, whose E_INVALIDARG
    // becomes the result.
    auto unknownName = MakeSpecObject({.shapeModeler = true});  // no key for any name
    // Lacking attribute access gives E_FAIL on this branch, not the E_INVALIDARG of the ordinary
    // one, and there is no fallback.
    auto withoutAccess = MakeSpecObject({.attributeAccess = false, .shapeModeler = true});
    auto value = Value("MechanicalFeature");
    ExpectShapeModelerEdit(edit, *unknownName, nullptr, value->AsFeature(), E_FAIL);
    ExpectOrdinaryEdit(edit, *unknownName, value->AsFeature(), E_INVALIDARG);
    EXPECT_CALL(*withoutAccess, SetFeature(_, _, _)).Times(0);
    EXPECT_CALL(*withoutAccess, RemoveFeature(_, _)).Times(0);
    EXPECT_BALANCED({
      EXPECT_EQ(Apply(edit, *unknownName, value->AsValue()), E_INVALIDARG);
      EXPECT_EQ(Apply(edit, *withoutAccess, value->AsValue()), E_FAIL);
    });
  }
}

// --- Insert and move ----------------------------------------------------------------------------

TEST_F(SpecAccessFeatureEdits, InsertGivesThePlatformPositionPlusOneByKeyUnguarded) {
  // The platform counts from 1, so 0 becomes 1 and 2 becomes 3. INT_MAX - 1 becomes INT_MAX, the
  // last index whose increment does not overflow; INT_MAX itself is among the refusals below.
  for (int position : {0, 2, INT_MAX - 1}) {
    SCOPED_TRACE(position);
    // A shape-modeler feature and a mechanical value: still neither the test nor the guard.
    auto feature = VettingFeature({.shapeModeler = true});
    auto value = Value("MechanicalFeature");
    // The type of neither object may even be asked, which shows that the branch is not considered
    // at all rather than considered and declined.
    EXPECT_CALL(*feature, IsSubTypeOf(_)).Times(0);
    EXPECT_CALL(*value, IsSubTypeOf(_)).Times(0);
    EXPECT_CALL(*feature, CheckSetting1()).Times(0);
    EXPECT_CALL(*feature, SetFeature(_, _, _)).Times(0);
    EXPECT_CALL(*feature, InsertSpecObject(feature->Key(), Designates(value->AsFeature()), position + 1))
        .WillOnce(Return(qor::test::kPlatformRefusal));
    EXPECT_BALANCED(
        EXPECT_EQ(QORUtSpecAccess::InsertAtPositionInArr(feature->AsFeature(), "Inputs", position, value->AsValue()),
                  qor::test::kPlatformRefusal));
  }
}

TEST_F(SpecAccessFeatureEdits, MoveSucceedsUnlessThePlatformAnswersZero) {
  struct Case {
    // The platform's answer is an int, not an HRESULT, and reads the other way round: 0, which
    // would be S_OK, means failure, while -1, which would be a failing code, counts as success.
    // Passing it through unconverted would invert the result.
    int answer;
    HRESULT result;
  } cases[] = {{3, S_OK}, {1, S_OK}, {-1, S_OK}, {0, E_FAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    auto feature = VettingFeature({.shapeModeler = true});
    auto value = Value("MechanicalFeature");
    EXPECT_CALL(*feature, IsSubTypeOf(_)).Times(0);
    EXPECT_CALL(*feature, CheckSetting1()).Times(0);
    // The caller's index 2 arrives as position 3, by the same index + 1 rule as an insert.
    EXPECT_CALL(*feature, MoveSpecObject(feature->Key(), Designates(value->AsFeature()), 3)).WillOnce(Return(c.answer));
    EXPECT_BALANCED(
        EXPECT_EQ(QORUtSpecAccess::ChangePositionInArr(feature->AsFeature(), "Inputs", value->AsValue(), 2), c.result));
  }
}

TEST_F(SpecAccessFeatureEdits, InsertAndMoveRefusals) {
  auto feature = MakeSpecObject();  // no key for any name
  // This one does have a key, so a refusal on it can only come from the value or the index.
  auto keyed = MakeSpecObject();
  keyed->AnswerKey(0);
  auto withoutAccess = MakeSpecObject({.attributeAccess = false});
  auto notAFeature = MakeSpecObject({.specObject = false});
  auto value = Value();
  // Every refusal has to happen before the platform's insert or move is called, on each of the
  // three objects.
  for (auto* object : {feature.get(), keyed.get(), withoutAccess.get()}) {
    EXPECT_CALL(*object, InsertSpecObject(_, _, _)).Times(0);
    EXPECT_CALL(*object, MoveSpecObject(_, _, _)).Times(0);
  }
  EXPECT_CALL(*keyed, GetAttrKey(_)).Times(0);  // the value and the index are refused first
  struct Case {
    const char* what;
    // A plain pointer, so that a row can hold null; the handles declared above keep the objects
    // alive for the whole loop.
    NiceSpecObject* feature;
    ZYMBaseUnknown_var value;
    int position;
  } cases[] = {{"no such attribute", feature.get(), value->AsValue(), 0},
               {"no attribute access", withoutAccess.get(), value->AsValue(), 0},
               {"a null feature", nullptr, value->AsValue(), 0},
               {"an empty value", keyed.get(), ZYMBaseUnknown_var(), 0},
               {"a value that is not a feature", keyed.get(), notAFeature->AsValue(), 0},
               {"position INT_MAX", keyed.get(), value->AsValue(), INT_MAX}};
  // Each row is tried on both services, since insert and move share these preconditions and the
  // same E_INVALIDARG.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null row must stay null here: calling AsFeature through it would fail in the test before
    // the service was reached.
    ZYMBaseUnknown* object = c.feature ? c.feature->AsFeature() : nullptr;
    EXPECT_BALANCED({
      EXPECT_EQ(QORUtSpecAccess::InsertAtPositionInArr(object, "Inputs", c.position, c.value), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::ChangePositionInArr(object, "Inputs", c.value, c.position), E_INVALIDARG);
    });
  }
}

TEST_F(SpecAccessFeatureEdits, PlatformErrorsPassToTheCallerBalanced) {
  // The return type is spelled out because a body that only throws would deduce void, which does
  // not fit methods that return a code.
  const auto raise = [](auto&&...) -> HRESULT { ZYMThrowError("TestError", "the platform failed"); };
  auto feature = VettingFeature({.shapeModeler = true});
  auto plain = Value();
  auto mechanical = Value("MechanicalFeature");
  // These are defaults, not expectations: the ordinary and the shape modeler's edits both raise,
  // so the error arrives whichever branch a value takes.
  ON_CALL(*feature, SetSpecObject(_, _, _, _)).WillByDefault(raise);
  ON_CALL(*feature, RemoveSpecObject(_, _)).WillByDefault(raise);
  ON_CALL(*feature, SetFeature(_, _, _)).WillByDefault(raise);
  ON_CALL(*feature, RemoveFeature(_, _)).WillByDefault(raise);
  ON_CALL(*feature, InsertSpecObject(_, _, _)).WillByDefault(raise);
  // The move returns int, so it gets an action of its own.
  ON_CALL(*feature, MoveSpecObject(_, _, _)).WillByDefault([](auto&&...) -> int { ZYMThrowError("TestError", "no"); });
  for (const ZYMBaseUnknown_var& value : {plain->AsValue(), mechanical->AsValue()}) {
    EXPECT_BALANCED(
        EXPECT_THROW(QORUtSpecAccess::AppendFeature(feature->AsFeature(), "Inputs", value), ZYMError::ThrowSmartPtr));
    EXPECT_BALANCED(
        EXPECT_THROW(QORUtSpecAccess::RemoveFeature(feature->AsFeature(), "Inputs", value), ZYMError::ThrowSmartPtr));
  }
  // One value is enough for insert and move, since they do not choose a branch by its type.
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecAccess::InsertAtPositionInArr(feature->AsFeature(), "Inputs", 0, plain->AsValue()),
                   ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecAccess::ChangePositionInArr(feature->AsFeature(), "Inputs", plain->AsValue(), 0),
                   ZYMError::ThrowSmartPtr));
}

// --- Over the embedded modeler ------------------------------------------------------------------

class SpecAccessFeatureEditsModel : public qor::test::BalancedFixture {
 protected:
  static void SetUpTestSuite() { qor::test::DefineFeatureReferenceStartups(); }
  void SetUp() override {
    pad_ = qor::test::MakeFeature(document_, "FrPad");
    // Creates the sketches in the document without linking them, so "Inputs" starts out empty and
    // Value(0), Value(1) and Value(2) are A, B and C.
    for (const char* name : {"A", "B", "C"}) features_.push_back(qor::test::MakeFeature(document_, "FrSketch", name));
  }
  // Reads the list back through the service and reduces it to names, so that order and duplicates
  // can be compared directly.
  std::vector<std::string> Inputs() {
    ZYMListValZYMBaseUnknown_var list;
    QORUtSpecAccess::GetFeatureArr(pad_, "Inputs", list);
    return qor::test::NamesOf(list);
  }
  // The index is not checked; only 0 to 2 are valid.
  ZYMBaseUnknown_var Value(int i) const { return qor::test::AsValue(features_[static_cast<std::size_t>(i)]); }

  // Declared before the feature handles so that it is destroyed after them, as members go in
  // reverse order.
  qor::embedded::Document document_ = qor::embedded::CreateDocument("Edits");
  ZYMISpecObject_var pad_;
  std::vector<ZYMISpecObject_var> features_;
};

TEST_F(SpecAccessFeatureEditsModel, ListIsEditedOneFeatureAtATime) {
  // Two appends give A, B; the insert at index 0 then puts C in front of both.
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::AppendFeature(pad_, "Inputs", Value(0)), S_OK);
    EXPECT_EQ(QORUtSpecAccess::AppendFeature(pad_, "Inputs", Value(1)), S_OK);
    EXPECT_EQ(QORUtSpecAccess::InsertAtPositionInArr(pad_, "Inputs", 0, Value(2)), S_OK);
  });
  EXPECT_EQ(Inputs(), (std::vector<std::string>{"C", "A", "B"}));
  // The index is the place in the finished list: C goes from 0 to 2 and ends last. Counting in the
  // list before the move, and placing C in front of B, would give A, C, B.
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::ChangePositionInArr(pad_, "Inputs", Value(2), 2), S_OK));
  EXPECT_EQ(Inputs(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::RemoveFeature(pad_, "Inputs", Value(1)), S_OK));
  EXPECT_EQ(Inputs(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(SpecAccessFeatureEditsModel, EditsTheModelerCannotMakeAreItsAnswers) {
  // With A alone in the list, B is a real feature that is merely absent from it, which separates
  // that case from a missing attribute.
  ASSERT_EQ(QORUtSpecAccess::AppendFeature(pad_, "Inputs", Value(0)), S_OK);
  // Two kinds of refusal: a feature that is not in the list gives E_FAIL, an attribute the pad
  // does not have gives E_INVALIDARG.
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::RemoveFeature(pad_, "Inputs", Value(1)), E_FAIL) << "not in the list";
    EXPECT_EQ(QORUtSpecAccess::ChangePositionInArr(pad_, "Inputs", Value(1), 0), E_FAIL) << "not in the list";
    EXPECT_EQ(QORUtSpecAccess::ChangePositionInArr(pad_, "NoSuchAttribute", Value(0), 0), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::InsertAtPositionInArr(pad_, "NoSuchAttribute", 0, Value(0)), E_INVALIDARG);
  });
  // None of the refused edits may leave a trace in the list.
  EXPECT_EQ(Inputs(), (std::vector<std::string>{"A"}));
}

}  // namespace
