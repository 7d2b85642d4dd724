// The application environment: the debugger answer, test mode and the development stage.
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "QORAppUtilities.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;

// The operating system's answer, read here independently of the platform.
bool TracerAttached() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  }
  return false;
}

class AppEnvironmentTest : public ::testing::Test {
 protected:
  void TearDown() override {
    OverrideDebuggerPresent(-1);
    SetTestMode(false);
    SetDevelopmentStage(0);
    EXPECT_TRUE(audit_.Balanced());
  }
  qor::test::ReferenceAudit audit_;
};

TEST_F(AppEnvironmentTest, DebuggerAnswerIsTheOperatingSystemsUnlessOverridden) {
  OverrideDebuggerPresent(-1);
  EXPECT_EQ(QORUtIsDebuggerPresent(), TracerAttached());
  OverrideDebuggerPresent(1);
  EXPECT_TRUE(QORUtIsDebuggerPresent());
  OverrideDebuggerPresent(0);
  EXPECT_FALSE(QORUtIsDebuggerPresent());
  OverrideDebuggerPresent(7);  // not an answer: the operating system answers again
  EXPECT_EQ(QORUtIsDebuggerPresent(), TracerAttached());
}

// A child process attaches to this one as a debugger does; the answer follows while it is
// attached and after it is gone.
TEST_F(AppEnvironmentTest, DebuggerAnswerSeesATracerAttachAndLeave) {
  OverrideDebuggerPresent(-1);
  if (TracerAttached()) GTEST_SKIP() << "already running under a debugger";
  int attached[2];
  int release[2];
  ASSERT_EQ(pipe(attached), 0);
  ASSERT_EQ(pipe(release), 0);
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);  // lets the child trace its parent
  const pid_t parent = getpid();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char ok = ptrace(PTRACE_SEIZE, parent, nullptr, nullptr) == 0 ? '1' : '0';
    (void)!write(attached[1], &ok, 1);
    char done;
    (void)!read(release[0], &done, 1);
    _exit(0);  // a tracer that exits detaches from its tracees
  }
  char ok = '0';
  ASSERT_EQ(read(attached[0], &ok, 1), 1);
  const bool presentWhileAttached = QORUtIsDebuggerPresent();
  (void)!write(release[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  prctl(PR_SET_PTRACER, 0, 0, 0, 0);
  for (int fd : {attached[0], attached[1], release[0], release[1]}) close(fd);
  if (ok != '1') GTEST_SKIP() << "this system does not let a process be traced here";
  EXPECT_TRUE(presentWhileAttached);
  EXPECT_FALSE(QORUtIsDebuggerPresent());
}

TEST_F(AppEnvironmentTest, EveryQueryIsCountedOnce) {
  OverrideDebuggerPresent(0);
  const int debuggerBefore = DebuggerQueries();
  const int testModeBefore = TestModeQueries();
  QORUtIsDebuggerPresent();
  QORUtIsDebuggerPresent();
  QORAppEnvironment::Get()->IsRunningInTestMode();
  EXPECT_EQ(DebuggerQueries() - debuggerBefore, 2);
  EXPECT_EQ(TestModeQueries() - testModeBefore, 1);
  QORGetZYMDevelopmentStage();  // asks neither
  EXPECT_EQ(DebuggerQueries() - debuggerBefore, 2);
  EXPECT_EQ(TestModeQueries() - testModeBefore, 1);
}

TEST_F(AppEnvironmentTest, TestModeAndDevelopmentStageFollowTheirSetters) {
  QORAppEnvironment* environment = QORAppEnvironment::Get();
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(QORAppEnvironment::Get(), environment);  // one object for the process
  SetTestMode(true);
  EXPECT_TRUE(environment->IsRunningInTestMode());
  SetTestMode(false);
  EXPECT_FALSE(environment->IsRunningInTestMode());
  SetDevelopmentStage(3);
  EXPECT_EQ(QORGetZYMDevelopmentStage(), 3);
  SetDevelopmentStage(0);
  EXPECT_EQ(QORGetZYMDevelopmentStage(), 0);
}

}  // namespace
