// Refused stores of a feature of another model: when a store is refused, where its event line
// lands for every setting of the environment, that every line is whole under concurrency, and the
// development-stage report to the system log. The text of the line itself is in
// EventLogLineTest.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EventLogSandbox.h"
#include "FeatureReferenceModel.h"
#include "MockSpecObject.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"
#include "ZYMRuntimeServices.h"

using qor::test::EventLogSandbox;
using qor::test::MakeSpecObject;
using qor::test::MockSpecObject;
using qor::test::MockSpecObjectModel;
using ::testing::_;
using ::testing::Return;

namespace {

const std::string kLineStart = "{\"error\":\"Setting a feature from a different model into the attribute ";

std::string ExpectedLine(const std::string& name, const std::string& alias) {
  return kLineStart + name + " of " + alias + "\"}";
}

// Records the system log while it lives.
class SystemLogRecorder {
 public:
  SystemLogRecorder() {
    qor::embedded::SetSystemLogSink([this](const std::string& report) {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.push_back(report);
    });
  }
  ~SystemLogRecorder() { qor::embedded::SetSystemLogSink({}); }
  std::vector<std::string> Reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> reports_;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// --- When a store is refused --------------------------------------------------------------------

class CrossModelGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.Ready());
    qor::embedded::SetDevelopmentStage(0);
  }
  void TearDown() override { qor::embedded::SetDevelopmentStage(0); }

  // A feature aliased "Pad.1" in the model here, whose attributes are all empty.
  ZYMVar<qor::test::NiceSpecObject> Target() {
    auto feature = MakeSpecObject();
    feature->PlaceIn(here_);
    feature->Aliased("Pad.1");
    feature->AnswerKey(1);  // the feature has the attribute written
    return feature;
  }
  ZYMVar<qor::test::NiceSpecObject> In(const ZYMVar<MockSpecObjectModel>& model, MockSpecObject::Offers offers = {}) {
    auto feature = MakeSpecObject(offers);
    feature->PlaceIn(model);
    return feature;
  }

  EventLogSandbox sandbox_;
  ZYMVar<MockSpecObjectModel> here_ = ZYMCreate<MockSpecObjectModel>();
  ZYMVar<MockSpecObjectModel> there_ = ZYMCreate<MockSpecObjectModel>();
};

