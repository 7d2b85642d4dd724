// The system log.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZYMRuntimeServices.h"

namespace {

using namespace qor::embedded;

constexpr const char* kReport =
    "Feature from different model is not allowed in attribute setting\n"
    "Here is the stack trace:\nframe 3\nframe 4\n";

TEST(SystemLogTest, ReportReachesTheSinkUnchangedAndTheCallReturns) {
  qor::test::ReferenceAudit audit;
  std::vector<std::string> reports;
  // The sink holds a reference to the local vector, so it has to be removed before this test
  // returns.
  SetSystemLogSink([&reports](const std::string& report) { reports.push_back(report); });
  ZYMSysLogAbend(kReport);
  // A null report still reaches the sink, as an empty text.
  ZYMSysLogAbend(nullptr);
  // An empty function removes the sink, which the standard error test below relies on.
  SetSystemLogSink({});
  EXPECT_EQ(reports, (std::vector<std::string>{kReport, ""}));
  EXPECT_TRUE(audit.Balanced());
}

TEST(SystemLogTest, WithoutSinkReportGoesToStandardErrorAfterAMarker) {
  ::testing::internal::CaptureStderr();
  ZYMSysLogAbend(kReport);
  ZYMSysLogAbend("no line feed");
  // A line feed is added only where the text lacks one: kReport already ends in one, the second
  // text does not.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            std::string("[QOR system log] ") + kReport + "[QOR system log] no line feed\n");
}

}  // namespace
