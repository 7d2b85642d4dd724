// The write guard, and the read guard with its gate closed (this process has no debugger and does
// not run in test mode). The open gate is tested in processes of their own (tests/process).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MockFeature.h"
#include "QORAppUtilities.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "TestSupport.h"

using qor::test::MockFeature;
using qor::test::NiceFeature;
using qor::test::ReportRecorder;
using qor::test::VettingFeature;
using ::testing::_;
using ::testing::Return;
using ::testing::StrEq;

namespace {

// Expected in the file field of both the soft report and the hard assertion that follows it. The
// backslashes are escaped here, so the compared text holds single ones.
constexpr const char* kAccessSource = "QORObjectUtilities\\QORUtSpecUtilities.m\\src\\QORUtSpecAccess";

class SpecAccessGuards : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running. TearDown still runs afterwards, which
    // merely sets the stage to 0 again.
    if (QORUtIsDebuggerPresent()) GTEST_SKIP() << "a debugger opens the read-guard gate";
    // Two tests raise the stage to 1. Resetting it before and after each test keeps that from
    // reaching the next one, even when an assertion ends a body early.
    qor::embedded::SetDevelopmentStage(0);
  }
  void TearDown() override { qor::embedded::SetDevelopmentStage(0); }

  // Built anew with the fixture object for each test, so most tests can compare the count
  // directly, without a baseline.
  ReportRecorder reports_;
};

TEST_F(SpecAccessGuards, ClosedGateReadsWithoutAskingTheFeature) {
  auto feature = VettingFeature(1);
  EXPECT_CALL(*feature, CheckGetting1()).Times(0);
  // The closed gate ends the guard before the attribute is even looked up, while the read itself
  // still goes through and delivers 5.
  EXPECT_CALL(*feature, GetAttrKey(_)).Times(0);
  EXPECT_CALL(*feature, GetInteger(StrEq("Length"), 0)).WillOnce(Return(5));
  int value = 0;
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::GetInt(feature->AsFeature(), "Length", &value), S_OK));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(reports_.Count(), 0u);
}

// At stage 0 a refusal is only advice: the check answers false twice, two reports are recorded,
// and both writes still reach the platform and return its S_OK. Writing the same value to the same
// name twice shows that a repeated refusal is not reported just once.
TEST_F(SpecAccessGuards, RefusedWriteIsReportedOnEveryWriteAndStillMade) {
  auto feature = VettingFeature(1);
  EXPECT_CALL(*feature, CheckSetting1()).Times(2).WillRepeatedly(Return(false));
  EXPECT_CALL(*feature, SetInteger(StrEq("Length"), 3, 0)).Times(2).WillRepeatedly(Return(S_OK));
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetInt(feature->AsFeature(), "Length", 3), S_OK);
    EXPECT_EQ(QORUtSpecAccess::SetInt(feature->AsFeature(), "Length", 3), S_OK);
  });
  const auto reports = reports_.Reports();
  // Fatal, because the lines below index into the vector.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[0].hard);
  EXPECT_EQ(reports[0].expression, "ok");
  EXPECT_EQ(reports[0].message, "Incorrect Setting of parameter");
  EXPECT_EQ(reports[0].file, kAccessSource);
  // Only a positive line is required, so edits that move the reporting line do not break the test.
  EXPECT_GT(reports[0].line, 0);
}

