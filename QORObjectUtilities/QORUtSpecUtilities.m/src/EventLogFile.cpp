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

// The folder of the event log that the environment chooses now (see the library's README): the
// test-output folder, with the test's own folder below it when a test is named, or the platform's
// temporary folder; then "VelaMon_v2". The folders are joined by the platform's path operation,
// so the path is right whatever the platform takes for a folder separator.
ZYMFilePath EventLogFolder() {
  const ZYMUnicodeString testOutput = ZYMGetEnv("VRN_ODT_OUT");
  const ZYMUnicodeString testName = ZYMGetEnv("QOR_TEST_NAME");
  const ZYMUnicodeString temporaryFolder = ZYMGetEnv("ZYMTemp");
  if (testOutput.IsEmpty()) return ZYMFilePath(temporaryFolder) + "VelaMon_v2";
  ZYMFilePath folder(testOutput);
  if (!testName.IsEmpty()) folder = folder + testName.ConvertToChar();
  return folder + "VelaMon_v2";
}

}  // namespace

void AppendToEventLog(const std::string& line) {
  const ZYMFilePath folderPath = EventLogFolder();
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
