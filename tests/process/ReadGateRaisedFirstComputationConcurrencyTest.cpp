// The read-guard gate in a process without a debugger that runs in test mode, when its first
// computation raises a platform error: the error reaches the reader, the gate stays uncomputed,
// and the threads that read next, all at once, compute it again, exactly once.
#include <gtest/gtest.h>

#include <vector>

#include "ConcurrentFirstReads.h"
#include "QOREmbeddedFaults.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "ServiceModel.h"
#include "TestSupport.h"

namespace {

TEST(ReadGateRaisedFirstComputationConcurrency, NextReadsAtOnceComputeItAgainOnce) {
  using namespace qor::embedded;
  qor::test::StartInTestModeWithoutDebugger();
  qor::test::ReportRecorder reports;

  constexpr int kThreads = 16;
  const qor::test::CountingFeatures features = qor::test::MakeCountingFeatures(kThreads);
  ASSERT_EQ(features.unwritten, 0);
  const std::vector<ZYMISpecObject_var>& counters = features.counters;

  // The first read guard asks whether a debugger is attached, and that raises.
  {
    qor::test::ReferenceAudit audit;
    InjectFault({.failAt = 1, .kind = FaultKind::kThrow});
    int value = -1;
    EXPECT_THROW(QORUtSpecAccess::GetInt(counters[0], "Count", &value), ZYMError::ThrowSmartPtr);
    EXPECT_EQ(FaultsInjected(), 1);
    ClearFault();
    EXPECT_TRUE(audit.Balanced());
    EXPECT_EQ(DebuggerQueries(), 0);
    EXPECT_EQ(TestModeQueries(), 0);
    EXPECT_EQ(reports.Count(), 0u);
  }

  const int wrong = qor::test::ReadAllAtOnce(counters);

  qor::test::ExpectComputedOnceAndEveryReadVetted(wrong, reports, kThreads);
}

}  // namespace
