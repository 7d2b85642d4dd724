// Saving a model file, or writing any output file: a regular file is replaced whole or not at all,
// also while another save to the same path runs; a symbolic link is followed and stays a link; a
// FIFO or a device is written in place; anything else is refused. Each system call of a save can
// fail, and the file is then as it was, with the failure told.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QOREmbeddedFaults.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "QORUtSpecAccess.h"
#include "TemporaryFolder.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace qor::embedded;

// A small document whose text tells which of several it is.
Document MarkedDocument(int mark) {
  DefineStartup({.type = "OutputMark", .catalog = "Output", .attributes = {{"Mark", tk_long}}});
  Document document = CreateDocument("Marked");
  ZYMISpecObject_var feature = CreateFeature(document, "OutputMark", "", "Output");
  QORUtSpecAccess::SetInt(feature, "Mark", mark);
  return document;
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }
  void TearDown() override { ClearSystemCallFailures(); }

  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }
  static std::string Contents(const std::string& path) { return qor::test::TemporaryFolder::Contents(path); }
  // The names of the folder's entries that are partial files of a save.
  std::vector<std::string> Partials() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.Path())) {
      if (entry.path().extension() == ".saving") found.push_back(entry.path().filename().string());
    }
    return found;
  }

  qor::test::TemporaryFolder folder_{"qor-output"};
};

