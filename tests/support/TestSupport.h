// Shared test support: the reference audit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QOREmbeddedPlatform.h"
#include "ZYMError.h"

namespace qor::test {

// Runs step, which must raise an Error (a platform error, a model file's error); check(error)
// then examines it. No error at all fails the test; another exception reaches the test as one.
template <typename Error, typename Step, typename Check>
void ExpectRaised(Step step, Check check) {
  try {
    step();
    ADD_FAILURE() << "nothing was raised";
  } catch (const Error& error) {
    check(error);
  }
}

template <typename Step, typename Check>
void ExpectPlatformError(Step step, Check check) {
  ExpectRaised<ZYMError::ThrowSmartPtr>(step, check);
}

// Runs step, which must raise the platform error of that id.
template <typename Step>
void ExpectPlatformError(Step step, const char* id) {
  ExpectPlatformError(step, [id](const ZYMError::ThrowSmartPtr& error) { EXPECT_STREQ(error->GetId(), id); });
}

// A failure code of the platform's own, which a service must hand on as it is.
inline constexpr HRESULT kPlatformRefusal = static_cast<HRESULT>(0x80040201);

// The lines of a report joined into one text, a line each, so that a failed expectation shows
// every line (empty for no line).
inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Checks that the code run between construction and Verify() (or destruction) left the runtime's
// live objects and references as it found them.
class ReferenceAudit {
 public:
  ReferenceAudit() : before_(ZYMGetRuntimeCounts()) {}
  ::testing::AssertionResult Balanced() const {
    const ZYMRuntimeCounts after = ZYMGetRuntimeCounts();
    if (after == before_) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "live objects " << before_.liveObjects << " -> " << after.liveObjects
                                         << ", references " << before_.references << " -> " << after.references;
  }

 private:
  ZYMRuntimeCounts before_;
};

// Runs body and checks that it balanced every count, also when it throws.
template <class Body>
::testing::AssertionResult LeavesCountsBalanced(Body&& body) {
  ReferenceAudit audit;
  try {
    body();
  } catch (...) {
    ::testing::AssertionResult balanced = audit.Balanced();
    if (!balanced) return balanced << " (after an exception)";
    throw;
  }
  return audit.Balanced();
}

}  // namespace qor::test

// EXPECT_BALANCED(statement): the statement leaves every reference count as it found it.
#define EXPECT_BALANCED(...) EXPECT_TRUE(::qor::test::LeavesCountsBalanced([&] { __VA_ARGS__; }))
