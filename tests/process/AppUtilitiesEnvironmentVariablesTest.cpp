// The environment variables of the application utilities are read once per process, when the
// setting is first needed. Each scenario runs this program again as a child process whose
// environment holds the variables from its start; the child's own tests check what it sees.
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ChildScenario.h"
#include "QORAppUtilities.h"
#include "TestSupport.h"
#include "ZYMError.h"

namespace {

using namespace qor::embedded;
using qor::test::ChildResult;
using qor::test::InChildScenario;
using ::testing::HasSubstr;

// The suite name must match the TEST suite of the child cases below, and scenario must match both
// the name after DISABLED_ and the string given to InScenario.
ChildResult RunScenario(const std::string& scenario, const std::vector<std::string>& variables) {
  return qor::test::RunChildScenario("EnvironmentVariablesChild", scenario, variables);
}

bool InScenario(const char* name) { return InChildScenario(name); }

TEST(EnvironmentVariables, SetEveryInitialValue) {
  // The switch list also covers lenient parsing: blanks around a name or value are dropped, the
  // empty entry between the two semicolons is skipped without a warning, and "true" counts as 1.
  const ChildResult child =
      RunScenario("Valid", {"QOR_DEBUGGER=1", "QOR_TEST_MODE=1", "QOR_DEVELOPMENT_STAGE=3", "QOR_HARD_ASSERT_RAISES=0",
                            "QOR_DEBUG_SWITCHES=Enable ::Describe=1; Enable SM Describe = 0 ;;Other=true"});
  EXPECT_EQ(child.exitCode, 0) << child.output;
  // Exit code 0 alone would also fit a child that skipped its test or matched none; this line
  // shows that one test really ran and passed.
  EXPECT_THAT(child.output, HasSubstr("[  PASSED  ] 1 test")) << child.output;
  EXPECT_THAT(child.output, ::testing::Not(HasSubstr("[QOR platform]"))) << child.output;
}

TEST(EnvironmentVariables, UnusableValuesAreIgnoredWithAWarning) {
  // Entries of the switch list are judged one by one: "broken" has no equals sign, "=1" has no
  // name and "Bad=2" has no usable value, yet "Good=1" between them still takes effect.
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
  // The empty sink swallows the report; with QOR_HARD_ASSERT_RAISES=0 the hard assertion then
  // returns instead of throwing.
  SetAssertionSink([](const AssertionReport&) {});
  EXPECT_NO_THROW(ZYMAssertionFailure("x", "file", 1));
  SetAssertionSink({});

  // Each default is the opposite of the environment's value, so the expectations hold only if the
  // environment wins over the default given at registration.
  const QORUtDebugVariableBool describe("Enable ::Describe", false, __FILE__, __LINE__);
  const QORUtDebugVariableBool smDescribe("Enable SM Describe", true, __FILE__, __LINE__);
  EXPECT_TRUE(describe);
  EXPECT_FALSE(smDescribe);
  // No variable registers "Other", so its value can only come from the list.
  EXPECT_TRUE(GetDebugSwitch("Other"));

  // Read once: later changes of the environment do nothing; code still changes the settings.
  setenv("QOR_TEST_MODE", "0", 1);
  setenv("QOR_DEBUG_SWITCHES", "Late=1", 1);
  EXPECT_TRUE(QORAppEnvironment::Get()->IsRunningInTestMode());
  EXPECT_FALSE(GetDebugSwitch("Late"));
  SetTestMode(false);
  EXPECT_FALSE(QORAppEnvironment::Get()->IsRunningInTestMode());
  OverrideDebuggerPresent(-1);
  // The variable follows the switch by name: describe was true above and reads false after this
  // call, without being constructed again.
  SetDebugSwitch("Enable ::Describe", false);
  EXPECT_FALSE(describe);
}

TEST(EnvironmentVariablesChild, DISABLED_Unusable) {
  if (!InScenario("Unusable")) GTEST_SKIP() << "runs only in the process RunScenario starts";
  // The operating system's answer is taken as the reference rather than assumed false, since the
  // test may itself run under a debugger.
  OverrideDebuggerPresent(-1);
  const bool osAnswer = QORUtIsDebuggerPresent();
  OverrideDebuggerPresent(1);
  EXPECT_TRUE(QORUtIsDebuggerPresent());
  OverrideDebuggerPresent(-1);
  EXPECT_EQ(QORUtIsDebuggerPresent(), osAnswer);
  // An ignored variable leaves the default in place: test mode off, stage 0 and a hard assertion
  // that raises.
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