// The guard refuses only when both models are found and differ: by their parts, or by their
// documents (containers) when a part cannot be found. In every other case nothing is logged and
// the store goes on (here: a plain write).
TEST_F(CrossModelGuard, StoreIsRefusedOnlyWhenBothModelsAreKnownAndDiffer) {
  auto withoutPart = ZYMCreate<MockSpecObjectModel>(MockSpecObjectModel::Shape{.hasPart = false});
  auto notAPartContainer = ZYMCreate<MockSpecObjectModel>(MockSpecObjectModel::Shape{.prtContainer = false});
  // A second container of the same part is the same model.
  auto samePart = ZYMCreate<MockSpecObjectModel>(MockSpecObjectModel::Shape{.hasPart = false});
  samePart->part = here_->part;
  struct Case {
    const char* what;
    ZYMBaseUnknown_var value;
    HRESULT result;
  } cases[] = {
      {"another model", In(there_)->AsValue(), E_FAIL},
      {"the same model", In(here_)->AsValue(), S_OK},
      {"another container of the same part", In(samePart)->AsValue(), S_OK},
      {"an empty value", ZYMBaseUnknown_var(), S_FALSE},  // the attribute is empty already
      {"a value that is not a feature", In(there_, {.specObject = false})->AsValue(), S_OK},
      {"a feature outside any container", MakeSpecObject()->AsValue(), S_OK},
      {"another document whose container is not a part's", In(notAPartContainer)->AsValue(), E_FAIL},
      {"another document without a part", In(withoutPart)->AsValue(), E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool refused = c.result == E_FAIL;
    auto feature = Target();
    EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(c.result == S_OK ? 1 : 0);
    const std::size_t before = sandbox_.DefaultLogLines().size();
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", c.value), c.result));
    EXPECT_EQ(sandbox_.DefaultLogLines().size() - before, refused ? 1u : 0u);
  }
  // A feature that offers no ZYMISpecObject, or outside any model, is never refused either.
  for (auto feature : {MakeSpecObject({.specObject = false}), MakeSpecObject()}) {
    EXPECT_BALANCED(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", In(there_)->AsValue()));
  }
  EXPECT_EQ(sandbox_.DefaultLogLines().size(), 3u);
}

TEST_F(CrossModelGuard, NoLogIsTouchedWhenNothingIsRefused) {
  auto feature = Target();
  EXPECT_BALANCED(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", In(here_)->AsValue()));
  EXPECT_FALSE(std::filesystem::exists(sandbox_.Root() + "/out")) << "not even the folder is made";
}

TEST_F(CrossModelGuard, EachRefusalAppendsItsLineToTheSameFile) {
  auto feature = Target();
  auto foreign = In(there_);
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", foreign->AsValue()), E_FAIL);
    EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Support", foreign->AsValue()), E_FAIL);
  });
  EXPECT_EQ(sandbox_.DefaultLogLines(),
            (std::vector<std::string>{ExpectedLine("Profile", "Pad.1"), ExpectedLine("Support", "Pad.1")}));
  EXPECT_TRUE(EventLogSandbox::LastLineEnded(sandbox_.DefaultLog()));
}

TEST_F(CrossModelGuard, FeatureWithoutAliasIsLoggedWithAnEmptyAlias) {
  auto feature = In(here_, {.alias = false});
  EXPECT_CALL(*feature, GetAlias()).Times(0);
  EXPECT_BALANCED(
      EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", In(there_)->AsValue()), E_FAIL));
  EXPECT_EQ(sandbox_.DefaultLogLines(), (std::vector<std::string>{ExpectedLine("Profile", "")}));
}

// A folder that cannot be made loses the line; the store is refused all the same and the
// development-stage report still goes out.
TEST_F(CrossModelGuard, UnwritableLogFolderLosesTheLineButNotTheRefusal) {
  const std::string blocker = sandbox_.Root() + "/file";
  std::ofstream(blocker) << "not a folder";
  EventLogSandbox::Set("VRN_ODT_OUT", blocker);
  qor::embedded::SetDevelopmentStage(1);
  SystemLogRecorder systemLog;
  auto feature = Target();
  EXPECT_BALANCED(
      EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", In(there_)->AsValue()), E_FAIL));
  EXPECT_EQ(sandbox_.EventLogsFound().size(), 0u);
  // The development-stage report, after the loss report when this is the process's first loss.
  const std::vector<std::string> reports = systemLog.Reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_LE(reports.size(), 2u);
  EXPECT_THAT(reports.back(), ::testing::StartsWith("Feature from different model"));
}

TEST_F(CrossModelGuard, PlatformErrorsOfTheModelQueriesPassToTheCallerBalanced) {
  auto feature = Target();
  auto foreign = In(there_);
  ON_CALL(*foreign, GetFeatContainer()).WillByDefault([]() -> ZYMVar<ZYMIContainer> {
    ZYMThrowError("TestError", "no container");
  });
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", foreign->AsValue()),
                               ZYMError::ThrowSmartPtr));
  auto refusing = Target();
  ON_CALL(*refusing, GetAlias()).WillByDefault([]() -> ZYMUnicodeString { ZYMThrowError("TestError", "no alias"); });
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetFeature(refusing->AsFeature(), "Profile", In(there_)->AsValue()),
                               ZYMError::ThrowSmartPtr));
  EXPECT_EQ(sandbox_.EventLogsFound().size(), 0u);
}

// --- The development-stage report ---------------------------------------------------------------

// Outside a development stage nothing goes to the system log.
TEST_F(CrossModelGuard, SystemLogHearsNothingOutsideADevelopmentStage) {
  SystemLogRecorder systemLog;
  auto feature = Target();
  EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", In(there_)->AsValue()), E_FAIL);
  EXPECT_TRUE(systemLog.Reports().empty());
  EXPECT_EQ(sandbox_.DefaultLogLines().size(), 1u);
}

