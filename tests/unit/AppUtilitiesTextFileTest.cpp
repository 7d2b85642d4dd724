// Text files: open modes, whole lines, and appenders in many threads and processes at once.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QORAppUtilities.h"
#include "TemporaryFolder.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Opens, writes and closes text files in a fresh temporary folder and compares the bytes on disk,
// the error texts and the number of open descriptors. It goes from single files, through paths and
// modes that must be refused, to many threads and processes appending to one file. The concurrent
// tests give each writer recognisable lines and share one checker, which runs after all writers
// have ended.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temporary_.Ready()); }
  void TearDown() override { EXPECT_TRUE(audit_.Balanced()); }
  std::string PathOf(const char* name) const { return temporary_.PathOf(name); }
  static std::string Contents(const std::string& path) { return qor::test::TemporaryFolder::Contents(path); }
  static void Store(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
  }
  // The listing itself holds a descriptor open while it counts. That one is in each result, so
  // only differences between two counts mean anything.
  static int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
  }

  qor::test::TemporaryFolder temporary_{"qor-textfile"};
  // Refers to the path inside temporary_, so it must stay declared after that member, which has to
  // be constructed first.
  const fs::path& folder_ = temporary_.Path();
  qor::test::ReferenceAudit audit_;
};

TEST_F(TextFileTest, ModesAppendTruncateOrOnlyRead) {
  struct Case {
    const char* mode;
    bool writes;
    const char* contents;  // of a file that held "old\n", after WriteLine("new")
  };
  const Case cases[] = {
      {"ab", true, "old\nnew\n"}, {"a", true, "old\nnew\n"}, {"a+", true, "old\nnew\n"}, {"wb", true, "new\n"},
      {"w", true, "new\n"},       {"rb", false, "old\n"},    {"r", false, "old\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string path = PathOf("modes.txt");
    // Each mode starts again from the same old line, whatever the mode before it left.
    Store(path, "old\n");
    QORUtTextFile file;
    ASSERT_TRUE(file.Open(path.c_str(), c.mode));
    EXPECT_TRUE(file.IsOpen());
    // Opened for reading, the file still counts as open, but the write must report failure and
    // leave the old contents alone.
    EXPECT_EQ(file.WriteLine("new"), c.writes);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Contents(path), c.contents);
  }
}

TEST_F(TextFileTest, ModeThatFopenWouldRefuseOpensNothing) {
  const std::string path = PathOf("refused.txt");
  // The cast gives the null the same type as the other entries; a bare nullptr would keep the
  // list's type from being deduced.
  for (const char* mode : {static_cast<const char*>(nullptr), "", "q", "rz", "ax", "ba"}) {
    SCOPED_TRACE(mode ? mode : "(null)");
    QORUtTextFile file;
    EXPECT_FALSE(file.Open(path.c_str(), mode));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.WriteLine("lost"));
  }
  // Checked after all the modes, so none of them created the file before being refused.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(TextFileTest, AppendCreatesAMissingFileReadableByOthers) {
  const std::string path = PathOf("created.log");
  QORUtTextFile file;
  ASSERT_TRUE(file.Open(path.c_str(), "ab"));
  ASSERT_TRUE(file.WriteLine("{\"error\":\"x\"}"));
  // An empty line still writes its line break, hence the two breaks at the end of the contents.
  ASSERT_TRUE(file.WriteLine(""));
  file.Close();
  EXPECT_EQ(Contents(path), "{\"error\":\"x\"}\n\n");
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // The mask can only be read by setting it, so it is put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // With a mask of 022 the file gets 0644, with 077 it gets 0600.
  EXPECT_EQ(status.st_mode & 0777, 0644 & ~mask);
}

TEST_F(TextFileTest, PathMayUseBackslashesBetweenFolders) {
  fs::create_directories(folder_ / "out" / "Test1");
  // To the system a backslash is an ordinary character of a name. Unless Open converts it, this
  // path would name one oddly called file beside the temporary folder, and the check of the
  // contents would fail.
  const std::string path = folder_.string() + "\\out\\Test1\\evts.log";
  QORUtTextFile file;
  ASSERT_TRUE(file.Open(path.c_str(), "ab"));
  ASSERT_TRUE(file.WriteLine("line"));
  file.Close();
  EXPECT_EQ(Contents((folder_ / "out" / "Test1" / "evts.log").string()), "line\n");
}

