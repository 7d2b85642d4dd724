// Settings and observation points of the embedded platform: what a host would configure, and what
// tests and tools need to watch. Everything here can also be set by the environment variables
// named beside it, read once when the platform first needs the setting.
#pragma once

#include <functional>
#include <string>

#include "ZYMObjectImpl.h"

namespace qor::embedded {

// --- Application environment -------------------------------------------------------------------

// Test mode of the application (QORAppEnvironment::IsRunningInTestMode). Environment: QOR_TEST_MODE=1.
void SetTestMode(bool on);
// Development stage (QORGetZYMDevelopmentStage). Environment: `QOR_DEVELOPMENT_STAGE=<n>`.
void SetDevelopmentStage(int stage);
// How many times the application was asked whether it runs in test mode (for tests of callers).
int TestModeQueries();
// Debugger test. By default the operating system answers (TracerPid of /proc/self/status).
// Environment: QOR_DEBUGGER=0 or 1 overrides the operating system's answer.
void OverrideDebuggerPresent(int answer);  // 0 or 1; -1 asks the operating system again
// How many times the application asked whether a debugger is attached (for tests of callers).
int DebuggerQueries();

// --- Reports -----------------------------------------------------------------------------------

// One report of a failed check (QORUtAssertFailure) or of a hard assertion (ZYMAssertionFailure).
struct AssertionReport {
  bool hard;               // true for the runtime's hard assertion
  std::string expression;  // the condition that failed, as written
  std::string message;     // empty for a hard assertion
  std::string file;        // the source file of the check
  int line;                // its line
};
// Reports go to standard error unless a sink is installed. An empty function removes the sink.
void SetAssertionSink(std::function<void(const AssertionReport&)> sink);
// After its report the hard assertion raises the platform error "ZYMAssertionFailure" (the
// default), or returns when raising is off. Environment: QOR_HARD_ASSERT_RAISES=0.
void SetHardAssertionRaises(bool raises);
// The system log (ZYMSysLogAbend): standard error unless a sink is installed.
void SetSystemLogSink(std::function<void(const std::string& report)> sink);
// The debug output (QORUtOutputDebugString): standard error unless a sink is installed.
void SetDebugOutputSink(std::function<void(const std::string& text)> sink);
// Profiler comments (QORUtVsProfileCommentHelper): recorded only while a sink is installed.
// open is true when a range opens, false when it closes.
void SetProfilerSink(std::function<void(const std::string& comment, bool open)> sink);

// --- Event log ---------------------------------------------------------------------------------

// The file where a refused cross-model link would be logged now ("evts.log"), as the environment
// places it at this moment: $VRN_ODT_OUT[/$QOR_TEST_NAME]/VelaMon_v2/evts.log, or
// $ZYMTemp/VelaMon_v2/evts.log when VRN_ODT_OUT is unset or empty (ZYMTemp defaults to the system's
// temporary folder). Folders are separated by '/'. The file need not exist yet.
std::string EventLogPath();

// --- Feature modeler ---------------------------------------------------------------------------

// Reports on the debug output each attribute name that a feature is asked for and does not have
// (a read of it answers zero and S_OK), once for each name and feature type, with the feature's
// alias:
//   [QOR platform] unknown attribute "Lenght" asked of Pad.1 (type Pad): reads answer zero, writes are refused
// Off by default. Environment: QOR_WARN_UNKNOWN_ATTRIBUTES=1.
void SetWarnUnknownAttributes(bool on);

// --- Debug switches ----------------------------------------------------------------------------

// Sets a debug switch by name, whether or not it is registered yet.
// Environment: QOR_DEBUG_SWITCHES="Enable ::Describe=1;Enable SM Describe=0".
void SetDebugSwitch(const std::string& name, bool value);
// The current value of a debug switch; false for a name no one has set or registered.
bool GetDebugSwitch(const std::string& name);

// --- Geometric modeler -------------------------------------------------------------------------

// Compatibility contexts (KEPTkCompatCtx) created so far.
int CompatContextsCreated();
// Compatibility contexts alive now.
int CompatContextsAlive();

// --- Reference audit ---------------------------------------------------------------------------

// The process's live objects and outstanding references (see ZYMGetRuntimeCounts).
inline ZYMRuntimeCounts Counts() { return ZYMGetRuntimeCounts(); }

}  // namespace qor::embedded
