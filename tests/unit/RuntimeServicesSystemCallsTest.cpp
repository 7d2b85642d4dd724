// The platform's calls to the operating system: an interrupted call is retried, any other failure
// reaches the caller with its reason, and a test can make any one of them fail.
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QORAppUtilities.h"
#include "QOREmbeddedFaults.h"
#include "TemporaryFolder.h"
#include "TestSupport.h"
#include "ZYMRuntimeServices.h"

namespace {

namespace fs = std::filesystem;
using qor::embedded::SystemCall;

class SystemCallsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }
  void TearDown() override {
    qor::embedded::ClearSystemCallFailures();
    EXPECT_TRUE(audit_.Balanced());
  }
  std::string PathOf(const char* name) const { return folder_.PathOf(name); }
  static std::string Contents(const std::string& path) { return qor::test::TemporaryFolder::Contents(path); }
  static void Fail(SystemCall call, int error, int times = 1, int skip = 0) {
    qor::embedded::InjectSystemCallFailure({.call = call, .error = error, .skip = skip, .times = times});
  }
  // The next `times` calls of kind call move at most shortTo bytes each.
  static void Shorten(SystemCall call, int shortTo, int times, int skip = 0) {
    qor::embedded::InjectSystemCallFailure({.call = call, .skip = skip, .times = times, .shortTo = shortTo});
  }
  static long long Attempts(SystemCall call) { return qor::embedded::SystemCallsAttempted(call); }

  qor::test::TemporaryFolder folder_{"qor-syscalls"};
  qor::test::ReferenceAudit audit_;
};

TEST_F(SystemCallsTest, InterruptedCallsAreRetriedAndSucceed) {
  const std::string path = PathOf("retried.log");
  QORUtTextFile file;
  for (const SystemCall call : {SystemCall::kOpen, SystemCall::kFileStatus}) {
    // The counter keeps running between tests, so only the difference across one Open is compared.
    const long long before = qor::embedded::SystemCallsAttempted(call);
    Fail(call, EINTR, 3);
    // On the second pass the file is still open from the first, so this also opens an object that
    // is already in use.
    ASSERT_TRUE(file.Open(path.c_str(), "ab")) << file.GetLastError();
    EXPECT_EQ(qor::embedded::SystemCallsAttempted(call) - before, 4);  // three interrupted, one done
  }
  // The line must appear exactly once after two interrupted writes, neither lost nor repeated.
  Fail(SystemCall::kWrite, EINTR, 2);
  EXPECT_TRUE(file.WriteLine("whole"));
  file.Close();
  EXPECT_EQ(Contents(path), "whole\n");

  // Two levels have to be made here, and the interruptions must not cut the path short at either
  // of them.
  Fail(SystemCall::kCreateFolder, EINTR, 2);
  EXPECT_EQ(ZYMFilePath(PathOf("a\\b")).CreateRecursiveDirectory(), S_OK);
  EXPECT_TRUE(fs::is_directory(folder_.Path() / "a" / "b"));
}

