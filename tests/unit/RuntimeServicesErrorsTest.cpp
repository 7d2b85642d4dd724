// Errors a person can read: result codes by name, and platform errors that are std::exceptions
// whose text tells the error's class and message, caught or not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "ZYMError.h"
#include "ZYMTypes.h"
#include "ZYMVar.h"

namespace {

// A named code reads as it is spelt in code, no two alike, and a code next to it (no named code is
// near another) reads as its eight hexadecimal digits.
void ExpectSpeltAndNeighbourInHexadecimal(HRESULT code, const char* spelling, std::set<std::string>& names) {
  SCOPED_TRACE(spelling);
  EXPECT_STREQ(ZYMResultName(code), spelling);
  EXPECT_TRUE(names.insert(ZYMResultName(code)).second);
  const unsigned int near = static_cast<unsigned int>(code) + 0x100;
  char neighbour[11];
  std::snprintf(neighbour, sizeof neighbour, "0x%08X", near);
  EXPECT_STREQ(ZYMResultName(static_cast<HRESULT>(near)), neighbour);
}

TEST(ResultNameTest, ServiceCodesAsSpeltAndHexadecimalForEveryOther) {
  std::set<std::string> names;
#define EXPECT_SPELT(code) ExpectSpeltAndNeighbourInHexadecimal(code, #code, names)
  EXPECT_SPELT(S_OK);
  EXPECT_SPELT(S_FALSE);
  EXPECT_SPELT(E_INVALIDARG);
  EXPECT_SPELT(E_FAIL);
  EXPECT_SPELT(E_NOTIMPL);
  EXPECT_SPELT(E_NOINTERFACE);
  EXPECT_SPELT(E_UNEXPECTED);
  EXPECT_SPELT(E_OUTOFMEMORY);
#undef EXPECT_SPELT
  // Every other code, of either sign and at either end, as its eight digits.
  for (const unsigned int code : {0x80070005u, 2u, 0xFFFFFFFFu, 0x80000000u}) {
    char digits[11];
    std::snprintf(digits, sizeof digits, "0x%08X", code);
    EXPECT_STREQ(ZYMResultName(static_cast<HRESULT>(code)), digits);
  }
}

// Texts of one statement stay apart: a caller may print several codes at once.
TEST(ResultNameTest, SixteenTextsOfOneThreadStayValidTogether) {
  std::vector<const char*> texts;
  for (int i = 0; i < 16; ++i) texts.push_back(ZYMResultName(0x100 + i));
  for (int i = 0; i < 16; ++i) {
    char expected[11];
    std::snprintf(expected, sizeof expected, "0x%08X", 0x100 + i);
    EXPECT_STREQ(texts[static_cast<std::size_t>(i)], expected);
  }
}

TEST(ResultNameTest, ThreadsNamingCodesAtOnceEachReadTheirOwn) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        const HRESULT code = static_cast<HRESULT>(0x80000000u | static_cast<unsigned>(t << 20 | i));  // none named
        char expected[11];
        std::snprintf(expected, sizeof expected, "0x%08X", static_cast<unsigned>(code));
        if (std::string(ZYMResultName(code)) != expected || std::string(ZYMResultName(E_FAIL)) != "E_FAIL") {
          ++wrong[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(PlatformErrorTest, IsAStdExceptionWhoseTextGivesItsClassAndMessage) {
  try {
    ZYMThrowError("ZYMErrorBadStartup", "no start-up Pad");
    FAIL() << "nothing raised";
  } catch (const std::exception& caught) {
    EXPECT_STREQ(caught.what(), "ZYMErrorBadStartup: no start-up Pad");
    // The same error as the platform's catch blocks see it.
    const auto* handle = dynamic_cast<const ZYMError::ThrowSmartPtr*>(&caught);
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ((*handle)->GetId(), "ZYMErrorBadStartup");
    EXPECT_STREQ((*handle)->Description(), caught.what());
  }
}

TEST(PlatformErrorTest, TextWithoutAMessageOrWithoutAnError) {
  try {
    ZYMThrowError("ZYMErrorQuiet", "");
  } catch (const ZYMError::ThrowSmartPtr& caught) {
    EXPECT_STREQ(caught.what(), "ZYMErrorQuiet");
  }
  const ZYMError::ThrowSmartPtr empty(nullptr);
  EXPECT_STREQ(empty.what(), "ZYMError: no error");
}

TEST(PlatformErrorTest, CallThroughAnEmptyHandleReadsAsText) {
  qor::test::ReferenceAudit audit;
  try {
    ZYMBaseUnknown_var nothing;
    nothing->AddRef();
    FAIL() << "nothing raised";
  } catch (const std::exception& caught) {
    EXPECT_THAT(caught.what(), ::testing::StartsWith("ZYMErrorNullVar: call through an empty"));
  }
  EXPECT_TRUE(audit.Balanced());
}

// An error that nobody catches ends the process with its text on standard error, not only its type.
TEST(PlatformErrorDeathTest, UncaughtErrorShowsItsText) {
  // Leaving a noexcept function is what an uncaught error comes to: the runtime ends the process.
  const auto raiseUncaught = []() noexcept { ZYMThrowError("ZYMErrorUncaught", "nobody caught me"); };
  EXPECT_DEATH(raiseUncaught(), "ZYMErrorUncaught: nobody caught me");
}

}  // namespace
