// Refusals of the cross-model guard from 16 threads at once, in a development stage. Every refused
// store leaves its line in the event log, whole, as one valid JSON object, also for names that
// hold quotes, backslashes, line feeds or bytes that are not UTF-8; and every refusal sends its
// one report to the system log.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "EventLogSandbox.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "ServiceModel.h"
#include "TestSupport.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRoundsPerThread = 25;  // each round: one SetFeature and one list write of two

// The attribute name of one round: every thread and round its own, with what must be escaped.
std::string AttributeName(int thread, int round) {
  std::string name = "Attr \"" + std::to_string(thread) + "\" \\" + std::to_string(round) + "\n";
  if (round % 5 == 0) name += "\x01\t";
  return name;
}

// The text of the event line, as the JSON string carries it: a byte that is not UTF-8 becomes
// U+FFFD, so "\xFF" in a name reads back as "\xEF\xBF\xBD".
std::string ExpectedError(const std::string& name, int thread) {
  return "Setting a feature from a different model into the attribute " + name + " of Owner " + std::to_string(thread);
}

struct ThreadModel {
  qor::embedded::Document home;
  qor::embedded::Document away;
  ZYMISpecObject_var owner;
  ZYMISpecObject_var stranger;
};

TEST(CrossModelRefusalConcurrency, SixteenThreadsRefusingAtOnceLoseAndTearNoLine) {
  using namespace qor::embedded;
  qor::test::EventLogSandbox sandbox;
  ASSERT_TRUE(sandbox.Ready());
  qor::test::EventLogSandbox::Set("QOR_TEST_NAME", "concurrency");
  qor::test::DefineServiceStartups();
  std::atomic<int> systemLogReports{0};
  SetSystemLogSink([&](const std::string& report) {
    if (report.rfind("Feature from different model is not allowed in attribute setting\n", 0) == 0) {
      systemLogReports.fetch_add(1);
    }
  });
  SetDevelopmentStage(1);

  qor::test::ReferenceAudit audit;
  {
    // Two documents per thread: a document is used by one thread at a time.
    std::vector<ThreadModel> models(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      ThreadModel& model = models[t];
      model.home = CreateDocument("Home" + std::to_string(t));
      model.away = CreateDocument("Away" + std::to_string(t));
      model.owner = CreateFeature(model.home, "RelPad", "", qor::test::kServiceCatalog);
      model.stranger = CreateFeature(model.away, "RelPad", "", qor::test::kServiceCatalog);
      ZYMIAlias_var(model.owner)->SetAlias("Owner " + std::to_string(t));
    }

    std::latch start(kThreads);
    std::atomic<int> wrongResults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ThreadModel& model = models[t];
        const ZYMBaseUnknown_var stranger(model.stranger);
        const ZYMListValZYMBaseUnknown_var strangers{stranger, stranger};
        start.arrive_and_wait();
        for (int round = 0; round < kRoundsPerThread; ++round) {
          const std::string name = AttributeName(t, round);
          if (QORUtSpecAccess::SetFeature(model.owner, name, stranger) != E_FAIL) wrongResults.fetch_add(1);
          // Both elements are refused, and the feature has no attribute of that name: the write
          // step refuses the empty list that is left.
          if (QORUtSpecAccess::SetFeatureArr(model.owner, name + "\xFF", strangers) != E_INVALIDARG) {
            wrongResults.fetch_add(1);
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrongResults.load(), 0);
  }
  EXPECT_TRUE(audit.Balanced());
  SetDevelopmentStage(0);
  SetSystemLogSink({});

  const std::string log = sandbox.Root() + "/out/concurrency/VelaMon_v2/evts.log";
  EXPECT_EQ(sandbox.EventLogsFound(), std::vector<std::string>{"out/concurrency/VelaMon_v2/evts.log"});
  EXPECT_TRUE(qor::test::EventLogSandbox::LastLineEnded(log));
  const std::vector<std::string> lines = qor::test::EventLogSandbox::ReadLines(log);
  constexpr int kLinesPerThread = kRoundsPerThread * 3;
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
  EXPECT_EQ(systemLogReports.load(), kThreads * kLinesPerThread);

  // Every line is one JSON object, and every expected line is there as often as it was written.
  std::map<std::string, int> missing;
  for (int t = 0; t < kThreads; ++t) {
    for (int round = 0; round < kRoundsPerThread; ++round) {
      const std::string name = AttributeName(t, round);
      missing[ExpectedError(name, t)] += 1;
      missing[ExpectedError(name + "\xEF\xBF\xBD", t)] += 2;
    }
  }
  int invalid = 0;
  for (const std::string& line : lines) {
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object() || event.size() != 1 || !event.contains("error") ||
        !event["error"].is_string()) {
      ++invalid;
      continue;
    }
    auto found = missing.find(event["error"].get<std::string>());
    if (found != missing.end() && --found->second == 0) missing.erase(found);
  }
  EXPECT_EQ(invalid, 0) << "lines that are not one valid JSON object";
  EXPECT_TRUE(missing.empty()) << missing.size() << " distinct lines missing, for example: "
                               << (missing.empty() ? "" : missing.begin()->first);
  std::printf("[concurrency] %d threads, %zu event lines, %d system-log reports, all valid JSON\n", kThreads,
              lines.size(), systemLogReports.load());
}

}  // namespace