// The report shows the stack from the caller of the write service outwards: its frames are those
// of this test and of the test runner above it. The calls below stand in this test's own body so
// that the stack above them is the same.
TEST_F(CrossModelGuard, DevelopmentStageReportShowsTheStackFromTheWriteServicesCaller) {
  qor::embedded::SetDevelopmentStage(1);
  SystemLogRecorder systemLog;
  auto feature = Target();
  auto foreign = In(there_);
  ZYMStackTrace here;
  here.GetTrace();
  ASSERT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", foreign->AsValue()), E_FAIL);

  const std::vector<std::string> reports = systemLog.Reports();
  ASSERT_EQ(reports.size(), 1u);
  const std::string& report = reports[0];
  EXPECT_EQ(
      report.rfind("Feature from different model is not allowed in attribute setting\nHere is the stack trace:\n", 0),
      0u);
  EXPECT_EQ(report.back(), '\n');
  const std::vector<std::string> lines = SplitLines(report);
  ASSERT_GE(lines.size(), 3u);
  const std::vector<std::string> frames(lines.begin() + 2, lines.end());
  // Frame 0 here is GetTrace and frame 1 this test; in the guard, frames 0 to 2 are GetTrace, the
  // guard and the write service, and frame 3 this test.
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(here.GetDepth() - 1));
  EXPECT_EQ(frames[0].find("SetFeature"), std::string::npos) << frames[0];
  for (int index = 2; index < here.GetDepth(); ++index) {
    char text[1024];
    here.Read(index, text, sizeof text);
    EXPECT_EQ(frames[static_cast<std::size_t>(index - 1)], text) << "frame " << index;
  }
  EXPECT_EQ(sandbox_.DefaultLogLines().size(), 1u) << "the event line is written as well";
}

// --- Where the event log lands ------------------------------------------------------------------

// A variable's setting in a case: unset, set and empty, or set to a value.
struct Setting {
  enum Kind { kUnset, kEmpty, kValue } kind;
  std::string value{};
};

std::optional<std::string> ValueOf(const Setting& setting, const std::string& root) {
  switch (setting.kind) {
    case Setting::kUnset:
      return std::nullopt;
    case Setting::kEmpty:
      return std::string();
    case Setting::kValue:
      return setting.value.find('/') == 0 ? root + setting.value : setting.value;
  }
  return std::nullopt;
}

std::string Describe(const char* name, const Setting& setting) {
  switch (setting.kind) {
    case Setting::kUnset:
      return std::string(name) + " unset";
    case Setting::kEmpty:
      return std::string(name) + " empty";
    case Setting::kValue:
      return std::string(name) + "=" + setting.value;
  }
  return {};
}

// Every combination of the three variables, the system temporary folder standing in for an unset
// or empty ZYMTemp. Values that begin with '/' are folders inside the sandbox.
TEST(CrossModelGuardLogFolder, EveryCombinationOfTheEnvironmentPlacesTheLogAsDocumented) {
  qor::test::DefineFeatureReferenceStartups();
  qor::embedded::SetDevelopmentStage(0);
  const Setting outputs[] = {{Setting::kUnset}, {Setting::kEmpty}, {Setting::kValue, "/out"}};
  const Setting names[] = {
      {Setting::kUnset}, {Setting::kEmpty}, {Setting::kValue, "Suite.Case"}, {Setting::kValue, "Suite\\Case"}};
  const Setting temporaries[] = {{Setting::kUnset}, {Setting::kEmpty}, {Setting::kValue, "/zymtemp"}};
  const std::string rootLog = "/VelaMon_v2/evts.log";
  const auto rootLines = EventLogSandbox::ReadLines(rootLog).size();
  for (const Setting& output : outputs) {
    for (const Setting& name : names) {
      for (const Setting& temporary : temporaries) {
        SCOPED_TRACE(Describe("VRN_ODT_OUT", output) + ", " + Describe("QOR_TEST_NAME", name) + ", " +
                     Describe("ZYMTemp", temporary));
        EventLogSandbox sandbox;
        ASSERT_TRUE(sandbox.Ready());
        EventLogSandbox::Set("VRN_ODT_OUT", ValueOf(output, sandbox.Root()));
        EventLogSandbox::Set("QOR_TEST_NAME", ValueOf(name, sandbox.Root()));
        EventLogSandbox::Set("ZYMTemp", ValueOf(temporary, sandbox.Root()));
        std::filesystem::create_directory(sandbox.Root() + "/system");
        EventLogSandbox::Set("TMPDIR", sandbox.Root() + "/system");

        std::string expected;
        if (output.kind == Setting::kValue) {
          expected = "out/";
          if (name.kind == Setting::kValue) expected += name.value == "Suite\\Case" ? "Suite/Case/" : name.value + "/";
        } else {
          expected = temporary.kind == Setting::kValue ? "zymtemp/" : "system/";
        }
        expected += "VelaMon_v2/evts.log";

        const qor::embedded::Document part = qor::embedded::CreateDocument("Here");
        const qor::embedded::Document other = qor::embedded::CreateDocument("There");
        ZYMISpecObject_var pad = qor::test::MakeFeature(part, "FrPad", "Pad");
        ZYMISpecObject_var foreign = qor::test::MakeFeature(other, "FrSketch");
        EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(foreign)), E_FAIL));
        EXPECT_EQ(sandbox.EventLogsFound(), (std::vector<std::string>{expected}));
        EXPECT_EQ(EventLogSandbox::ReadLines(sandbox.Root() + "/" + expected),
                  (std::vector<std::string>{ExpectedLine("Profile", "Pad")}));
      }
    }
  }
  EXPECT_EQ(EventLogSandbox::ReadLines(rootLog).size(), rootLines) << "nothing lands at the file-system root";
}

