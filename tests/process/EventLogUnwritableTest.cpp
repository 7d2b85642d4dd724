// An event line that cannot be written: the refusal still answers at once (also when "evts.log"
// is a FIFO nobody reads), nothing is written into what is not a regular file, and the first lost
// line of the process goes to the system log with the file's path and the reason, once.
//
// Whether a loss was reported lives once per process, so each case runs in a child process of its
// own, forked before this process has lost any line.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EventLogSandbox.h"
#include "FeatureReferenceModel.h"
#include "QOREmbeddedFaults.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "TestSupport.h"

namespace {

using qor::test::EventLogSandbox;

// What a child found, sent back through a pipe one line each: each system-log report and the
// result code of each refusal, in order, and whether the references were given back.
struct ChildFindings {
  bool exited = false;
  std::vector<std::string> lines;
};

// Runs scenario in a child process whose refusals write their event line under sandbox; the child
// gives up after ten seconds, so a refusal that blocks fails the test instead of hanging it.
ChildFindings RunRefusalsInChild(const std::function<void()>& scenario) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    alarm(10);
    std::string out;
    qor::embedded::SetSystemLogSink([&out](const std::string& report) { out += "report: " + report + "\n"; });
    scenario();
    const qor::test::ReferenceAudit audit;
    {
      const qor::embedded::Document part = qor::embedded::CreateDocument("Part1");
      const qor::embedded::Document other = qor::embedded::CreateDocument("Part2");
      ZYMISpecObject_var pad = qor::test::MakeFeature(part, "FrPad", "Pad.1");
      ZYMISpecObject_var foreign = qor::test::MakeFeature(other, "FrSketch");
      for (int refusal = 0; refusal < 2; ++refusal) {
        const HRESULT result = QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(foreign));
        out += "result: " + std::to_string(result) + "\n";
      }
    }
    if (!audit.Balanced()) out += "references not given back\n";
    qor::embedded::ClearSystemCallFailures();
    const bool sent = write(channel[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  ChildFindings findings;
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(channel[0]);
  int status = 0;
  findings.exited = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    findings.lines.push_back(text.substr(start, end - start));
  }
  return findings;
}

class EventLogUnwritable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qor::test::DefineFeatureReferenceStartups(); }
  void SetUp() override { ASSERT_TRUE(sandbox_.Ready()); }

  std::string Folder() const { return sandbox_.Root() + "/out/VelaMon_v2"; }
  std::string Log() const { return sandbox_.DefaultLog(); }

  // Both refusals answered E_FAIL, and the system log heard exactly one report: the loss of the
  // line written to path, for reason.
  static void ExpectOneLossReport(const ChildFindings& findings, const std::string& path, const std::string& reason) {
    ASSERT_TRUE(findings.exited) << "the child blocked or failed";
    const std::string refused = "result: " + std::to_string(E_FAIL);
    const std::vector<std::string> expected = {
        "report: The event line of a refused cross-model link could not be written to " + path + ": " + reason +
            " (later lines that cannot be written are not reported)",
        refused, refused};
    EXPECT_EQ(findings.lines, expected);
  }

  EventLogSandbox sandbox_;
};

TEST_F(EventLogUnwritable, FifoWithoutAReaderNeitherBlocksNorIsWritten) {
  std::filesystem::create_directories(Folder());
  ASSERT_EQ(mkfifo(Log().c_str(), 0600), 0);
  ExpectOneLossReport(RunRefusalsInChild([] {}), Log(), "not a regular file (a FIFO or a device without a reader)");
}

TEST_F(EventLogUnwritable, FifoWithAReaderIsNotWritten) {
  std::filesystem::create_directories(Folder());
  ASSERT_EQ(mkfifo(Log().c_str(), 0600), 0);
  const int reader = open(Log().c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ExpectOneLossReport(RunRefusalsInChild([] {}), Log(), "not a regular file");
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0) << "nothing reached the FIFO";
  close(reader);
}

TEST_F(EventLogUnwritable, FileWhereTheFolderShouldBe) {
  const std::string blocker = sandbox_.Root() + "/out";
  std::ofstream(blocker) << "in the way";
  ExpectOneLossReport(RunRefusalsInChild([] {}), Log(), "Not a directory");
  EXPECT_EQ(qor::test::EventLogSandbox::ReadLines(blocker), (std::vector<std::string>{"in the way"}));
}

TEST_F(EventLogUnwritable, ReadOnlyFolder) {
  std::filesystem::create_directories(Folder());
  // Permissions do not stop the superuser: there the system's refusal is injected instead.
  const bool superuser = geteuid() == 0;
  if (!superuser)
    std::filesystem::permissions(Folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ExpectOneLossReport(RunRefusalsInChild([superuser] {
                        if (superuser) {
                          qor::embedded::InjectSystemCallFailure(
                              {.call = qor::embedded::SystemCall::kOpen, .error = EACCES, .times = 2});
                        }
                      }),
                      Log(), "Permission denied");
  std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
  EXPECT_FALSE(std::filesystem::exists(Log()));
}

TEST_F(EventLogUnwritable, FullDisk) {
  ExpectOneLossReport(RunRefusalsInChild([] {
                        qor::embedded::InjectSystemCallFailure(
                            {.call = qor::embedded::SystemCall::kWrite, .error = ENOSPC, .times = 2});
                      }),
                      Log(), "No space left on device");
  EXPECT_EQ(qor::test::EventLogSandbox::ReadLines(Log()).size(), 0u) << "no partial line either";
}

// A log that takes its lines hears nothing on the system log.
TEST_F(EventLogUnwritable, WrittenLinesAreNotReported) {
  const ChildFindings findings = RunRefusalsInChild([] {});
  ASSERT_TRUE(findings.exited);
  const std::string refused = "result: " + std::to_string(E_FAIL);
  EXPECT_EQ(findings.lines, (std::vector<std::string>{refused, refused}));
  EXPECT_EQ(qor::test::EventLogSandbox::ReadLines(Log()).size(), 2u);
}

}  // namespace
