// The application environment: whether a debugger is attached, whether the application runs in
// test mode, and its development stage. Each answer can be set in code or by an environment
// variable of the embedded platform (QOR_DEBUGGER, QOR_TEST_MODE, QOR_DEVELOPMENT_STAGE).
#include <fcntl.h>

#include <atomic>
#include <string_view>

#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QORAppUtilities.h"
#include "QOREmbeddedFaults.h"
#include "QOREmbeddedPlatform.h"
#include "QOREnvironmentSetting.h"

namespace {

using qor::embedded::detail::EnvironmentSetting;

std::optional<int> ParseDebuggerOverride(std::string_view text) {
  const std::optional<bool> answer = qor::embedded::detail::ParseSwitchValue(text);
  if (!answer) return std::nullopt;
  return *answer ? 1 : 0;
}

constinit EnvironmentSetting<int> g_debuggerOverride(  // -1: the operating system answers
    "QOR_DEBUGGER", -1, &ParseDebuggerOverride, "0 or 1");
constinit EnvironmentSetting<bool> g_testMode("QOR_TEST_MODE", false, &qor::embedded::detail::ParseSwitchValue,
                                              "0 or 1");
constinit EnvironmentSetting<int> g_developmentStage("QOR_DEVELOPMENT_STAGE", 0, &qor::embedded::detail::ParseInteger,
                                                     "an integer");

std::atomic<int> g_debuggerQueries{0};
std::atomic<int> g_testModeQueries{0};

// The process status file names the tracing process (a debugger) on its "TracerPid:" line; 0
// means none. A system without that file answers "no debugger".
bool OperatingSystemReportsTracer() {
  namespace os = qor::embedded::os;
  const int descriptor = os::Open("/proc/self/status", O_RDONLY);
  if (descriptor < 0) return false;
  char status[4096];
  std::size_t length = 0;
  while (length < sizeof status) {
    const long got = os::Read(descriptor, status + length, sizeof status - length);
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  os::Close(descriptor);

  const std::string_view text(status, length);
  constexpr std::string_view kTracerField = "\nTracerPid:";
  const std::size_t field = text.find(kTracerField);
  if (field == std::string_view::npos) return false;
  for (std::size_t i = field + kTracerField.size(); i < text.size() && text[i] != '\n'; ++i) {
    if (text[i] >= '1' && text[i] <= '9') return true;  // a nonzero process id
  }
  return false;
}

}  // namespace

bool QORUtIsDebuggerPresent() {
  qor::embedded::FaultPoint(false);
  g_debuggerQueries.fetch_add(1, std::memory_order_relaxed);
  const int answer = g_debuggerOverride.Get();
  if (answer >= 0) return answer != 0;
  return OperatingSystemReportsTracer();
}

QORAppEnvironment* QORAppEnvironment::Get() {
  qor::embedded::FaultPoint(false);
  static QORAppEnvironment environment;  // no state of its own: the settings hold it
  return &environment;
}

bool QORAppEnvironment::IsRunningInTestMode() const {
  qor::embedded::FaultPoint(false);
  g_testModeQueries.fetch_add(1, std::memory_order_relaxed);
  return g_testMode.Get();
}

int QORGetZYMDevelopmentStage() {
  qor::embedded::FaultPoint(false);
  return g_developmentStage.Get();
}

namespace qor::embedded {

void SetTestMode(bool on) { g_testMode.Set(on); }
void SetDevelopmentStage(int stage) { g_developmentStage.Set(stage); }
int TestModeQueries() { return g_testModeQueries.load(std::memory_order_relaxed); }

void OverrideDebuggerPresent(int answer) {
  // Anything but 0 or 1 hands the answer back to the operating system.
  g_debuggerOverride.Set(answer == 0 || answer == 1 ? answer : -1);
}

int DebuggerQueries() { return g_debuggerQueries.load(std::memory_order_relaxed); }

}  // namespace qor::embedded
