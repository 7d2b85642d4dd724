// The refusals read back from an event log, with the escapes of its JSON strings undone.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "QOREmbeddedModel.h"
#include "TemporaryFolder.h"

namespace {

using namespace qor::embedded;

class FeatureModelerEventLogReader : public ::testing::Test {
 protected:
  ~FeatureModelerEventLogReader() override { std::remove(path_.c_str()); }

  // The refusals of a log holding these lines.
  std::vector<RefusedLink> Read(const std::vector<std::string>& lines) {
    {
      std::ofstream log(path_);
      for (const std::string& line : lines) log << line << "\n";
    }
    return ReadRefusedLinks(path_);
  }
  static std::string Refusal(const std::string& attribute, const std::string& alias) {
    return "{\"error\":\"Setting a feature from a different model into the attribute " + attribute + " of " + alias +
           "\"}";
  }

  // One folder per test: the tests (of this and other build trees) run in processes of their own
  // at the same time.
  qor::test::TemporaryFolder folder_{"event-log-reader"};
  const std::string path_ = folder_.PathOf("events.log");
};

TEST_F(FeatureModelerEventLogReader, ReadsRefusalsAndSkipsOtherLines) {
  const std::vector<RefusedLink> refused =
      Read({Refusal("Profile", "Pad.1"), "not an event", Refusal("A \\\"q\\\"", "B\\\\C\\n")});
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].alias, "Pad.1");
  EXPECT_EQ(refused[0].attribute, "Profile");
  EXPECT_EQ(refused[1].attribute, "A \"q\"");
  EXPECT_EQ(refused[1].alias, "B\\C\n");
  std::remove(path_.c_str());
  EXPECT_TRUE(ReadRefusedLinks(path_).empty());
}

// Each \u escape gives its character in UTF-8, a surrogate pair one character; half a pair gives
// U+FFFD, and a \u without four hexadecimal digits stays as it stands.
TEST_F(FeatureModelerEventLogReader, UnicodeEscapesBecomeTheirCharactersInUtf8) {
  const struct {
    const char* escaped;
    const char* decoded;
  } cases[] = {
      {"\\u0041\\u001f", "A\x1f"},
      {"\\u00e9", "\xc3\xa9"},                         // é
      {"\\u20AC", "\xe2\x82\xac"},                     // €
      {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},          // 😀, a surrogate pair
      {"\\ud83d!", "\xef\xbf\xbd!"},                   // a high surrogate alone
      {"\\ude00\\ud83d", "\xef\xbf\xbd\xef\xbf\xbd"},  // a pair in the wrong order
      {"\\u12", "\\u12"},                              // too short
      {"\\uZZZZ", "\\uZZZZ"},                          // not hexadecimal
      {"\\/\\b\\f\\r\\t", "/\b\f\r\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    const std::vector<RefusedLink> refused = Read({Refusal(c.escaped, std::string("P") + c.escaped)});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].attribute, c.decoded);
    EXPECT_EQ(refused[0].alias, std::string("P") + c.decoded);
  }
}

}  // namespace
