// The event line of a refused store: one JSON object on one line, whatever the attribute name and
// the alias hold. Each line is read back from the event log and checked by a JSON parser; plain
// names come out byte for byte as the documented line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EventLogSandbox.h"
#include "MockSpecObject.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "TestSupport.h"

using qor::test::EventLogSandbox;
using qor::test::MakeSpecObject;
using qor::test::MockSpecObjectModel;

namespace {

const std::string kMessageStart = "Setting a feature from a different model into the attribute ";
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

class EventLogLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.Ready());
    qor::embedded::SetDevelopmentStage(0);
  }

  // Refuses a store into attribute `name` of a feature aliased `alias`, and returns the lines of
  // the event log.
  std::vector<std::string> Refuse(const std::string& name, const std::string& alias) {
    auto feature = MakeSpecObject();
    feature->PlaceIn(here_);
    feature->Aliased(alias);
    auto foreign = MakeSpecObject();
    foreign->PlaceIn(there_);
    const HRESULT result =
        QORUtSpecAccess::SetFeature(feature->AsFeature(), ZYMUnicodeString(name), foreign->AsValue());
    EXPECT_EQ(result, E_FAIL);
    return sandbox_.DefaultLogLines();
  }

  EventLogSandbox sandbox_;
  ZYMVar<MockSpecObjectModel> here_ = ZYMCreate<MockSpecObjectModel>();
  ZYMVar<MockSpecObjectModel> there_ = ZYMCreate<MockSpecObjectModel>();
};

TEST_F(EventLogLine, PlainNamesGiveTheDocumentedLineByteForByte) {
  const std::string start = "{\"error\":\"" + kMessageStart;
  ASSERT_EQ(start.size(), 70u);
  const std::vector<std::string> lines = Refuse("Profile", "Pad.1");
  EXPECT_EQ(lines, (std::vector<std::string>{start + "Profile of Pad.1\"}"}));
  EXPECT_TRUE(EventLogSandbox::LastLineEnded(sandbox_.DefaultLog()));
}

// Each name is escaped so that the line stays one JSON object whose message holds the name as it
// was, and bytes that are not UTF-8 become U+FFFD one by one, so that the line is valid UTF-8.
TEST_F(EventLogLine, EveryNameAndAliasStaysInsideOneValidJsonLine) {
  struct Case {
    const char* what;
    std::string name;
    std::string alias;
    std::string expectedName;  // as the message shows it once parsed
    std::string expectedAlias;
  } cases[] = {
      {"quotes", "Pro\"file", "\"Pad\"", "Pro\"file", "\"Pad\""},
      {"backslashes", "C:\\Parts\\", "\\", "C:\\Parts\\", "\\"},
      {"line breaks", "a\nb", "c\r\nd", "a\nb", "c\r\nd"},
      {"other control characters", "\t\b\f\x01\x1f", std::string("nul\0end", 7), "\t\b\f\x01\x1f",
       std::string("nul\0end", 7)},
      {"delete and non-ASCII text",
       "\x7f"
       "\xC3\x89paisseur",
       "\xE9\x95\xB7\xE3\x81\x95 \xF0\x9F\x98\x80",
       "\x7f"
       "\xC3\x89paisseur",
       "\xE9\x95\xB7\xE3\x81\x95 \xF0\x9F\x98\x80"},
      {"a forged second line", "x\"}\n{\"error\":\"forged", "y", "x\"}\n{\"error\":\"forged", "y"},
      {"a lone invalid byte", "\xFF",
       "a\x80"
       "b",
       kReplacement, "a" + kReplacement + "b"},
      {"an overlong form", "\xC0\xAF", "\xE0\x80\xAF", kReplacement + kReplacement,
       kReplacement + kReplacement + kReplacement},
      {"a surrogate", "\xED\xA0\x80", "ok", kReplacement + kReplacement + kReplacement, "ok"},
      {"a sequence cut short",
       "\xE2\x82"
       "A",
       "\xF0\x9F\x98", kReplacement + kReplacement + "A", kReplacement + kReplacement + kReplacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xF5", kReplacement + kReplacement + kReplacement + kReplacement,
       kReplacement},
      {"the replacement character itself", kReplacement, "", kReplacement, ""},
  };
  std::size_t expectedLines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = Refuse(c.name, c.alias);
    ASSERT_EQ(lines.size(), ++expectedLines) << "exactly one more line";
    const std::string& line = lines.back();
    for (unsigned char byte : line) EXPECT_GE(byte, 0x20) << "no raw control character in the line";
    nlohmann::json event;
    ASSERT_NO_THROW(event = nlohmann::json::parse(line)) << line;
    ASSERT_TRUE(event.is_object());
    EXPECT_EQ(event.size(), 1u);
    EXPECT_EQ(event.at("error").get<std::string>(), kMessageStart + c.expectedName + " of " + c.expectedAlias);
  }
}

TEST_F(EventLogLine, EscapesUseTheShortFormsWhereJsonHasThem) {
  const std::vector<std::string> lines = Refuse("\"\\\n\r\t\b\f\x01", "\x1f");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "{\"error\":\"" + kMessageStart + "\\\"\\\\\\n\\r\\t\\b\\f\\u0001 of \\u001f\"}");
}

}  // namespace
