#include "SpecAccessGuards.h"

#include "QORAppUtilities.h"

namespace qor::spec {
namespace {

// The source file that reports name, as the host's tools know it.
constexpr const char* kSourcePath = "QORObjectUtilities\\QORUtSpecUtilities.m\\src\\QORUtSpecAccess";

void Report(const char* message, const char* hardExpression, int line) {
  QORUtAssertFailure(false, "ok", message, kSourcePath, line);
  if (QORGetZYMDevelopmentStage()) ZYMAssertionFailure(hardExpression, kSourcePath, line);
}

}  // namespace

// The report and the hard assertion name the one line of the refused check.
void ReportRefusal(Access access) {
  if (access == Access::kSetting) {
    Report("Incorrect Setting of parameter", "(\"Incorrect Setting of parameter\", ok)", __LINE__);
  } else {
    Report("Incorrect Getting of parameter", "(\"Incorrect Getting of parameter\", ok)", __LINE__);
  }
}

// Test mode is asked only when no debugger is attached.
bool ComputeReadGate() { return QORUtIsDebuggerPresent() || QORAppEnvironment::Get()->IsRunningInTestMode(); }

void CheckRead(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) { CheckAccess(feature, name, Access::kGetting); }

}  // namespace qor::spec