// The folder follows the environment at every refusal.
TEST(CrossModelGuardLogFolder, ChangedEnvironmentTakesEffectAtTheNextRefusal) {
  qor::test::DefineFeatureReferenceStartups();
  EventLogSandbox sandbox;
  ASSERT_TRUE(sandbox.Ready());
  const qor::embedded::Document part = qor::embedded::CreateDocument("Here");
  const qor::embedded::Document other = qor::embedded::CreateDocument("There");
  ZYMISpecObject_var pad = qor::test::MakeFeature(part, "FrPad", "Pad");
  ZYMISpecObject_var foreign = qor::test::MakeFeature(other, "FrSketch");
  EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(foreign)), E_FAIL);
  EventLogSandbox::Set("QOR_TEST_NAME", "Second");
  EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(foreign)), E_FAIL);
  EXPECT_EQ(sandbox.EventLogsFound(),
            (std::vector<std::string>{"out/Second/VelaMon_v2/evts.log", "out/VelaMon_v2/evts.log"}));
}

// --- Over the embedded modeler ------------------------------------------------------------------

class CrossModelGuardModel : public qor::test::BalancedFixture {
 protected:
  static void SetUpTestSuite() { qor::test::DefineFeatureReferenceStartups(); }
  void SetUp() override {
    ASSERT_TRUE(sandbox_.Ready());
    qor::embedded::SetDevelopmentStage(0);
  }

  EventLogSandbox sandbox_;
  qor::embedded::Document part_ = qor::embedded::CreateDocument("Part1");
  qor::embedded::Document other_ = qor::embedded::CreateDocument("Part2");
};

TEST_F(CrossModelGuardModel, LinkToAFeatureOfAnotherDocumentIsRefusedAndLogged) {
  ZYMISpecObject_var pad = qor::test::MakeFeature(part_, "FrPad", "Pad.1");
  ZYMISpecObject_var sketch = qor::test::MakeFeature(part_, "FrSketch", "Sketch.1");
  ZYMISpecObject_var foreign = qor::test::MakeFeature(other_, "FrSketch", "Sketch.1");
  ASSERT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(sketch)), S_OK);
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(foreign)), E_FAIL));
  ZYMBaseUnknown_var profile;
  QORUtSpecAccess::GetFeature(pad, "Profile", profile);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(profile, sketch)) << "the attribute is unchanged";

  // A whole list keeps the features of its own model and logs each other one.
  const ZYMListValZYMBaseUnknown_var mixed{qor::test::AsValue(foreign), qor::test::AsValue(sketch),
                                           qor::test::AsValue(foreign)};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(pad, "Inputs", mixed), S_OK));
  ZYMListValZYMBaseUnknown_var inputs;
  QORUtSpecAccess::GetFeatureArr(pad, "Inputs", inputs);
  EXPECT_EQ(qor::test::NamesOf(inputs), (std::vector<std::string>{"Sketch.1"}));

  // The list edits and the element write do not look at models.
  EXPECT_EQ(QORUtSpecAccess::AppendFeature(pad, "Inputs", qor::test::AsValue(foreign)), S_OK);

  const std::string line = ExpectedLine("Profile", "Pad.1");
  EXPECT_EQ(sandbox_.DefaultLogLines(),
            (std::vector<std::string>{line, ExpectedLine("Inputs", "Pad.1"), ExpectedLine("Inputs", "Pad.1")}));
}

