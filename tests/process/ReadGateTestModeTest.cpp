// A process without a debugger that runs in test mode: the first read guard asks both once, and
// the gate stays as computed even when test mode is switched off afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MockFeature.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "TestSupport.h"

using ::testing::Return;

namespace {

TEST(ReadGateInTestMode, ComputedOnceByConcurrentFirstReadsAndFixedAfterwards) {
  qor::embedded::OverrideDebuggerPresent(0);
  qor::embedded::SetTestMode(true);
  qor::test::ReportRecorder reports;
  auto feature = qor::test::VettingFeature(1);
  ON_CALL(*feature, CheckGetting1()).WillByDefault(Return(false));

  constexpr int kThreads = 16;
  std::vector<std::thread> readers;
  for (int t = 0; t < kThreads; ++t) {
    readers.emplace_back([&] {
      int value = 0;
      QORUtSpecAccess::GetInt(feature->AsFeature(), "Count", &value);
    });
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(qor::embedded::DebuggerQueries(), 1);
  EXPECT_EQ(qor::embedded::TestModeQueries(), 1);
  EXPECT_EQ(reports.Count(), static_cast<std::size_t>(kThreads));

  qor::embedded::SetTestMode(false);
  int value = 0;
  EXPECT_BALANCED(QORUtSpecAccess::GetInt(feature->AsFeature(), "Count", &value));
  EXPECT_EQ(reports.Count(), static_cast<std::size_t>(kThreads + 1));
  EXPECT_EQ(qor::embedded::TestModeQueries(), 1);
}

}  // namespace
