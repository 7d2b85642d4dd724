// The read-guard gate in a process without a debugger that runs in test mode, when its first
// computation raises a platform error: the error reaches the reader, the gate stays uncomputed,
// and the threads that read next, all at once, compute it again, exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "QOREmbeddedFaults.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "ServiceModel.h"
#include "TestSupport.h"

namespace {

TEST(ReadGateRaisedFirstComputationConcurrency, NextReadsAtOnceComputeItAgainOnce) {
  using namespace qor::embedded;
  OverrideDebuggerPresent(0);
  SetTestMode(true);
  qor::test::DefineServiceStartups();
  qor::test::ReportRecorder reports;

  // One document per thread: a document is used by one thread at a time.
  constexpr int kThreads = 16;
  std::vector<Document> documents;
  std::vector<ZYMISpecObject_var> counters;
  for (int t = 0; t < kThreads; ++t) {
    documents.push_back(CreateDocument("Gate" + std::to_string(t)));
    counters.push_back(CreateFeature(documents.back(), "RelPad", "", qor::test::kServiceCatalog));
    ASSERT_EQ(ZYMISpecAttrAccess_var(counters.back())->SetInteger("Count", t, 0), S_OK);
  }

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

  std::latch start(kThreads);
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < kThreads; ++t) {
    readers.emplace_back([&, t] {
      start.arrive_and_wait();
      int value = -1;
      if (QORUtSpecAccess::GetInt(counters[t], "Count", &value) != S_OK || value != t) wrong.fetch_add(1);
    });
  }
  for (std::thread& reader : readers) reader.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(DebuggerQueries(), 1) << "the gate is computed once";
  EXPECT_EQ(TestModeQueries(), 1);
  EXPECT_EQ(reports.Count(), static_cast<std::size_t>(kThreads)) << "every refused read reports once";
}

}  // namespace