// A document whose part was deleted is still another document: its features are refused and
// logged, and the attribute keeps its value.
TEST_F(CrossModelGuardModel, FeatureOfADocumentWhosePartIsGoneIsStillRefused) {
  ZYMISpecObject_var pad = qor::test::MakeFeature(part_, "FrPad", "Pad.1");
  ZYMISpecObject_var foreign = qor::test::MakeFeature(other_, "FrSketch", "Sketch.1");
  ASSERT_EQ(QORUtSpecManagement::DeleteFeature(other_.part), S_OK);
  ASSERT_TRUE(foreign->GetFeatContainer()) << "the feature is still in its document";
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(foreign)), E_FAIL);
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(pad, "Inputs", ZYMListValZYMBaseUnknown_var{qor::test::AsValue(foreign)}),
              S_FALSE);
  });
  ZYMBaseUnknown_var profile;
  QORUtSpecAccess::GetFeature(pad, "Profile", profile);
  EXPECT_FALSE(profile);
  // And the other way round: the document without a part refuses this document's features.
  ZYMISpecObject_var sketch = qor::test::MakeFeature(other_, "FrSketch", "Sketch.2");
  EXPECT_EQ(QORUtSpecAccess::SetFeature(sketch, "Support", qor::test::AsValue(pad)), E_FAIL);
  EXPECT_EQ(sandbox_.DefaultLogLines(),
            (std::vector<std::string>{ExpectedLine("Profile", "Pad.1"), ExpectedLine("Inputs", "Pad.1"),
                                      ExpectedLine("Support", "Sketch.2")}));
}

// Threads refusing at the same time each append whole lines: every line is there, once, and each
// is one JSON object, also for names that need escaping.
TEST_F(CrossModelGuardModel, ConcurrentRefusalsLeaveEveryLineWhole) {
  constexpr int kThreads = 8;
  constexpr int kRefusalsPerThread = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Documents are used by one thread at a time: each thread has its own two.
      const qor::embedded::Document part = qor::embedded::CreateDocument("Here");
      const qor::embedded::Document other = qor::embedded::CreateDocument("There");
      ZYMISpecObject_var pad = qor::test::MakeFeature(part, "FrPad", "Pad \"" + std::to_string(t) + "\" \\ é\n");
      ZYMISpecObject_var foreign = qor::test::MakeFeature(other, "FrSketch");
      const ZYMBaseUnknown_var value = qor::test::AsValue(foreign);
      for (int i = 0; i < kRefusalsPerThread; ++i) {
        if (QORUtSpecAccess::SetFeature(pad, "Profile", value) != E_FAIL) ADD_FAILURE() << "not refused";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::vector<std::string> lines = sandbox_.DefaultLogLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kRefusalsPerThread));
  EXPECT_TRUE(EventLogSandbox::LastLineEnded(sandbox_.DefaultLog()));
  std::map<std::string, int> perMessage;
  for (const std::string& line : lines) {
    nlohmann::json event;
    ASSERT_NO_THROW(event = nlohmann::json::parse(line)) << line;
    ASSERT_TRUE(event.is_object());
    ASSERT_EQ(event.size(), 1u);
    ++perMessage[event.at("error").get<std::string>()];
  }
  ASSERT_EQ(perMessage.size(), static_cast<std::size_t>(kThreads));
  for (int t = 0; t < kThreads; ++t) {
    const std::string message = "Setting a feature from a different model into the attribute Profile of Pad \"" +
                                std::to_string(t) + "\" \\ é\n";
    EXPECT_EQ(perMessage[message], kRefusalsPerThread) << message;
  }
}

}  // namespace
