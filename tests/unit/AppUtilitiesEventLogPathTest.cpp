// EventLogPath answers where a refusal logs now: for each placing of the environment, the file the
// library then writes is the one it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EventLogSandbox.h"
#include "FeatureReferenceModel.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "TestSupport.h"

namespace {

using qor::test::EventLogSandbox;

// Places the event log through environment variables, asks for its path, then provokes one refused
// assignment and checks that the log appears at that path with one line. Each row runs in a
// sandbox of its own. The path must be asked for before the refusal, as the test also shows that
// asking creates no file.
TEST(EventLogPathTest, NamesTheFileTheNextRefusalWrites) {
  qor::test::DefineFeatureReferenceStartups();
  qor::embedded::SetDevelopmentStage(0);
  struct Case {
    const char* what;
    std::optional<std::string> output;  // relative to the sandbox unless empty
    std::optional<std::string> testName;
    std::optional<std::string> temporary;
    const char* expected;  // relative to the sandbox
  };
  // The rows step down through the fallbacks. An empty output variable gives way to the platform's
  // temporary folder and the test name is then ignored; with the output unset and the platform
  // folder empty, the system's folder is used.
  const Case cases[] = {
      {"test output", "out", std::nullopt, std::nullopt, "out/VelaMon_v2/evts.log"},
      {"test output and name", "out", "Suite.Case", std::nullopt, "out/Suite.Case/VelaMon_v2/evts.log"},
      {"backslashes", "out\\deep", "Suite\\Case", std::nullopt, "out/deep/Suite/Case/VelaMon_v2/evts.log"},
      {"platform temporary folder", "", "Ignored", "zymtemp", "zymtemp/VelaMon_v2/evts.log"},
      {"system temporary folder", std::nullopt, std::nullopt, "", "system/VelaMon_v2/evts.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventLogSandbox sandbox;
    ASSERT_TRUE(sandbox.Ready());
    const auto inSandbox = [&](const std::optional<std::string>& value) -> std::optional<std::string> {
      // Unset and empty pass through unchanged, so the rows can tell them from a real folder;
      // "out" becomes the sandbox root followed by "/out".
      if (!value || value->empty()) return value;
      return sandbox.Root() + "/" + *value;
    };
    EventLogSandbox::Set("VRN_ODT_OUT", inSandbox(c.output));
    EventLogSandbox::Set("QOR_TEST_NAME", c.testName);
    EventLogSandbox::Set("ZYMTemp", inSandbox(c.temporary));
    std::filesystem::create_directory(sandbox.Root() + "/system");
    EventLogSandbox::Set("TMPDIR", sandbox.Root() + "/system");

    const std::string path = qor::embedded::EventLogPath();
    EXPECT_EQ(path, sandbox.Root() + "/" + c.expected);
    EXPECT_FALSE(std::filesystem::exists(path)) << "asking creates nothing";
    {
      const qor::embedded::Document part = qor::embedded::CreateDocument("Here");
      const qor::embedded::Document other = qor::embedded::CreateDocument("There");
      ZYMISpecObject_var pad = qor::test::MakeFeature(part, "FrPad", "Pad");
      ZYMISpecObject_var foreign = qor::test::MakeFeature(other, "FrSketch");
      // The pad belongs to one document and the sketch to the other, and this assignment is
      // expected to fail with E_FAIL and log once.
      EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(foreign)), E_FAIL));
    }
    // The whole list is compared, so a second log elsewhere in the sandbox would fail the row too.
    EXPECT_EQ(sandbox.EventLogsFound(), (std::vector<std::string>{c.expected}));
    EXPECT_EQ(EventLogSandbox::ReadLines(path).size(), 1u);
  }
}

}  // namespace
