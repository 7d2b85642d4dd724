// The read-guard gate in a process without a debugger that runs in test mode: many threads making
// the first reads of the process at once compute it exactly once, and every read is vetted (each
// refused read reports once).
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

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

  // One document per thread: a document is used by one thread at a time.
  constexpr int kThreads = 64;
  std::vector<Document> documents;
  std::vector<ZYMISpecObject_var> counters;
  for (int t = 0; t < kThreads; ++t) {
    documents.push_back(CreateDocument("Gate" + std::to_string(t)));
    counters.push_back(CreateFeature(documents.back(), "RelPad", "", qor::test::kServiceCatalog));
    ASSERT_EQ(ZYMISpecAttrAccess_var(counters.back())->SetInteger("Count", t, 0), S_OK);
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
