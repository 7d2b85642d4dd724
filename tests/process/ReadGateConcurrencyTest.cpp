// The read-guard gate in a process without a debugger that runs in test mode: many threads making
// the first reads of the process at once compute it exactly once, and every read is vetted (each
// refused read reports once).
#include <gtest/gtest.h>

#include <vector>

#include "ConcurrentFirstReads.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "ServiceModel.h"

namespace {

TEST(ReadGateConcurrency, ManyFirstReadsAtOnceComputeItOnce) {
  using namespace qor::embedded;
  OverrideDebuggerPresent(0);
  SetTestMode(true);
  qor::test::DefineServiceStartups();
  qor::test::ReportRecorder reports;

  constexpr int kThreads = 64;
  const qor::test::CountingFeatures features = qor::test::MakeCountingFeatures(kThreads);
  ASSERT_EQ(features.unwritten, 0);
  const std::vector<ZYMISpecObject_var>& counters = features.counters;

  const int wrong = qor::test::ReadAllAtOnce(counters);

  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(DebuggerQueries(), 1) << "the gate is computed once";
  EXPECT_EQ(TestModeQueries(), 1);
  EXPECT_EQ(reports.Count(), static_cast<std::size_t>(kThreads)) << "every refused read reports once";
}

}  // namespace