// Each kind of target: what the save makes of it, and what stays a link, a FIFO or a device.
TEST_F(OutputFileTest, EachKindOfTargetIsWrittenAsItsKindWants) {
  const Document document = MarkedDocument(1);
  const std::string text = WriteModelText(document);
  fs::create_directories(PathOf("sub"));
  std::ofstream(PathOf("sub/real.json")) << "old";
  fs::create_symlink("sub/real.json", PathOf("link.json"));       // relative, from the link's folder
  fs::create_symlink(PathOf("link.json"), PathOf("chain.json"));  // a link to a link
  fs::create_symlink("sub/later.json", PathOf("dangling.json"));  // to a file not made yet
  std::ofstream(PathOf("regular.json")) << "old";

  const struct {
    const char* name;
    std::string path;
    std::string written;  // the file that must hold the text afterwards
  } cases[] = {
      {"nothing there yet", PathOf("new.json"), PathOf("new.json")},
      {"a regular file", PathOf("regular.json"), PathOf("regular.json")},
      {"a relative link", PathOf("link.json"), PathOf("sub/real.json")},
      {"a link to a link", PathOf("chain.json"), PathOf("sub/real.json")},
      {"a link to no file yet", PathOf("dangling.json"), PathOf("sub/later.json")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(PathOf("sub/real.json")) << "old";
    qor::test::ReferenceAudit audit;
    SaveDocument(document, c.path);
    EXPECT_EQ(Contents(c.written), text);
    EXPECT_TRUE(audit.Balanced());
    EXPECT_EQ(Partials(), std::vector<std::string>());
  }
  EXPECT_TRUE(fs::is_symlink(PathOf("link.json")));
  EXPECT_TRUE(fs::is_symlink(PathOf("chain.json")));
  EXPECT_TRUE(fs::is_symlink(PathOf("dangling.json")));
  EXPECT_EQ(fs::read_symlink(PathOf("link.json")), "sub/real.json");

  // A device is written in place, and stays the device.
  SaveDocument(document, "/dev/null");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A FIFO: its reader gets the whole text, and the FIFO stays a FIFO.
  const std::string fifo = PathOf("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string heard;
  std::thread reader([&] { heard = Contents(fifo); });
  SaveDocument(document, fifo);
  reader.join();
  EXPECT_EQ(heard, text);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Partials(), std::vector<std::string>());
}

TEST_F(OutputFileTest, WhatIsNeitherAFileNorAFifoNorADeviceIsRefusedAndKept) {
  fs::create_directories(PathOf("folder"));
  fs::create_symlink(PathOf("folder"), PathOf("to-folder"));
  fs::create_symlink(PathOf("loop-a"), PathOf("loop-b"));
  fs::create_symlink(PathOf("loop-b"), PathOf("loop-a"));
  const std::string socketPath = PathOf("socket");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  const struct {
    const char* name;
    std::string path;
    const char* reason;
  } cases[] = {
      {"a folder", PathOf("folder"), "is a folder"},
      {"a link to a folder", PathOf("to-folder"), "is a folder"},
      {"a socket", socketPath, "is not a regular file, a FIFO or a device"},
      {"a loop of links", PathOf("loop-a"), "Too many levels of symbolic links"},
      {"a missing folder", PathOf("absent/file.json"), "No such file or directory"},
      {"no name", "", "no file is named"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qor::test::ExpectRaised<ModelFileError>([&] { WriteOutputFile(c.path, "text"); },
                                            [&](const ModelFileError& error) {
                                              EXPECT_EQ(error.File(), c.path);
                                              EXPECT_NE(error.Reason().find(c.reason), std::string::npos)
                                                  << error.what();
                                            });
  }
  ::close(listener);
  EXPECT_TRUE(fs::is_directory(PathOf("folder")));
  EXPECT_TRUE(fs::is_socket(socketPath));
  EXPECT_TRUE(fs::is_symlink(PathOf("loop-a")));
  EXPECT_EQ(Partials(), std::vector<std::string>());
}

// One row per system call of a save. Before the rename a failure leaves the old file and no
// partial file; after it (the folder's open or sync) the new text is in place and the failure is
// told all the same, for the rename may not have reached the disk.
TEST_F(OutputFileTest, EachSystemCallOfASaveCanFailAndTheCallerIsTold) {
  const std::string path = PathOf("faults.json");
  const std::string link = PathOf("faults-link.json");
  fs::create_symlink("faults.json", link);
  const Document document = MarkedDocument(2);
  const std::string text = WriteModelText(document);
  const struct {
    const char* name;
    SystemCall call;
    int error;
    int skip;
    bool replaced;  // the new text is in place after the failure
    bool viaLink;
  } cases[] = {
      {"what the target is", SystemCall::kFileStatus, EACCES, 0, false, false},
      {"the link's target", SystemCall::kReadLink, EIO, 0, false, true},
      {"the partial file's creation", SystemCall::kOpen, EACCES, 0, false, false},
      {"a write", SystemCall::kWrite, ENOSPC, 0, false, false},
      {"the file's sync", SystemCall::kSync, EIO, 0, false, false},
      {"the rename", SystemCall::kRename, EXDEV, 0, false, false},
      {"the folder's open", SystemCall::kOpen, EMFILE, 1, true, false},
      {"the folder's sync", SystemCall::kSync, EIO, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::trunc) << "old";
    qor::test::ReferenceAudit audit;
    const long long attempts = SystemCallsAttempted(c.call);
    InjectSystemCallFailure({.call = c.call, .error = c.error, .skip = c.skip});
    qor::test::ExpectRaised<ModelFileError>(
        [&] { SaveDocument(document, c.viaLink ? link : path); },
        [&](const ModelFileError& error) {
          EXPECT_NE(error.Reason().find(std::strerror(c.error)), std::string::npos) << error.what();
          EXPECT_EQ(error.Reason().find("was replaced") != std::string::npos, c.replaced) << error.what();
        });
    ClearSystemCallFailures();
    EXPECT_GT(SystemCallsAttempted(c.call), attempts + c.skip);  // the save made the call through the seam
    EXPECT_EQ(Contents(path), c.replaced ? text : "old");
    EXPECT_EQ(Partials(), std::vector<std::string>());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(audit.Balanced());
  }
  // Short writes are continued: the save completes, whole.
  InjectSystemCallFailure({.call = SystemCall::kWrite, .times = 3, .shortTo = 7});
  SaveDocument(document, path);
  ClearSystemCallFailures();
  EXPECT_EQ(Contents(path), text);
  // When even the partial file's removal fails, the failure told is the first one.
  std::ofstream(path, std::ios::trunc) << "old";
  InjectSystemCallFailure({.call = SystemCall::kRename, .error = EXDEV});
  InjectSystemCallFailure({.call = SystemCall::kRemove, .error = EACCES});
  EXPECT_THROW(SaveDocument(document, path), ModelFileError);
  ClearSystemCallFailures();
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(Partials().size(), 1u);
}

// Two savers, each with its own document, save to one path while a third thread reads it: every
// read sees one whole text, and no save fails.
TEST_F(OutputFileTest, ConcurrentSaversOfOnePathNeverShowAReaderAPart) {
  const std::string path = PathOf("shared.json");
  const Document first = MarkedDocument(10);
  const Document second = MarkedDocument(20);
  const std::string texts[] = {WriteModelText(first), WriteModelText(second)};
  SaveDocument(first, path);
  constexpr int kSaves = 200;
  std::atomic<int> failures{0}, savers{2};
  auto save = [&](const Document& document) {
    for (int i = 0; i < kSaves; ++i) {
      try {
        SaveDocument(document, path);
      } catch (const ModelFileError&) {
        ++failures;
      }
    }
    --savers;
  };
  std::thread one(save, std::cref(first));
  std::thread two(save, std::cref(second));
  int reads = 0, partial = 0;
  while (savers.load() > 0) {
    const std::string seen = Contents(path);
    ++reads;
    if (seen != texts[0] && seen != texts[1]) ++partial;
  }
  one.join();
  two.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(partial, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 0);
  EXPECT_EQ(Partials(), std::vector<std::string>());
}

}  // namespace
