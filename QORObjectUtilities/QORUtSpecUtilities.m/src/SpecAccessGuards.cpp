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

std::atomic<int> g_readGate{0};

namespace {

// Test mode is asked only when no debugger is attached.
bool ComputeReadGate() { return QORUtIsDebuggerPresent() || QORAppEnvironment::Get()->IsRunningInTestMode(); }

// The gate, computed by the first read guard and fixed afterwards. A function-local static is
// initialised once even when threads arrive together (the others wait), and an initialisation that
// raises leaves it uninitialised, so the next read guard computes it again. (std::call_once gives
// the same promise, but some runtimes hang the waiting threads when the first call raises.)
bool ReadGateIsOpen() {
  static const bool open = [] {
    const bool computed = ComputeReadGate();
    g_readGate.store(computed ? kGateOpen : kGateClosed, std::memory_order_release);
    return computed;
  }();
  return open;
}

}  // namespace

void ReadGuardBeyondClosedGate(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (ReadGateIsOpen()) CheckAccess(feature, name, Access::kGetting);
}

}  // namespace qor::spec
