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
  qor::test::StartInTestModeWithoutDebugger();
  qor::test::ReportRecorder reports;

  constexpr int kThreads = 64;
  const qor::test::CountingFeatures features = qor::test::MakeCountingFeatures(kThreads);
  ASSERT_EQ(features.unwritten, 0);
  const std::vector<ZYMISpecObject_var>& counters = features.counters;

  const int wrong = qor::test::ReadAllAtOnce(counters);

  qor::test::ExpectComputedOnceAndEveryReadVetted(wrong, reports, kThreads);
}

}  // namespace
