// Assertion reports: the utility library's failed-check report and the runtime's hard assertion.
// Without a sink a report is one line on standard error:
//   [QOR assertion] <file>(<line>): failed check "<expression>": <message>
//   [QOR hard assertion] <file>(<line>): <expression>
#include <string>

#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QORAppUtilities.h"
#include "QOREmbeddedFaults.h"
#include "QOREmbeddedPlatform.h"
#include "QOREnvironmentSetting.h"
#include "QOROneLineText.h"
#include "QORReportChannels.h"
#include "ZYMError.h"

namespace {

using qor::embedded::AssertionReport;

constinit qor::embedded::detail::EnvironmentSetting<bool> g_hardAssertionRaises(
    "QOR_HARD_ASSERT_RAISES", true, &qor::embedded::detail::ParseSwitchValue, "0 or 1");

std::string FormatForStandardError(const AssertionReport& report) {
  using qor::embedded::detail::AppendOnOneLine;
  std::string line = report.hard ? "[QOR hard assertion] " : "[QOR assertion] ";
  AppendOnOneLine(line, report.file);
  line += '(';
  line += std::to_string(report.line);
  line += "): ";
  if (report.hard) {
    AppendOnOneLine(line, report.expression);
  } else {
    line += "failed check \"";
    AppendOnOneLine(line, report.expression);
    line += "\": ";
    AppendOnOneLine(line, report.message);
  }
  line += '\n';
  return line;
}

void Report(const AssertionReport& report) {
  qor::embedded::detail::AssertionChannel().Deliver(
      [&report] { qor::embedded::os::WriteToStandardError(FormatForStandardError(report)); }, report);
}

}  // namespace

void QORUtAssertFailure(bool condition, const ZYMUnicodeString& expression, const ZYMUnicodeString& message,
                        const char* file, int line) {
  qor::embedded::FaultPoint(false);
  // The condition is the value of the check: a check that holds has nothing to report.
  if (condition) return;
  Report({false, expression.Str(), message.Str(), file ? file : "", line});
}

void ZYMAssertionFailure(const char* expression, const char* file, int line) {
  qor::embedded::FaultPoint(false);
  const AssertionReport report{true, expression ? expression : "", "", file ? file : "", line};
  Report(report);
  if (!g_hardAssertionRaises.Get()) return;
  ZYMThrowError(
      "ZYMAssertionFailure",
      ("assertion failed: " + report.expression + " at " + report.file + "(" + std::to_string(line) + ")").c_str());
}

namespace qor::embedded {

void SetHardAssertionRaises(bool raises) { g_hardAssertionRaises.Set(raises); }

}  // namespace qor::embedded
