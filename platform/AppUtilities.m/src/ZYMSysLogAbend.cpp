// The system log. Without a sink a report goes to standard error as
//   [QOR system log] <report>
// ending with a line feed, in one write.
#include <string>

#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QOREmbeddedFaults.h"
#include "QORReportChannels.h"
#include "ZYMRuntimeServices.h"

void ZYMSysLogAbend(const char* report) {
  qor::embedded::FaultPoint(false);
  const std::string text = report ? report : "";
  qor::embedded::detail::SystemLogChannel().Deliver(
      [&text] {
        std::string entry = "[QOR system log] " + text;
        if (entry.back() != '\n') entry += '\n';
        qor::embedded::os::WriteToStandardError(entry);
      },
      text);
}
