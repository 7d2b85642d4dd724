// File paths: both separators, folder creation with parents, and joining a name.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "ZYMRuntimeServices.h"

namespace {

namespace fs = std::filesystem;

class FilePathTest : public ::testing::Test {
 protected:
  // Each test works in a fresh folder of its own, so names such as "a" or "out" cannot clash
  // between tests.
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so it needs this writable string
    // and not a literal.
    std::string pattern = (fs::temp_directory_path() / "qor-filepath-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // Removing entries needs write permission on the folder that holds them, so the owner's rights
    // are added before remove_all.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
    EXPECT_TRUE(audit_.Balanced());
  }
  fs::path folder_;
  qor::test::ReferenceAudit audit_;
};

TEST_F(FilePathTest, BackslashesBecomeFolderSeparators) {
  EXPECT_EQ(ZYMFilePath("/tmp/out\\Test1\\VelaMon_v2").GetPath(), "/tmp/out/Test1/VelaMon_v2");
  EXPECT_STREQ(ZYMFilePath("a\\..\\b").ConvertToChar(), "a/../b");  // nothing else is interpreted
  EXPECT_EQ(ZYMFilePath().GetPath(), "");
}

TEST_F(FilePathTest, CreatesNestedFoldersNamedWithEitherSeparator) {
  const std::string text = folder_.string() + "/out\\Test1\\VelaMon_v2";
  // umask can only be read by setting it, so it is set to 0 and put back at once, before any
  // folder is made.
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(ZYMFilePath(text).CreateRecursiveDirectory(), S_OK);
  for (const fs::path& level : {folder_ / "out", folder_ / "out" / "Test1", folder_ / "out" / "Test1" / "VelaMon_v2"}) {
    SCOPED_TRACE(level.string());
    EXPECT_TRUE(fs::is_directory(level));
    struct stat status {};
    ASSERT_EQ(stat(level.c_str(), &status), 0);
    // The expected mode follows the mask of the process: a mask of 022 leaves 0755, and a mask of
    // 077 leaves 0700.
    EXPECT_EQ(status.st_mode & 0777, 0755 & ~mask);
  }
  // Only the three folders: no name with a backslash in it.
  int entries = 0;
  // The recursive walk counts out, Test1 and VelaMon_v2. A backslash kept as part of a name would
  // merge levels and give fewer entries.
  for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 3);
}

TEST_F(FilePathTest, ExistingFolderIsSuccess) {
  // The trailing backslash here and the doubled slashes in the last call must add no empty level:
  // all three calls name the same folder a/b.
  const ZYMFilePath path(folder_.string() + "\\a\\b\\");
  ASSERT_EQ(path.CreateRecursiveDirectory(), S_OK);
  EXPECT_EQ(path.CreateRecursiveDirectory(), S_OK);
  EXPECT_EQ(ZYMFilePath(folder_.string() + "//a//b").CreateRecursiveDirectory(), S_OK);
}

TEST_F(FilePathTest, FolderThatCannotExistFails) {
  std::ofstream(folder_ / "file") << "in the way";
  // "Already exists" counts as success only for a folder. A regular file fails both as the last
  // level and, in the next call, as a parent.
  EXPECT_EQ(ZYMFilePath((folder_ / "file").string()).CreateRecursiveDirectory(), E_FAIL);
  EXPECT_EQ(ZYMFilePath((folder_ / "file" / "below").string()).CreateRecursiveDirectory(), E_FAIL);
  EXPECT_EQ(ZYMFilePath("").CreateRecursiveDirectory(), E_FAIL);
  if (geteuid() != 0) {  // permissions do not stop the superuser
    fs::create_directory(folder_ / "locked");
    // Read and execute without write lets the folder be entered, but no entry can be created in
    // it, so making x fails.
    fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ZYMFilePath((folder_ / "locked" / "x" / "y").string()).CreateRecursiveDirectory(), E_FAIL);
    fs::permissions(folder_ / "locked", fs::perms::owner_all);
  }
}

TEST_F(FilePathTest, ThreadsCreatingTheSameFoldersAllSucceed) {
  const std::string text = folder_.string() + "\\shared\\deep\\VelaMon_v2";
  std::vector<std::thread> threads;
  // The vector has its full size before the first thread starts, so the captured references stay
  // valid and each thread writes only its own element. Starting from E_UNEXPECTED makes a result
  // that was not written show up as a failure.
  std::vector<HRESULT> results(8, E_UNEXPECTED);
  for (HRESULT& result : results) {
    threads.emplace_back([&text, &result] { result = ZYMFilePath(text).CreateRecursiveDirectory(); });
  }
  for (std::thread& thread : threads) thread.join();
  // A thread that finds a level just made by another thread must still report S_OK, although it
  // did not create that level itself.
  for (const HRESULT result : results) EXPECT_EQ(result, S_OK);
  EXPECT_TRUE(fs::is_directory(folder_ / "shared" / "deep" / "VelaMon_v2"));
}

TEST(FilePathJoinTest, NameIsJoinedWithOneSeparator) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  // Separators of either kind at the end of the folder and the start of the name collapse into one
  // slash. An empty or null name leaves the folder as it is, with no slash added.
  const Case cases[] = {
      {"/tmp/VelaMon_v2", "evts.log", "/tmp/VelaMon_v2/evts.log"},
      {"/tmp\\VelaMon_v2", "evts.log", "/tmp/VelaMon_v2/evts.log"},
      {"/tmp/VelaMon_v2/", "evts.log", "/tmp/VelaMon_v2/evts.log"},
      {"/tmp/VelaMon_v2\\", "\\evts.log", "/tmp/VelaMon_v2/evts.log"},
      {"/tmp", "sub\\evts.log", "/tmp/sub/evts.log"},
      {"/", "evts.log", "/evts.log"},
      {"", "evts.log", "evts.log"},  // a relative name, not one at the root
      {"/tmp", "", "/tmp"},
      {"/tmp", nullptr, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + (c.name ? c.name : "(null)"));
    EXPECT_EQ((ZYMFilePath(c.folder) + c.name).GetPath(), c.joined);
  }
}

}  // namespace