TEST_F(SystemCallsTest, FailuresReachTheCallerWithTheirReason) {
  struct Case {
    const char* name;
    SystemCall call;
    int error;
    bool opens;  // the failure is in Open; else in WriteLine
  };
  const Case cases[] = {
      {"open refused", SystemCall::kOpen, EACCES, true},
      {"status unknown", SystemCall::kFileStatus, EIO, true},
      {"disk full", SystemCall::kWrite, ENOSPC, false},
      {"write refused", SystemCall::kWrite, EACCES, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("failing.log");
    // The stream truncates the file, so each row starts from "kept" alone, without the "next" that
    // the previous row appended.
    std::ofstream(path, std::ios::binary) << "kept\n";
    QORUtTextFile file;
    Fail(c.call, c.error);
    // Only one failure is armed. For the kWrite rows it is still pending after Open succeeds and
    // is used up by WriteLine.
    const bool opened = file.Open(path.c_str(), "ab");
    EXPECT_EQ(opened, !c.opens);
    EXPECT_EQ(file.IsOpen(), !c.opens);  // a failed open leaves no descriptor behind
    if (opened) {
      EXPECT_FALSE(file.WriteLine("lost"));
    }
    // The reason is read before Close and must be the system's own text for the injected error,
    // whether Open or WriteLine failed.
    EXPECT_EQ(file.GetLastError(), std::strerror(c.error));
    // Close is also called in the rows where Open failed, so it has to accept a file that is not
    // open.
    file.Close();
    EXPECT_EQ(Contents(path), "kept\n");
    // The failure was used up: the next attempt succeeds and clears the reason.
    ASSERT_TRUE(file.Open(path.c_str(), "ab"));
    EXPECT_TRUE(file.WriteLine("next"));
    EXPECT_TRUE(file.GetLastError().IsEmpty());
    file.Close();
    EXPECT_EQ(Contents(path), "kept\nnext\n");
  }
}

TEST_F(SystemCallsTest, SkippedCallsGoThroughBeforeTheFailure) {
  const std::string path = PathOf("skip.log");
  QORUtTextFile file;
  ASSERT_TRUE(file.Open(path.c_str(), "ab"));
  // One failure after two skipped calls: "first" and "second" are written, "third" is refused, and
  // "fourth" goes through because the failure is spent. This counts on each short line taking a
  // single write call.
  Fail(SystemCall::kWrite, ENOSPC, 1, 2);
  EXPECT_TRUE(file.WriteLine("first"));
  EXPECT_TRUE(file.WriteLine("second"));
  EXPECT_FALSE(file.WriteLine("third"));
  EXPECT_TRUE(file.WriteLine("fourth"));
  file.Close();
  EXPECT_EQ(Contents(path), "first\nsecond\nfourth\n");
}

TEST_F(SystemCallsTest, FolderCreationThatFailsIsReportedAndMakesNothing) {
  for (const int error : {EACCES, ENOSPC}) {
    SCOPED_TRACE(error);
    // One failure is enough, because it strikes at the outer folder x: the attempt has to stop
    // there and not go on to y.
    Fail(SystemCall::kCreateFolder, error);
    EXPECT_EQ(ZYMFilePath(PathOf("x\\y")).CreateRecursiveDirectory(), E_FAIL);
    EXPECT_FALSE(fs::exists(folder_.Path() / "x"));
  }
  // A folder already there stays a success: it is what the caller asked for.
  fs::create_directories(folder_.Path() / "there");
  // The armed error is EACCES and not EEXIST, so success here cannot come from the error code
  // alone; the folder's presence has to decide.
  Fail(SystemCall::kCreateFolder, EACCES);
  EXPECT_EQ(ZYMFilePath(PathOf("there")).CreateRecursiveDirectory(), S_OK);
}

TEST_F(SystemCallsTest, AnEnvironmentReadThatFailsIsAnUnsetVariable) {
  setenv("QOR_SYSCALLS_TEST", "value", 1);
  // EINTR is absorbed within a single read, which still returns the value. ENOMEM is not retried:
  // that read gives an empty text, and the one after it finds the value again.
  Fail(SystemCall::kGetEnvironment, EINTR);  // retried
  EXPECT_EQ(ZYMGetEnv("QOR_SYSCALLS_TEST"), "value");
  Fail(SystemCall::kGetEnvironment, ENOMEM);
  EXPECT_EQ(ZYMGetEnv("QOR_SYSCALLS_TEST"), "");
  EXPECT_EQ(ZYMGetEnv("QOR_SYSCALLS_TEST"), "value");
  unsetenv("QOR_SYSCALLS_TEST");
}

// A write that moves fewer bytes than asked is continued from where it stopped, until every byte
// is written; one that moves nothing fails with EIO and the file keeps what it had.
TEST_F(SystemCallsTest, ShortWritesAreContinuedAndAWriteWithoutProgressFails) {
  namespace os = qor::embedded::os;
  struct Case {
    const char* name;
    int shortTo;
    int times;
    bool written;
    long long attempts;  // write() calls the seam sees
    const char* contents;
  };
  const std::string text = "0123456789";
  const Case cases[] = {
      {"one byte at a time", 1, 100, true, 10, "0123456789"},
      {"three short, then the rest", 3, 3, true, 4, "0123456789"},
      {"short by one", 9, 1, true, 2, "0123456789"},
      {"no progress", 0, 1, false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("short.bin");
    const int descriptor = os::Open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    const long long before = Attempts(SystemCall::kWrite);
    Shorten(SystemCall::kWrite, c.shortTo, c.times);
    errno = 0;
    EXPECT_EQ(os::WriteAll(descriptor, text), c.written);
    if (!c.written) {
      EXPECT_EQ(errno, EIO);
    }
    EXPECT_EQ(Attempts(SystemCall::kWrite) - before, c.attempts);
    qor::embedded::ClearSystemCallFailures();
    os::Close(descriptor);
    EXPECT_EQ(Contents(path), c.contents);
  }
}

// A text file's line reaches the file whole through short writes, and a write that stops making
// progress is reported with its reason.
TEST_F(SystemCallsTest, TextFileLinesSurviveShortWrites) {
  const std::string path = PathOf("short.log");
  QORUtTextFile file;
  ASSERT_TRUE(file.Open(path.c_str(), "ab"));
  Shorten(SystemCall::kWrite, 2, 4);
  EXPECT_TRUE(file.WriteLine("a longer line"));
  Shorten(SystemCall::kWrite, 0, 1);
  EXPECT_FALSE(file.WriteLine("lost"));
  EXPECT_EQ(file.GetLastError(), std::strerror(EIO));
  file.Close();
  EXPECT_EQ(Contents(path), "a longer line\n");
}

// A short read answers fewer bytes, and a read bounded to nothing answers the end of the file.
TEST_F(SystemCallsTest, ShortReadsAnswerWhatTheyMoved) {
  namespace os = qor::embedded::os;
  const std::string path = PathOf("read.bin");
  std::ofstream(path, std::ios::binary) << "abcdefgh";
  const int descriptor = os::Open(path.c_str(), O_RDONLY);
  ASSERT_GE(descriptor, 0);
  char buffer[16] = {};
  Shorten(SystemCall::kRead, 3, 1, 1);  // the first read goes through whole
  EXPECT_EQ(os::Read(descriptor, buffer, 2), 2);
  EXPECT_EQ(os::Read(descriptor, buffer + 2, sizeof buffer - 2), 3);
  Shorten(SystemCall::kRead, 0, 1);
  EXPECT_EQ(os::Read(descriptor, buffer + 5, sizeof buffer - 5), 0);
  EXPECT_EQ(os::Read(descriptor, buffer + 5, sizeof buffer - 5), 3);  // disarmed: the rest
  EXPECT_EQ(std::string(buffer), "abcdefgh");
  os::Close(descriptor);
  // A failure and a short call armed for the same kind: the newer one holds.
  Fail(SystemCall::kRead, EIO);
  Shorten(SystemCall::kRead, 1, 1);
  const int again = os::Open(path.c_str(), O_RDONLY);
  EXPECT_EQ(os::Read(again, buffer, sizeof buffer), 1);
  os::Close(again);
}

TEST_F(SystemCallsTest, ClearingDisarmsEveryFailure) {
  // A count of 100 far exceeds the calls made below, so a failure of either kind that survived the
  // clearing would make Open or WriteLine fail.
  Fail(SystemCall::kOpen, EACCES, 100);
  Fail(SystemCall::kWrite, ENOSPC, 100);
  qor::embedded::ClearSystemCallFailures();
  QORUtTextFile file;
  ASSERT_TRUE(file.Open(PathOf("clear.log").c_str(), "ab"));
  EXPECT_TRUE(file.WriteLine("line"));
}

}  // namespace
