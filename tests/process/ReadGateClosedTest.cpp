// A process without a debugger and not in test mode: the gate closes for good, so reads never ask
// the feature, even after test mode is switched on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MockFeature.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "TestSupport.h"

using ::testing::_;

namespace {

TEST(ReadGateClosed, StaysClosedOnceComputed) {
  qor::embedded::OverrideDebuggerPresent(0);
  qor::embedded::SetTestMode(false);
  qor::test::ReportRecorder reports;
  auto feature = qor::test::VettingFeature(1);
  EXPECT_CALL(*feature, GetAttrKey(_)).Times(0);
  EXPECT_CALL(*feature, CheckGetting1()).Times(0);
  bool value = true;
  ZYMListValZYMBaseUnknown_var list;
  EXPECT_BALANCED({
    QORUtSpecAccess::GetBool(feature->AsFeature(), "Visible", &value);
    qor::embedded::SetTestMode(true);
    QORUtSpecAccess::GetBool(feature->AsFeature(), "Visible", &value);
    QORUtSpecAccess::GetFeatureArr(feature->AsFeature(), "Holes", list);
  });
  EXPECT_EQ(qor::embedded::TestModeQueries(), 1);
  EXPECT_EQ(reports.Count(), 0u);
}

}  // namespace
