// Report sinks changed while other threads report: every report arrives whole, exactly once, and
// a removed sink is never called after its removal returns.
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QORAppUtilities.h"
#include "TestSupport.h"
#include "ZYMRuntimeServices.h"

namespace {

using namespace qor::embedded;

// Exercises the system log and assertion channels while their sinks change: swapped under load
// from several threads, removed during a call, and replaced from inside a call. The sinks write
// into locals of the test bodies, so the first two tests remove theirs before they return, and the
// fixture clears both channels again before auditing the counts.
class ReportChannelTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetSystemLogSink({});
    SetAssertionSink({});
    EXPECT_TRUE(audit_.Balanced());
  }
  qor::test::ReferenceAudit audit_;
};

// Thread and index make each text unique, and its several lines would show a report that was cut
// or mixed with another.
std::string ReportOf(int thread, int index) {
  return "report " + std::to_string(thread) + "/" + std::to_string(index) +
         "\nHere is the stack trace:\nframe a\nframe b\n";
}

TEST_F(ReportChannelTest, SinksSwappedWhileThreadsReportLoseAndTearNothing) {
  constexpr int kThreads = 6;
  constexpr int kReports = 300;
  std::mutex lock;
  // A multiset keeps repeats, so a report delivered twice would make it differ from the expected
  // one.
  std::multiset<std::string> received;
  std::atomic<int> toFirst{0};
  std::atomic<int> toSecond{0};
  auto sinkCounting = [&](std::atomic<int>& count) {
    return [&lock, &received, counter = &count](const std::string& report) {
      ++*counter;
      std::lock_guard<std::mutex> guard(lock);
      received.insert(report);
    };
  };
  SetSystemLogSink(sinkCounting(toFirst));
  std::atomic<bool> reporting{true};
  std::thread swapper([&] {
    for (int round = 0; reporting; ++round) {
      // Round 0 installs the second counter's sink, round 1 the first's, and so on until the
      // reporters are done.
      SetSystemLogSink(round % 2 ? sinkCounting(toFirst) : sinkCounting(toSecond));
    }
  });
  std::vector<std::thread> reporters;
  for (int t = 0; t < kThreads; ++t) {
    reporters.emplace_back([t] {
      for (int i = 0; i < kReports; ++i) ZYMSysLogAbend(ReportOf(t, i).c_str());
    });
  }
  for (std::thread& reporter : reporters) reporter.join();
  reporting = false;
  // The swapper must have ended before the sink is removed, or it could install another one
  // afterwards.
  swapper.join();
  SetSystemLogSink({});

  // Each report is counted by one sink or the other: 6 threads with 300 reports each make 1800.
  EXPECT_EQ(toFirst + toSecond, kThreads * kReports);
  std::multiset<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kReports; ++i) expected.insert(ReportOf(t, i));
  }
  EXPECT_EQ(received, expected);
}

TEST_F(ReportChannelTest, RemovingASinkWaitsForTheReportItIsHandling) {
  std::atomic<bool> entered{false};
  std::atomic<bool> finished{false};
  SetSystemLogSink([&](const std::string&) {
    entered = true;
    // The pause gives the main thread time to ask for the removal while this call is still
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  });
  std::thread reporter([] { ZYMSysLogAbend("slow"); });
  while (!entered) std::this_thread::yield();
  SetSystemLogSink({});
  EXPECT_TRUE(finished);  // the sink's captures may go away now: it is no longer running
  reporter.join();
}

TEST_F(ReportChannelTest, SinkMayReportAgainAndReplaceItselfFromItsOwnCall) {
  std::vector<std::string> messages;
  SetAssertionSink([&](const AssertionReport& report) {
    messages.push_back(report.message);
    if (report.message == "outer") {
      QORUtAssertFailure(false, "ok", "inner", "file", 2);  // the same channel, same thread
      SetAssertionSink([&](const AssertionReport& next) { messages.push_back("new " + next.message); });
    }
  });
  QORUtAssertFailure(false, "ok", "outer", "file", 1);
  QORUtAssertFailure(false, "ok", "later", "file", 3);
  // The old sink still receives "inner", because it replaces itself only after that nested report;
  // "later" is the first to reach the new sink.
  EXPECT_EQ(messages, (std::vector<std::string>{"outer", "inner", "new later"}));
}

}  // namespace
