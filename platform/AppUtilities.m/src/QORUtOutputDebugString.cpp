// Debug output and profiler comments. Debug output goes to the installed sink or, as it stands,
// to standard error; profiler comments are recorded only while a profiler sink is installed.
#include <string>

#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QORAppUtilities.h"
#include "QOREmbeddedFaults.h"
#include "QORReportChannels.h"

void QORUtOutputDebugString(const char* text) {
  qor::embedded::FaultPoint(false);
  if (!text) return;
  qor::embedded::detail::DebugOutputChannel().Deliver([text] { qor::embedded::os::WriteToStandardError(text); }, text);
}

QORUtVsProfileCommentHelper::QORUtVsProfileCommentHelper(const char* comment) : comment_(comment ? comment : "") {
  qor::embedded::FaultPoint(false);
  // The string is made only when there is a sink to receive it: no cost otherwise.
  qor::embedded::detail::ProfilerChannel().Deliver([] {}, comment_, true);
}

QORUtVsProfileCommentHelper::~QORUtVsProfileCommentHelper() {
  qor::embedded::detail::ProfilerChannel().Deliver([] {}, comment_, false);
}
