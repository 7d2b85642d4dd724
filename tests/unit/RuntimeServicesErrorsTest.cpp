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

// The codes the services answer are named as written; every other code, also one next to a named
// code, reads as its eight hexadecimal digits.
TEST(ResultNameTest, ServiceCodesByNameAndHexadecimalForEveryOther) {
  struct Case {
    HRESULT code;
    const char* name;
  };
  const Case cases[] = {
      {S_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {E_FAIL, "E_FAIL"},
      {static_cast<HRESULT>(0x80070005), "0x80070005"},
      {2, "0x00000002"},
      {-1, "0xFFFFFFFF"},
      {static_cast<HRESULT>(0x80000000), "0x80000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(ZYMResultName(c.code), c.name);
  }
  // Named codes read as names (no two alike), codes near them as numbers.
  std::set<std::string> names;
  for (const HRESULT code :
       {S_OK, S_FALSE, E_INVALIDARG, E_FAIL, E_NOTIMPL, E_NOINTERFACE, E_UNEXPECTED, E_OUTOFMEMORY}) {
    const std::string name = ZYMResultName(code);
    SCOPED_TRACE(name);
    EXPECT_THAT(name, ::testing::MatchesRegex("[SE]_[A-Z]+"));
    EXPECT_TRUE(names.insert(name).second);
    const unsigned int near = static_cast<unsigned int>(code) + 0x100;  // no named code is near another
    char neighbour[11];
    std::snprintf(neighbour, sizeof neighbour, "0x%08X", near);
    EXPECT_STREQ(ZYMResultName(static_cast<HRESULT>(near)), neighbour);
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
