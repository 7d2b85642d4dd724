// Runtime services and application utilities: environment, paths and folder separators, text
// files, stack traces, result names, reports that return, and one document per thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ConformanceFixture.h"
#include "QORAppUtilities.h"
#include "ZYMRuntimeServices.h"

namespace qor::conformance {
namespace {

namespace fs = std::filesystem;

// A folder of its own for one test, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder()
      : path_(fs::temp_directory_path() /
              ("qor-conformance-" + std::to_string(::getpid()) + "-" + std::to_string(next_++))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int next_ = 0;
  fs::path path_;
};

std::vector<std::string> LinesOf(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using Runtime = ConformanceTest;

// An environment value as the process has it, empty when unset; ZYMTemp is always a folder.
TEST_F(Runtime, EnvironmentValuesAreReadAndZYMTempIsDefined) {
  ::setenv("QOR_CONFORMANCE_VALUE", "kit value", 1);
  EXPECT_EQ(ZYMGetEnv("QOR_CONFORMANCE_VALUE"), "kit value");
  ::unsetenv("QOR_CONFORMANCE_VALUE");
  EXPECT_EQ(ZYMGetEnv("QOR_CONFORMANCE_VALUE"), "");
  const char* saved = std::getenv("ZYMTemp");
  const std::string kept = saved ? saved : "";
  ::unsetenv("ZYMTemp");
  const std::string temp = ZYMGetEnv("ZYMTemp").Str();
  if (saved) ::setenv("ZYMTemp", kept.c_str(), 1);
  EXPECT_FALSE(temp.empty());
  EXPECT_TRUE(fs::is_directory(temp)) << temp;
}

// Both '/' and '\' separate folders: the event log's folder is built with '\', and its nested
// folders must be real folders, created with their parents, with the file inside the last.
TEST_F(Runtime, BothSeparatorsMakeNestedFolders) {
  ScratchFolder scratch;
  const ZYMFilePath folder(ZYMUnicodeString(scratch.path().string() + "\\kit\\VelaMon_v2/inner"));
  ASSERT_EQ(folder.CreateRecursiveDirectory(), S_OK);
  EXPECT_TRUE(fs::is_directory(scratch.path() / "kit" / "VelaMon_v2" / "inner"));
  EXPECT_FALSE(fs::exists(scratch.path().string() + "\\kit")) << "a folder named with a backslash";
  EXPECT_EQ(folder.CreateRecursiveDirectory(), S_OK) << "an existing folder";
  const ZYMFilePath file = folder + "evts.log";
  QORUtTextFile text;
  ASSERT_TRUE(text.Open(file.GetPath(), "ab"));
  ASSERT_TRUE(text.WriteLine("line"));
  text.Close();
  EXPECT_EQ(LinesOf(scratch.path() / "kit" / "VelaMon_v2" / "inner" / "evts.log"), std::vector<std::string>{"line"});
}

// Text files opened to append keep what was there and add one line per WriteLine; a file that
// cannot be opened answers false, and so does a write to it.
TEST_F(Runtime, TextFilesAppendOneLinePerWrite) {
  ScratchFolder scratch;
  const std::string path = (scratch.path() / "lines.txt").string();
  for (const char* line : {"first", "second"}) {
    QORUtTextFile file;
    ASSERT_TRUE(file.Open(path, "ab"));
    ASSERT_TRUE(file.WriteLine(line));
    file.Close();
  }
  EXPECT_EQ(LinesOf(path), (std::vector<std::string>{"first", "second"}));
  QORUtTextFile missing;
  EXPECT_FALSE(missing.Open((scratch.path() / "no" / "such" / "file").string(), "ab"));
  EXPECT_FALSE(missing.WriteLine("lost"));
}

// Appenders in several threads (the event log has no lock) never interleave their lines.
TEST_F(Runtime, ConcurrentAppendersKeepLinesWhole) {
  ScratchFolder scratch;
  const std::string path = (scratch.path() / "shared.log").string();
  constexpr int kThreads = 4, kLines = 200;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&path, thread] {
      const std::string line = "{\"thread\":" + std::to_string(thread) + ",\"pad\":\"" + std::string(300, 'x') + "\"}";
      for (int count = 0; count < kLines; ++count) {
        QORUtTextFile file;
        if (file.Open(path, "ab")) (void)file.WriteLine(line);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const std::vector<std::string> lines = LinesOf(path);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  for (const std::string& line : lines) ASSERT_EQ(line.size(), lines.front().size()) << line.substr(0, 40);
}

// A stack trace captures frames that read as terminated text within the buffer.
TEST_F(Runtime, StackTracesReadAsText) {
  ZYMStackTrace trace;
  trace.GetTrace();
  ASSERT_GT(trace.GetDepth(), 1);
  for (int frame = 0; frame < trace.GetDepth(); ++frame) {
    char buffer[1024];
    std::memset(buffer, 'x', sizeof buffer);
    trace.Read(frame, buffer, sizeof buffer);
    EXPECT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr) << "frame " << frame;
  }
  char small[8];
  std::memset(small, 'x', sizeof small);
  trace.Read(0, small, sizeof small);
  EXPECT_NE(std::memchr(small, '\0', sizeof small), nullptr) << "a truncated frame is terminated";
}

// The reports and outputs the library sends return to it, and the utilities it asks answer.
TEST_F(Runtime, ReportsReturnAndUtilitiesAnswer) {
  QORUtAssertFailure(false, "kit", "a report from the conformance kit", __FILE__, __LINE__);
  ZYMSysLogAbend("a system-log report from the conformance kit");
  QORUtOutputDebugString("");
  { const QORUtVsProfileCommentHelper comment("kit"); }
  QORAppEnvironment* environment = QORAppEnvironment::Get();
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(environment, QORAppEnvironment::Get());
  (void)environment->IsRunningInTestMode();
  (void)QORUtIsDebuggerPresent();
  (void)QORGetZYMDevelopmentStage();
  const QORUtDebugVariableBool on("Kit switch on", true, __FILE__, __LINE__);
  const QORUtDebugVariableBool off("Kit switch off", false, __FILE__, __LINE__);
  EXPECT_TRUE(on);
  EXPECT_FALSE(off);
  EXPECT_STREQ(on.GetName(), "Kit switch on");
}

// Result codes have names for people.
TEST_F(Runtime, ResultCodesHaveNames) {
  EXPECT_STREQ(ZYMResultName(S_OK), "S_OK");
  EXPECT_STREQ(ZYMResultName(S_FALSE), "S_FALSE");
  EXPECT_STREQ(ZYMResultName(E_INVALIDARG), "E_INVALIDARG");
  EXPECT_STREQ(ZYMResultName(E_FAIL), "E_FAIL");
  EXPECT_STREQ(ZYMResultName(static_cast<HRESULT>(0x80070005)), "0x80070005");
}

// Different documents may be used from different threads at once.
TEST_F(Runtime, DocumentsOfDifferentThreadsStayApart) {
  constexpr int kThreads = 4, kFeatures = 100;
  std::vector<Document> documents;
  for (int thread = 0; thread < kThreads; ++thread) {
    documents.push_back(Adapter().CreateDocument("KitThread" + std::to_string(thread)));
  }
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  // Every thread starts its work when all are running, so that the documents are used at once
  // even on a machine where a thread could otherwise finish before the next one starts.
  std::latch start(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      start.arrive_and_wait();
      ZYMISpecObject_var previous;
      for (int index = 0; index < kFeatures; ++index) {
        ZYMOsmSUHandler handler(kPad, "", kCatalog);
        ZYMISpecObject_var feature;
        if (handler.Instanciate(feature, documents[thread].container, "") != S_OK || !feature) {
          ++failures[thread];
          continue;
        }
        ZYMISpecAttrAccess_var attributes(feature);
        if (attributes->SetInteger("Count", index, 0) != S_OK) ++failures[thread];
        if (previous && attributes->SetSpecObject("Links", previous, 0, false) != S_OK) ++failures[thread];
        if (attributes->GetInteger("Count", 0) != index) ++failures[thread];
        previous = feature;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int thread = 0; thread < kThreads; ++thread) {
    EXPECT_EQ(failures[thread], 0) << "thread " << thread;
    _SEQUENCE_ZYMBaseUnknown_ptr members;
    ASSERT_GE(documents[thread].container->ListMembers("ZYMISpecObject", members), 0);
    std::set<std::string> names;
    for (unsigned int index = 0; index < members._length(); ++index) {
      ZYMISpecObject_var member(ZYMBaseUnknown_var::Adopt(members[index]));
      if (member && member->IsSubTypeOf(kPad)) names.insert(member->GetDisplayName().Str());
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kFeatures)) << "thread " << thread;
  }
}

}  // namespace
}  // namespace qor::conformance

QOR_CONFORMANCE_ANCHOR(Runtime)
