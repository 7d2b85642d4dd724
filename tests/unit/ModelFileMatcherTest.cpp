// Golden models: a document matches the golden file of its model, a change fails with every
// difference listed (golden first), a missing file says how to write it, and QOR_UPDATE_GOLDEN=1
// writes the file (without UUIDs) instead of comparing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QOREmbeddedModel.h"
#include "QOREmbeddedTesting.h"
#include "QORUtSpecAccess.h"
#include "TemporaryFolder.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;
using ::testing::HasSubstr;

// Runs the golden file check on a document with a single pad whose Length the test chooses, both
// through MatchModelFile, which returns a result and fills an explanation, and through the matcher
// MatchesModelFile. The fixture points QOR_GOLDEN_DIR at a temporary folder. The mode is an
// environment variable shared by the whole process, so a test must unset QOR_UPDATE_GOLDEN before
// it compares, or the file would be written again instead.
Document MakePad(double length) {
  DefineStartup({.type = "GoldenPad", .catalog = "Golden", .attributes = {{"Length", tk_double}}});
  Document document = CreateDocument("GoldenPart");
  ZYMISpecObject_var pad = CreateFeature(document, "GoldenPad", "Pad", "Golden");
  QORUtSpecAccess::SetDouble(pad, "Length", length);
  return document;
}

class ModelFileMatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a usable folder.
    ASSERT_TRUE(temporary_.Ready());
    folder_ = temporary_.Path();
    setenv("QOR_GOLDEN_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QOR_GOLDEN_DIR");
    // Also needed when a failed ASSERT leaves a test before its own unsetenv; otherwise the next
    // test would start in update mode.
    unsetenv("QOR_UPDATE_GOLDEN");
  }
  qor::test::TemporaryFolder temporary_{"golden-test"};
  std::filesystem::path folder_;
};

TEST_F(ModelFileMatcherTest, UpdateWritesTheGoldenFileAndTheSameModelThenMatches) {
  Document pad = MakePad(20.0);
  std::string explanation;
  EXPECT_FALSE(MatchModelFile(pad, "sub/pad.json", explanation));
  EXPECT_THAT(explanation, HasSubstr("QOR_UPDATE_GOLDEN=1"));
  setenv("QOR_UPDATE_GOLDEN", "1", 1);
  // In update mode the match succeeds by writing the file, including the folder "sub", which did
  // not exist yet.
  EXPECT_BALANCED(EXPECT_THAT(pad, MatchesModelFile("sub/pad.json")));
  unsetenv("QOR_UPDATE_GOLDEN");
  std::ifstream in(folder_ / "sub" / "pad.json");
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_THAT(golden.str(), HasSubstr("\"Length\": 20.0"));
  EXPECT_THAT(golden.str(), ::testing::Not(HasSubstr("\"uuid\"")));
  // This pad is built anew, so it can match only by its content and alias, not by a UUID.
  EXPECT_BALANCED(EXPECT_THAT(MakePad(20.0), MatchesModelFile("sub/pad.json")));
}

TEST_F(ModelFileMatcherTest, AChangedModelFailsWithItsDifferencesGoldenFirst) {
  setenv("QOR_UPDATE_GOLDEN", "1", 1);
  // Fatal, because the comparisons below need the file this writes.
  ASSERT_THAT(MakePad(20.0), MatchesModelFile("pad.json"));
  unsetenv("QOR_UPDATE_GOLDEN");
  std::string explanation;
  EXPECT_FALSE(MatchModelFile(MakePad(21.5), "pad.json", explanation));
  EXPECT_THAT(explanation, HasSubstr("in 1 place (golden -> document):\n  Pad/Length: value: 20.0 -> 21.5"));
  EXPECT_THAT(MakePad(21.5), ::testing::Not(MatchesModelFile("pad.json")));
}

TEST_F(ModelFileMatcherTest, AGoldenFileThatIsNotAModelFileIsAFailureWithItsPlace) {
  // The temporary stream closes at the end of the statement, so the text is on file before it is
  // read. In its second line the x stands at column 15, after the colon at 13 and a space.
  std::ofstream(folder_ / "bad.json") << "{\n  \"features\": x}";
  std::string explanation;
  EXPECT_FALSE(MatchModelFile(MakePad(1), "bad.json", explanation));
  EXPECT_THAT(explanation, HasSubstr("bad.json: line 2, column 15: not JSON"));
}

}  // namespace
