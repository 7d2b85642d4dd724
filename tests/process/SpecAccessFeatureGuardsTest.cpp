// A process in test mode, so that the read guard runs: how many times each feature-reference
// service asks the feature to vet a read and a write, on each of its paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "EventLogSandbox.h"
#include "FeatureValueMatchers.h"
#include "MockSpecObject.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "TestSupport.h"

using qor::test::HoldsFeature;
using qor::test::HoldsList;
using qor::test::MakeSpecObject;
using qor::test::MockSpecObject;
using qor::test::MockSpecObjectModel;
using ::testing::_;
using ::testing::Return;

namespace {

// Runs each service as a row of a table and counts the calls of the feature's two checks. The rows
// share one feature, so each relies on the values set up here being unchanged by the rows before
// it.
TEST(SpecAccessFeatureGuards, EachServiceVetsItsReadsAndWritesOncePerCallWhereItShould) {
  // These settings must precede the first guarded read, which fixes the gate for the rest of the
  // process. Without a debugger the gate depends on test mode, hence the single query expected at
  // the end.
  qor::embedded::OverrideDebuggerPresent(0);
  qor::embedded::SetTestMode(true);
  qor::embedded::SetDevelopmentStage(0);
  qor::test::EventLogSandbox sandbox;
  // Without a root folder the sandbox would point the event log at /out, so the test stops here.
  ASSERT_TRUE(sandbox.Ready());
  auto here = ZYMCreate<MockSpecObjectModel>();
  auto there = ZYMCreate<MockSpecObjectModel>();

  // The access check lets the feature vet its reads and writes, and key 1 selects CheckGetting1
  // and CheckSetting1. The shape modeler matters only to the rows that store the mechanical
  // feature.
  auto feature = MakeSpecObject({.shapeModeler = true, .accessCheck = true});
  feature->AnswerKey(1);
  feature->PlaceIn(here);
  auto held = MakeSpecObject();
  held->PlaceIn(here);
  held->OfType("Sketch");
  auto other = MakeSpecObject();
  other->PlaceIn(here);
  other->OfType("Sketch");
  auto mechanical = MakeSpecObject();
  mechanical->PlaceIn(here);
  mechanical->OfType("MechanicalFeature");
  auto foreign = MakeSpecObject();
  foreign->PlaceIn(there);
  // Both attributes start out holding the same feature, so storing held again is the unchanged
  // case, and storing other is a real change.
  HoldsFeature(*feature, "Profile", held.get());
  HoldsList(*feature, "Inputs", {held->AsValue()});
  // Return(S_OK) stores nothing, so "Profile" still holds held when the row after "SetFeature of a
  // new feature" runs.
  ON_CALL(*feature, SetFeature(_, _, _)).WillByDefault(Return(S_OK));
  ON_CALL(*feature, MoveSpecObject(_, _, _)).WillByDefault(Return(1));
  // Both checks agree, so a call goes on past its vetting. These defaults outlast the loop's
  // clearing, which drops expectations but keeps ON_CALL actions.
  ON_CALL(*feature, CheckGetting1()).WillByDefault(Return(true));
  ON_CALL(*feature, CheckSetting1()).WillByDefault(Return(true));

  ZYMBaseUnknown_var target;
  const QORUtHandlerOut unbound(&target, nullptr);
  struct Case {
    const char* what;
    std::function<void()> call;
    int reads;
    int writes;
  } cases[] = {
      {"GetFeature",
       [&] {
         // Declared inside the lambda so that its reference is released before EXPECT_BALANCED
         // compares the counts; the other rows with an out value do the same.
         ZYMBaseUnknown_var out;
         QORUtSpecAccess::GetFeature(feature->AsFeature(), "Profile", out);
       },
       1, 0},
      {"GetFeature, unbound out", [&] { QORUtSpecAccess::GetFeature(feature->AsFeature(), "Profile", unbound); }, 0, 0},
      {"GetFeatureArr by index",
       [&] {
         ZYMBaseUnknown_var out;
         QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", 0, out);
       },
       1, 0},
      {"GetFeatureArr at INT_MAX",
       [&] {
         ZYMBaseUnknown_var out;
         // INT_MAX + 1 does not fit in an int; this index is turned away before the feature is
         // asked, hence no read.
         QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", INT_MAX, out);
       },
       0, 0},
      {"GetFeatureArr whole list",
       [&] {
         ZYMListValZYMBaseUnknown_var list;
         QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Inputs", list);
       },
       1, 0},
      {"SetFeature of a new feature",
       [&] { QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", other->AsValue()); }, 1, 1},
      {"SetFeature of the held feature",
       [&] { QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", held->AsValue()); }, 1, 0},
      {"SetFeature of a foreign feature",
       [&] { QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", foreign->AsValue()); }, 0, 0},
      {"SetFeature through the shape modeler",
       [&] { QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", mechanical->AsValue()); }, 0, 0},
      {"SetFeatureArr by index",
       [&] { QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", 0, other->AsValue()); }, 0, 1},
      {"SetFeatureArr whole list",
       [&] {
         // The whole-list store reads the current list first: {held} against {other} differs, so
         // one read is followed by one write. The store by index above writes without that read.
         QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", ZYMListValZYMBaseUnknown_var{other->AsValue()});
       },
       1, 1},
      {"SetFeatureArr whole list unchanged",
       [&] {
         // {held} equals the current list, so the call ends after the comparing read and no write
         // is vetted.
         QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", ZYMListValZYMBaseUnknown_var{held->AsValue()});
       },
       1, 0},
      {"IsGSMAttribute of an empty value",
       [&] { QORUtSpecAccess::IsGSMAttribute(feature->AsFeature(), "Profile", ZYMBaseUnknown_var(), false); }, 1, 0},
      {"IsGSMAttribute of an empty list value",
       [&] { QORUtSpecAccess::IsGSMAttribute(feature->AsFeature(), "Inputs", ZYMBaseUnknown_var(), true); }, 1, 0},
      {"IsGSMAttribute of a value",
       [&] { QORUtSpecAccess::IsGSMAttribute(feature->AsFeature(), "Inputs", other->AsValue(), false); }, 0, 0},
      {"AppendFeature", [&] { QORUtSpecAccess::AppendFeature(feature->AsFeature(), "Inputs", other->AsValue()); }, 0,
       1},
      // The shape-modeler test reads the current value in place of the empty one.
      {"AppendFeature of an empty value", [&] { QORUtSpecAccess::AppendFeature(feature->AsFeature(), "Inputs", {}); },
       1, 1},
      {"RemoveFeature", [&] { QORUtSpecAccess::RemoveFeature(feature->AsFeature(), "Inputs", other->AsValue()); }, 0,
       1},
      {"AppendFeature through the shape modeler",
       [&] { QORUtSpecAccess::AppendFeature(feature->AsFeature(), "Inputs", mechanical->AsValue()); }, 0, 0},
      {"InsertAtPositionInArr",
       [&] { QORUtSpecAccess::InsertAtPositionInArr(feature->AsFeature(), "Inputs", 0, other->AsValue()); }, 0, 0},
      {"ChangePositionInArr",
       [&] { QORUtSpecAccess::ChangePositionInArr(feature->AsFeature(), "Inputs", other->AsValue(), 0); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Expectations must be set before the call and are verified and cleared after it, so that one
    // row's calls never count towards the next. A row with 0 fails on any call of that check.
    EXPECT_CALL(*feature, CheckGetting1()).Times(c.reads);
    EXPECT_CALL(*feature, CheckSetting1()).Times(c.writes);
    EXPECT_BALANCED(c.call());
    ::testing::Mock::VerifyAndClearExpectations(feature.get());
  }
  // All the vetted rows together asked for test mode once, at the first guard.
  EXPECT_EQ(qor::embedded::TestModeQueries(), 1);
}

}  // namespace
