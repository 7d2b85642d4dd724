// Assertion reports: the failed-check report and the runtime's hard assertion.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "QORAppUtilities.h"
#include "TestSupport.h"
#include "ZYMError.h"

namespace {

using namespace qor::embedded;
using ::testing::HasSubstr;

// The tests pass this text in as the file and expect it back unchanged, backslashes and missing
// extension included.
constexpr const char* kAccessSource = "QORObjectUtilities\\QORUtSpecUtilities.m\\src\\QORUtSpecAccess";

// Collects what the sink receives in reports_. The sink and the raising switch outlive a test, so
// TearDown puts both back, also after a failed ASSERT has cut a test short.
class AssertionReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAssertionSink([this](const AssertionReport& report) { reports_.push_back(report); });
  }
  void TearDown() override {
    // The sink holds this fixture's address, so it must be gone before the fixture is destroyed.
    SetAssertionSink({});
    SetHardAssertionRaises(true);
    EXPECT_TRUE(audit_.Balanced());
  }
  std::vector<AssertionReport> reports_;
  // Built with the fixture, before SetUp installs the sink, so its starting counts are those from
  // before the test.
  qor::test::ReferenceAudit audit_;
};

TEST_F(AssertionReportTest, FailedCheckReachesTheSinkOnceWithEveryPiece) {
  QORUtAssertFailure(false, "ok", "Incorrect Getting of parameter", kAccessSource, 120);
  // ASSERT rather than EXPECT: with no report, reports_[0] below would read past the end.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_FALSE(reports_[0].hard);
  EXPECT_EQ(reports_[0].expression, "ok");
  EXPECT_EQ(reports_[0].message, "Incorrect Getting of parameter");
  EXPECT_EQ(reports_[0].file, kAccessSource);
  EXPECT_EQ(reports_[0].line, 120);
}

TEST_F(AssertionReportTest, CheckThatHoldsReportsNothing) {
  QORUtAssertFailure(true, "ok", "fine", kAccessSource, 1);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(AssertionReportTest, WithoutSinkAReportIsOneReadableLineOnStandardError) {
  SetAssertionSink({});
  ::testing::internal::CaptureStderr();
  QORUtAssertFailure(false, "ok", "Incorrect Setting\nof parameter", kAccessSource, 77);
  QORUtAssertFailure(false, "ok", "no file", nullptr, 5);
  const std::string output = ::testing::internal::GetCapturedStderr();
  // The line break in the first message comes out as a backslash and an n, which keeps the report
  // on one line. The null file of the second leaves nothing before "(5)".
  EXPECT_EQ(output, std::string("[QOR assertion] ") + kAccessSource +
                        "(77): failed check \"ok\": Incorrect Setting\\nof parameter\n"
                        "[QOR assertion] (5): failed check \"ok\": no file\n");
}

TEST_F(AssertionReportTest, HardAssertionReportsAndThenRaisesThePlatformError) {
  // The expression has quotes and parentheses of its own; it must arrive whole as the expression,
  // with the message left empty.
  const char* expression = "(\"Incorrect Getting of parameter\", ok)";
  qor::test::ExpectPlatformError([&] { ZYMAssertionFailure(expression, kAccessSource, 130); },
                                 [&](const ZYMError::ThrowSmartPtr& error) {
                                   EXPECT_STREQ(error->GetId(), "ZYMAssertionFailure");
                                   EXPECT_THAT(error->GetMessage(), HasSubstr(expression));
                                 });
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].hard);
  EXPECT_EQ(reports_[0].expression, expression);
  EXPECT_EQ(reports_[0].message, "");
  EXPECT_EQ(reports_[0].file, kAccessSource);
  EXPECT_EQ(reports_[0].line, 130);
}

TEST_F(AssertionReportTest, HardAssertionReturnsAfterItsReportWhenRaisingIsOff) {
  SetHardAssertionRaises(false);
  EXPECT_NO_THROW(ZYMAssertionFailure("x > 0", "file.cpp", 3));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].hard);
  SetHardAssertionRaises(true);
  EXPECT_THROW(ZYMAssertionFailure("x > 0", "file.cpp", 3), ZYMError::ThrowSmartPtr);
  // One report from the call that returned and one from the call that raised: raising does not
  // replace the report.
  EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(AssertionReportTest, HardAssertionWithoutSinkWritesItsLineBeforeRaising) {
  SetAssertionSink({});
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(ZYMAssertionFailure("x > 0", "file.cpp", 3), ZYMError::ThrowSmartPtr);
  // The captured text is read after the error was caught, so the line was already written by then.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[QOR hard assertion] file.cpp(3): x > 0\n");
}

}  // namespace
