// The environment variables of the application utilities are read once per process, when the
// setting is first needed. Each scenario runs this program again as a child process whose
// environment holds the variables from its start; the child's own tests check what it sees.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QORAppUtilities.h"
#include "TestSupport.h"
#include "ZYMError.h"

extern char** environ;

namespace {

using namespace qor::embedded;
using ::testing::HasSubstr;

constexpr const char* kScenarioVariable = "QOR_APPUTIL_SCENARIO";

bool InScenario(const char* name) {
  const char* scenario = std::getenv(kScenarioVariable);
  return scenario && std::strcmp(scenario, name) == 0;
}

struct ChildResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs this program with only the child tests of scenario, in an environment without any QOR_
// variable of the parent but with variables added.
ChildResult RunScenario(const std::string& scenario, const std::vector<std::string>& variables) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "QOR_", 4) != 0) environment.emplace_back(*entry);
  }
  environment.push_back(std::string(kScenarioVariable) + "=" + scenario);
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=EnvironmentVariablesChild.DISABLED_" + scenario;
  std::string alsoDisabled = "--gtest_also_run_disabled_tests";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), filter.data(), alsoDisabled.data(), nullptr};

  const std::string outputPath =
      (std::filesystem::temp_directory_path() / ("qor-envvars-" + std::to_string(getpid()))).string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  ChildResult result;
  pid_t child = -1;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::stringstream output;
  output << std::ifstream(outputPath).rdbuf();
  result.output = output.str();
  std::filesystem::remove(outputPath);
  return result;
}

TEST(EnvironmentVariables, SetEveryInitialValue) {
  const ChildResult child =
      RunScenario("Valid", {"QOR_DEBUGGER=1", "QOR_TEST_MODE=1", "QOR_DEVELOPMENT_STAGE=3", "QOR_HARD_ASSERT_RAISES=0",
                            "QOR_DEBUG_SWITCHES=Enable ::Describe=1; Enable SM Describe = 0 ;;Other=true"});
  EXPECT_EQ(child.exitCode, 0) << child.output;
  EXPECT_THAT(child.output, HasSubstr("[  PASSED  ] 1 test")) << child.output;
  EXPECT_THAT(child.output, ::testing::Not(HasSubstr("[QOR platform]"))) << child.output;
}

TEST(EnvironmentVariables, UnusableValuesAreIgnoredWithAWarning) {
  const ChildResult child =
      RunScenario("Unusable", {"QOR_DEBUGGER=sometimes", "QOR_TEST_MODE=maybe", "QOR_DEVELOPMENT_STAGE=two",
                               "QOR_HARD_ASSERT_RAISES=2", "QOR_DEBUG_SWITCHES=broken;Good=1;=1;Bad=2"});
  EXPECT_EQ(child.exitCode, 0) << child.output;
  EXPECT_THAT(child.output, HasSubstr("[  PASSED  ] 1 test")) << child.output;
  for (const char* warning : {"ignoring QOR_DEBUGGER=\"sometimes\"", "ignoring QOR_TEST_MODE=\"maybe\"",
                              "ignoring QOR_DEVELOPMENT_STAGE=\"two\"", "ignoring QOR_HARD_ASSERT_RAISES=\"2\"",
                              "ignoring QOR_DEBUG_SWITCHES=\"broken\"", "ignoring QOR_DEBUG_SWITCHES=\"=1\"",
                              "ignoring QOR_DEBUG_SWITCHES=\"Bad=2\""}) {
    EXPECT_THAT(child.output, HasSubstr(warning));
  }
}

// --- The child processes -----------------------------------------------------------------------
// Disabled in an ordinary run: RunScenario enables the one it starts.

TEST(EnvironmentVariablesChild, DISABLED_Valid) {
  if (!InScenario("Valid")) GTEST_SKIP() << "runs only in the process RunScenario starts";
  EXPECT_TRUE(QORUtIsDebuggerPresent());
  EXPECT_TRUE(QORAppEnvironment::Get()->IsRunningInTestMode());
  EXPECT_EQ(QORGetZYMDevelopmentStage(), 3);
  SetAssertionSink([](const AssertionReport&) {});
  EXPECT_NO_THROW(ZYMAssertionFailure("x", "file", 1));
  SetAssertionSink({});

  const QORUtDebugVariableBool describe("Enable ::Describe", false, __FILE__, __LINE__);
  const QORUtDebugVariableBool smDescribe("Enable SM Describe", true, __FILE__, __LINE__);
  EXPECT_TRUE(describe);
  EXPECT_FALSE(smDescribe);
  EXPECT_TRUE(GetDebugSwitch("Other"));

  // Read once: later changes of the environment do nothing; code still changes the settings.
  setenv("QOR_TEST_MODE", "0", 1);
  setenv("QOR_DEBUG_SWITCHES", "Late=1", 1);
  EXPECT_TRUE(QORAppEnvironment::Get()->IsRunningInTestMode());
  EXPECT_FALSE(GetDebugSwitch("Late"));
  SetTestMode(false);
  EXPECT_FALSE(QORAppEnvironment::Get()->IsRunningInTestMode());
  OverrideDebuggerPresent(-1);
  SetDebugSwitch("Enable ::Describe", false);
  EXPECT_FALSE(describe);
}

TEST(EnvironmentVariablesChild, DISABLED_Unusable) {
  if (!InScenario("Unusable")) GTEST_SKIP() << "runs only in the process RunScenario starts";
  OverrideDebuggerPresent(-1);
  const bool osAnswer = QORUtIsDebuggerPresent();
  OverrideDebuggerPresent(1);
  EXPECT_TRUE(QORUtIsDebuggerPresent());
  OverrideDebuggerPresent(-1);
  EXPECT_EQ(QORUtIsDebuggerPresent(), osAnswer);
  EXPECT_FALSE(QORAppEnvironment::Get()->IsRunningInTestMode());
  EXPECT_EQ(QORGetZYMDevelopmentStage(), 0);
  SetAssertionSink([](const AssertionReport&) {});
  EXPECT_THROW(ZYMAssertionFailure("x", "file", 1), ZYMError::ThrowSmartPtr);
  SetAssertionSink({});
  EXPECT_TRUE(GetDebugSwitch("Good"));
  EXPECT_FALSE(GetDebugSwitch("Bad"));
  EXPECT_FALSE(GetDebugSwitch("broken"));
}

}  // namespace
