#include "SpecAccessGuards.h"

#include "QORAppUtilities.h"
#include "QORIUtSpecAccessCheck.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::spec {
namespace {

// The source file that reports name, as the host's tools know it.
constexpr const char* kSourcePath = "QORObjectUtilities\\QORUtSpecUtilities.m\\src\\QORUtSpecAccess";

enum class Access { kGetting, kSetting };

// The gate, computed by the first read guard and fixed afterwards. A function-local static is
// initialised once even when threads arrive together (the others wait), and an initialisation that
// raises leaves it uninitialised, so the next read guard computes it again. (std::call_once gives
// the same promise, but some runtimes hang the waiting threads when the first call raises.)
bool GateIsOpen() {
  // Test mode is asked only when no debugger is attached.
  static const bool open = QORUtIsDebuggerPresent() || QORAppEnvironment::Get()->IsRunningInTestMode();
  return open;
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
  if (!ok) {
    if (access == Access::kSetting) {
      QORUtAssertFailure(false, "ok", "Incorrect Setting of parameter", kSourcePath, __LINE__);
      if (QORGetZYMDevelopmentStage()) {
        ZYMAssertionFailure("(\"Incorrect Setting of parameter\", ok)", kSourcePath, __LINE__);
      }
    } else {
      QORUtAssertFailure(false, "ok", "Incorrect Getting of parameter", kSourcePath, __LINE__);
      if (QORGetZYMDevelopmentStage()) {
        ZYMAssertionFailure("(\"Incorrect Getting of parameter\", ok)", kSourcePath, __LINE__);
      }
    }
  }
  // The handles go in reverse order of their making: check, key, attribute access.
}

}  // namespace

void ReadGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (!GateIsOpen()) return;
  Check(feature, name, Access::kGetting);
}

void WriteGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) { Check(feature, name, Access::kSetting); }

}  // namespace qor::spec
