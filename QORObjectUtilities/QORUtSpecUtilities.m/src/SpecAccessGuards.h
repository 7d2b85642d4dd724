// The read guard and the write guard: they let a feature vet an access to one of its attributes
// through QORIUtSpecAccessCheck. A refusal is reported; the access goes ahead all the same.
//
// The guard's steps are inline: the write guard runs on every write, and as a call of its own it
// would save and restore the caller's registers once more around the four platform calls it
// makes. The report of a refusal is out of line.
#pragma once

#include "QORIUtSpecAccessCheck.h"
#include "ZYMBaseUnknown.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMUnicodeString.h"

namespace qor::spec {

enum class Access { kGetting, kSetting };

// Whether a debugger is attached or, if none is, whether the application runs in test mode.
bool ComputeReadGate();

// The gate, computed by the first read guard and fixed afterwards. A function-local static is
// initialised once even when threads arrive together (the others wait), and an initialisation that
// raises leaves it uninitialised, so the next read guard computes it again. (std::call_once gives
// the same promise, but some runtimes hang the waiting threads when the first call raises.)
// Inline, so that a read with the gate closed costs the test alone.
inline bool ReadGateIsOpen() {
  static const bool open = ComputeReadGate();
  return open;
}

// A refused check of access: the assertion report and then, in a development stage, the hard
// assertion, both naming the line of the check.
[[gnu::cold]] void ReportRefusal(Access access);

// The guard's steps once it runs: cast, key by name, kind, check cast, the check of the kind.
// The handles go in reverse order of their making: check, key, attribute access.
inline void CheckAccess(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, Access access) {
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
  if (!ok) ReportRefusal(access);
}

// The read guard's check, once the gate is open.
void CheckRead(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);

// Runs only while the gate is open (a debugger is attached, or the application runs in test
// mode); the gate is computed by the first read guard of the process and then fixed.
inline void ReadGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (ReadGateIsOpen()) CheckRead(feature, name);
}

// Runs on every write.
inline void WriteGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  CheckAccess(feature, name, Access::kSetting);
}

}  // namespace qor::spec
