// Appending an event line to the event log. A line that cannot be written is not dropped
// silently: the first such loss in the process goes to the system log with the file's path and
// the reason, so that a missing event log can be explained; later losses are not repeated there,
// so that a log that stays unwritable does not flood the system log.
#include <atomic>
#include <string>

#include "EventLogLine.h"
#include "QORAppUtilities.h"
#include "ZYMRuntimeServices.h"

namespace qor::spec {
namespace {

std::atomic<bool> g_lossReported{false};

void ReportLoss(const ZYMFilePath& file, const ZYMUnicodeString& reason) {
  if (g_lossReported.exchange(true, std::memory_order_relaxed)) return;
  const std::string report = EventLogLossReport(file.GetPath().View(), reason.View());
  ZYMSysLogAbend(report.c_str());
}

}  // namespace

void AppendToEventLog(const std::string& line) {
  const std::string folder =
      EventLogFolder(ZYMGetEnv("VRN_ODT_OUT").View(), ZYMGetEnv("QOR_TEST_NAME").View(), ZYMGetEnv("ZYMTemp").View());
  const ZYMFilePath folderPath{ZYMUnicodeString(folder)};
  (void)folderPath.CreateRecursiveDirectory();  // a failure shows as a failed Open below
  const ZYMFilePath filePath = folderPath + "evts.log";
  QORUtTextFile file;
  if (!file.Open(filePath.GetPath(), "ab")) return ReportLoss(filePath, file.GetLastError());
  if (!file.WriteLine(ZYMUnicodeString(line))) {
    const ZYMUnicodeString reason = file.GetLastError();
    file.Close();
    return ReportLoss(filePath, reason);
  }
  file.Close();
}

}  // namespace qor::spec