TEST_F(SpecAccessGuards, KindSelectsTheCheckAndOtherKindsAreNotChecked) {
  struct Case {
    // Kind 1 runs the first setting check, kind 2 the second, and 0 and 3 run neither. The other
    // two fields are the expected numbers of calls.
    int kind;
    int setting1;
    int setting2;
  } cases[] = {{1, 1, 0}, {2, 0, 1}, {0, 0, 0}, {3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto feature = VettingFeature(c.kind);
    EXPECT_CALL(*feature, CheckSetting1()).Times(c.setting1).WillRepeatedly(Return(false));
    EXPECT_CALL(*feature, CheckSetting2()).Times(c.setting2).WillRepeatedly(Return(false));
    EXPECT_CALL(*feature, CheckGetting1()).Times(0);
    EXPECT_CALL(*feature, CheckGetting2()).Times(0);
    // The recorder spans all four rounds, so each round is measured as a difference: the total
    // goes from 0 to 1 for kind 1, to 2 for kind 2, then stays at 2.
    const std::size_t before = reports_.Count();
    EXPECT_BALANCED(QORUtSpecAccess::SetDouble(feature->AsFeature(), "Length", 1.0));
    EXPECT_EQ(reports_.Count() - before, static_cast<std::size_t>(c.setting1 + c.setting2));
  }
}

TEST_F(SpecAccessGuards, AcceptedWritesAndFeaturesWithoutTheCheckReportNothing) {
  auto accepting = VettingFeature(2);
  EXPECT_CALL(*accepting, CheckSetting2()).WillOnce(Return(true));
  // This feature does answer a key of kind 1, so its silence comes from not offering the access
  // check, not from an unknown name.
  auto notVetting = ZYMCreate<NiceFeature>();
  notVetting->AnswerKey(1);
  EXPECT_BALANCED({
    QORUtSpecAccess::SetString(accepting->AsFeature(), "Label", "x");
    QORUtSpecAccess::SetString(notVetting->AsFeature(), "Label", "x");
  });
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(SpecAccessGuards, UnknownAttributeIsNotChecked) {
  auto feature = ZYMCreate<NiceFeature>(MockFeature::Offers{.accessCheck = true});  // no key for any name
  // The kind is asked of a key, so without one the guard stops early. The write goes on
  // regardless, as integer 1 for true, and the platform's refusal comes back unchanged.
  EXPECT_CALL(*feature, GetAttrKind(_)).Times(0);
  EXPECT_CALL(*feature, CheckSetting1()).Times(0);
  EXPECT_CALL(*feature, SetInteger(StrEq("Nothing"), 1, 0)).WillOnce(Return(E_INVALIDARG));
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetBool(feature->AsFeature(), "Nothing", true), E_INVALIDARG));
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(SpecAccessGuards, DevelopmentStageRaisesTheHardAssertionAfterTheReport) {
  qor::embedded::SetDevelopmentStage(1);
  auto feature = VettingFeature(1);
  EXPECT_CALL(*feature, CheckSetting1()).WillOnce(Return(false));
  // The assertion throws out of the guard, which runs before the write, so the platform is never
  // reached.
  EXPECT_CALL(*feature, SetInteger(_, _, _)).Times(0);
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetInt(feature->AsFeature(), "Length", 3), ZYMError::ThrowSmartPtr));
  const auto reports = reports_.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[0].hard);
  EXPECT_TRUE(reports[1].hard);
  EXPECT_EQ(reports[1].expression, "(\"Incorrect Setting of parameter\", ok)");
  EXPECT_EQ(reports[1].file, kAccessSource);
  EXPECT_EQ(reports[1].line, reports[0].line) << "the hard assertion names the line of the report";
}

TEST_F(SpecAccessGuards, HardAssertionThatReturnsLetsTheWriteGoAhead) {
  qor::embedded::SetDevelopmentStage(1);
  // The hard assertion is now recorded but returns, which gives two entries, the soft report and
  // the assertion, followed by the write.
  qor::embedded::SetHardAssertionRaises(false);
  auto feature = VettingFeature(2);
  EXPECT_CALL(*feature, CheckSetting2()).WillOnce(Return(false));
  EXPECT_CALL(*feature, SetInteger(StrEq("Length"), 3, 0)).WillOnce(Return(S_OK));
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetInt(feature->AsFeature(), "Length", 3), S_OK));
  // TearDown resets only the stage, so this switch must be put back here.
  qor::embedded::SetHardAssertionRaises(true);
  EXPECT_EQ(reports_.Count(), 2u);
}

TEST_F(SpecAccessGuards, ThrowingCheckPassesToTheCallerBalanced) {
  auto feature = VettingFeature(1);
  // The return type is spelled out because the body only throws and the action has to yield a
  // bool.
  EXPECT_CALL(*feature, CheckSetting1()).WillOnce([]() -> bool { ZYMThrowError("TestError", "check failed"); });
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetInt(feature->AsFeature(), "Length", 3), ZYMError::ThrowSmartPtr));
}

}  // namespace