TEST_F(TextFileTest, MissingFolderOrAFolderIsNotOpened) {
  QORUtTextFile file;
  EXPECT_FALSE(file.Open(PathOf("missing/evts.log").c_str(), "ab"));
  EXPECT_EQ(file.GetLastError(), "No such file or directory");
  EXPECT_FALSE(file.Open(folder_.string().c_str(), "rb"));
  EXPECT_EQ(file.GetLastError(), "a folder, not a file");
  EXPECT_FALSE(file.Open("", "ab"));
  EXPECT_FALSE(file.IsOpen());
}

// A FIFO or a device is no text file: opening one neither waits for a reader or a writer nor
// writes into it.
TEST_F(TextFileTest, NonRegularFilesAreRefusedWithoutWaiting) {
  const std::string fifo = PathOf("evts.log");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int before = OpenDescriptors();
  QORUtTextFile file;
  for (const char* mode : {"ab", "w", "r"}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(file.Open(fifo.c_str(), mode));  // without O_NONBLOCK this would wait for ever
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.GetLastError().IsEmpty());
  }
  // With a reader the FIFO opens for writing, but is still not written.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // A reader that opens without blocking succeeds although the FIFO has no writer yet.
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(file.Open(fifo.c_str(), "ab"));
  EXPECT_EQ(file.GetLastError(), "not a regular file");
  char byte = 0;
  // Zero means that no writer holds the FIFO, a negative result that nothing is there to read;
  // either way no byte arrived.
  EXPECT_LE(read(reader, &byte, 1), 0);
  close(reader);
  EXPECT_FALSE(file.Open("/dev/null", "ab"));
  // The refused opens, including those that got as far as a descriptor, left none behind.
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(TextFileTest, CloseReopenAndDestructionReleaseTheDescriptor) {
  const int before = OpenDescriptors();
  {
    QORUtTextFile file;
    ASSERT_TRUE(file.Open(PathOf("first.txt").c_str(), "w"));
    ASSERT_TRUE(file.Open(PathOf("second.txt").c_str(), "w"));  // closes the first
    // Two opens on one object add one descriptor, not two.
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// Every appender writes lines of its own, long enough that a split write would show.
std::string LineOf(int writer, int index) {
  // Writer 0 pads with 200 times "a", writer 3 with "d", so a piece of another writer's line
  // stands out.
  return "writer " + std::to_string(writer) + " line " + std::to_string(index) + " " +
         std::string(200, static_cast<char>('a' + writer % 26));
}

void ExpectEveryLineWhole(const std::string& contents, int writers, int linesEach) {
  std::set<std::string> expected;
  for (int w = 0; w < writers; ++w) {
    for (int i = 0; i < linesEach; ++i) expected.insert(LineOf(w, i));
  }
  std::set<std::string> found;
  std::istringstream lines(contents);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(expected.count(line)) << "torn or foreign line: " << line.substr(0, 60);
    found.insert(line);
  }
  // The count catches a line written twice, which the set would hide; the set catches one that is
  // missing.
  EXPECT_EQ(count, writers * linesEach);
  EXPECT_EQ(found, expected);
}

TEST_F(TextFileTest, ConcurrentAppendersInThreadsNeverInterleave) {
  constexpr int kThreads = 8;
  constexpr int kLines = 400;
  const std::string path = PathOf("threads.log");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&path, t] {
      for (int i = 0; i < kLines; ++i) {
        QORUtTextFile file;  // opened per line, as the event log is
        // A failed ASSERT leaves only this thread's function, so the other threads go on and the
        // missing lines show in the check after the join.
        ASSERT_TRUE(file.Open(path.c_str(), "ab"));
        ASSERT_TRUE(file.WriteLine(LineOf(t, i)));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ExpectEveryLineWhole(Contents(path), kThreads, kLines);
}

TEST_F(TextFileTest, ConcurrentAppendersInProcessesNeverInterleave) {
  constexpr int kProcesses = 4;
  constexpr int kLines = 500;
  const std::string path = PathOf("processes.log");
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Opened after the fork, so each child has a descriptor and file position of its own, kept
      // for all of its 500 lines.
      QORUtTextFile file;
      bool ok = file.Open(path.c_str(), "ab");
      for (int i = 0; ok && i < kLines; ++i) ok = file.WriteLine(LineOf(p, i));
      // Leaves without running destructors, so the child does not delete the temporary folder its
      // parent still uses, nor go on to run further tests. The exit code carries its result to the
      // parent.
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    // All children must have ended before the file is read, when it should hold 4 times 500, so
    // 2000 lines.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ExpectEveryLineWhole(Contents(path), kProcesses, kLines);
}

}  // namespace
