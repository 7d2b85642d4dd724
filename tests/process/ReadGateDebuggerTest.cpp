// A process whose first read guard finds a debugger attached: the gate opens without asking for
// test mode, and every refused read is reported while the read still returns its value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MockFeature.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "TestSupport.h"

using ::testing::Return;

namespace {

TEST(ReadGateWithDebugger, OpensWithoutAskingForTestModeAndReportsEveryRefusedRead) {
  qor::embedded::OverrideDebuggerPresent(1);
  qor::embedded::SetTestMode(false);
  qor::test::ReportRecorder reports;
  auto feature = qor::test::VettingFeature(2);
  // Each of the three reads asks the feature once and is refused, yet still returns S_OK and 2.5:
  // with the development stage off, a refusal only adds a report.
  EXPECT_CALL(*feature, CheckGetting2()).Times(3).WillRepeatedly(Return(false));
  EXPECT_CALL(*feature, CheckGetting1()).Times(0);
  ON_CALL(*feature, GetReal(::testing::_, 0)).WillByDefault(Return(2.5));

  double value = 0;
  EXPECT_BALANCED({
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QORUtSpecAccess::GetDouble(feature->AsFeature(), "Length", &value), S_OK);
  });
  EXPECT_EQ(value, 2.5);
  // The debugger's answer settles the gate by itself, so test mode is never queried, and three
  // reads share one debugger query because the result is kept.
  EXPECT_EQ(qor::embedded::TestModeQueries(), 0);
  EXPECT_EQ(qor::embedded::DebuggerQueries(), 1);
  const auto recorded = reports.Reports();
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].message, "Incorrect Getting of parameter");
  EXPECT_EQ(recorded[0].expression, "ok");
}

// Sets no debugger answer of its own: it relies on the gate the test above opened in this process,
// so it has to run after it.
TEST(ReadGateWithDebugger, DevelopmentStageRaisesTheHardAssertionOfTheRead) {
  qor::embedded::SetDevelopmentStage(1);
  qor::test::ReportRecorder reports;
  auto feature = qor::test::VettingFeature(1);
  EXPECT_CALL(*feature, CheckGetting1()).WillOnce(Return(false));
  int value = 0;
  // The references must balance even though the read is left by an exception.
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecAccess::GetInt(feature->AsFeature(), "Count", &value), ZYMError::ThrowSmartPtr));
  // Reset before the ASSERT below, which would leave the test early with the stage still on.
  qor::embedded::SetDevelopmentStage(0);
  const auto recorded = reports.Reports();
  // One refused read gives two reports here, the hard one second.
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_TRUE(recorded[1].hard);
  EXPECT_EQ(recorded[1].expression, "(\"Incorrect Getting of parameter\", ok)");
}

}  // namespace
