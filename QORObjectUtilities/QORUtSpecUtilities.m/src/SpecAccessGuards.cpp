#include "SpecAccessGuards.h"

#include "QORAppUtilities.h"
#include "QORIUtSpecAccessCheck.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::spec {
namespace {

// The source file that reports name, as the host's tools know it.
constexpr const char* kSourcePath = "QORObjectUtilities\\QORUtSpecUtilities.m\\src\\QORUtSpecAccess";

enum class Access { kGetting, kSetting };

// A refused check: the assertion report and then, in a development stage, the hard assertion.
void ReportRefusal(const char* message, const char* hardExpression, int line) {
  QORUtAssertFailure(false, "ok", message, kSourcePath, line);
  if (QORGetZYMDevelopmentStage()) ZYMAssertionFailure(hardExpression, kSourcePath, line);
}

void Check(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, Access access) {
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return;
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  if (!key) return;
  const int kind = attributes->GetAttrKind(key);
  QORIUtSpecAccessCheck_var check(feature);
  if (!check) return;

  bool ok = true;
  if (kind == 1) {
    ok = access == Access::kSetting ? check->CheckSetting1() : check->CheckGetting1();
  } else if (kind == 2) {
    ok = access == Access::kSetting ? check->CheckSetting2() : check->CheckGetting2();
  }
  if (ok) return;
  // The report and the hard assertion name the one line of the refused check.
  if (access == Access::kSetting) {
    ReportRefusal("Incorrect Setting of parameter", "(\"Incorrect Setting of parameter\", ok)", __LINE__);
  } else {
    ReportRefusal("Incorrect Getting of parameter", "(\"Incorrect Getting of parameter\", ok)", __LINE__);
  }
  // The handles go in reverse order of their making: check, key, attribute access.
}

}  // namespace

// Test mode is asked only when no debugger is attached.
bool ComputeReadGate() { return QORUtIsDebuggerPresent() || QORAppEnvironment::Get()->IsRunningInTestMode(); }

void CheckRead(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) { Check(feature, name, Access::kGetting); }

void WriteGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) { Check(feature, name, Access::kSetting); }

}  // namespace qor::spec
