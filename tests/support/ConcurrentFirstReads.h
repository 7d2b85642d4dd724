// The read-guard gate tests' shared steps: one counting feature per thread (a document is used by
// one thread at a time), and the reads of all threads started together.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "QOREmbeddedModel.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "ServiceModel.h"

namespace qor::test {

// The process as the gate tests start it: no debugger attached, in test mode (so every read is
// vetted once the gate is computed), the service start-ups defined.
inline void StartInTestModeWithoutDebugger() {
  qor::embedded::OverrideDebuggerPresent(0);
  qor::embedded::SetTestMode(true);
  DefineServiceStartups();
}

struct CountingFeatures {
  std::vector<qor::embedded::Document> documents;
  std::vector<ZYMISpecObject_var> counters;  // counter t holds the value t in "Count"
  int unwritten = 0;                         // counters whose value could not be written
};

// count features of the service start-ups (DefineServiceStartups first), each in a document of its own.
inline CountingFeatures MakeCountingFeatures(int count) {
  CountingFeatures made;
  for (int t = 0; t < count; ++t) {
    made.documents.push_back(qor::embedded::CreateDocument("Gate" + std::to_string(t)));
    made.counters.push_back(qor::embedded::CreateFeature(made.documents.back(), "RelPad", "", kServiceCatalog));
    if (ZYMISpecAttrAccess_var(made.counters.back())->SetInteger("Count", t, 0) != S_OK) ++made.unwritten;
  }
  return made;
}

// Starts one thread per counter, all released together, each reading its counter with GetInt.
// Returns how many reads failed or read a wrong value.
inline int ReadAllAtOnce(const std::vector<ZYMISpecObject_var>& counters) {
  const auto threads = static_cast<std::ptrdiff_t>(counters.size());
  std::latch start(threads);
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (std::ptrdiff_t t = 0; t < threads; ++t) {
    readers.emplace_back([&, t] {
      start.arrive_and_wait();
      int value = -1;
      const HRESULT read = QORUtSpecAccess::GetInt(counters[static_cast<std::size_t>(t)], "Count", &value);
      if (read != S_OK || value != t) wrong.fetch_add(1);
    });
  }
  for (std::thread& reader : readers) reader.join();
  return wrong.load();
}

// After the threads' first reads: each read its value, the gate was computed once (one query of
// each), and every read was vetted and refused, with one report each.
inline void ExpectComputedOnceAndEveryReadVetted(int wrong, const ReportRecorder& reports, int threads) {
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(qor::embedded::DebuggerQueries(), 1) << "the gate is computed once";
  EXPECT_EQ(qor::embedded::TestModeQueries(), 1);
  EXPECT_EQ(reports.Count(), static_cast<std::size_t>(threads)) << "every refused read reports once";
}

}  // namespace qor::test
