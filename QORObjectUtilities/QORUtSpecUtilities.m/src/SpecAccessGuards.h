// The read guard and the write guard: they let a feature vet an access to one of its attributes
// through QORIUtSpecAccessCheck. A refusal is reported; the access goes ahead all the same.
//
// The guard's steps are inline: the write guard runs on every write, and as a call of its own it
// would save and restore the caller's registers once more around the four platform calls it
// makes. The report of a refusal is out of line.
#pragma once

#include <atomic>

#include "AttributeKey.h"
#include "CallAttributes.h"
#include "QORIUtSpecAccessCheck.h"
#include "ZYMBaseUnknown.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMUnicodeString.h"

namespace qor::spec {

enum class Access { kGetting, kSetting };

// The read gate as the read guards see it once it is computed: kGateClosed or kGateOpen; 0 until
// the first read guard of the process has computed it.
inline constexpr int kGateClosed = 1;
inline constexpr int kGateOpen = 2;
extern std::atomic<int> g_readGate;

// A read guard that does not find the gate closed: it computes the gate if need be, then runs the
// check while the gate is open.
void ReadGuardBeyondClosedGate(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);
// A refused check of access: the assertion report and then, in a development stage, the hard
// assertion, both naming the line of the check.
[[gnu::cold]] void ReportRefusal(Access access);

// The guard's check of one access to an attribute of the given kind: only kinds 1 and 2 are
// checked, so for any other kind the check cast is not made (it could change nothing).
inline void CheckAccessOfKind(ZYMBaseUnknown* feature, int kind, Access access) {
  if (kind != 1 && kind != 2) return;
  QORIUtSpecAccessCheck_var check(feature);
  if (!check) return;
  bool ok = true;
  if (kind == 1) {
    ok = access == Access::kSetting ? check->CheckSetting1() : check->CheckGetting1();
  } else {
    ok = access == Access::kSetting ? check->CheckSetting2() : check->CheckGetting2();
  }
  if (!ok) ReportRefusal(access);
}

// The guard's check of one access to the attribute whose key is key (empty: the feature has no
// such attribute, and the guard does nothing): kind, then the check of the kind.
inline void CheckAccessByKey(ZYMBaseUnknown* feature, ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key,
                             Access access) {
  if (!key) return;
  CheckAccessOfKind(feature, attributes->GetAttrKind(key), access);
}

// The guard's steps once it runs, on the feature's attribute access (null: the feature has none,
// and the guard does nothing): key by name, then the check by key. The handles go in reverse order
// of their making: check, key.
inline void CheckAccess(ZYMBaseUnknown* feature, ZYMISpecAttrAccess* attributes, const ZYMUnicodeString& name,
                        Access access) {
  if (!attributes) return;
  CheckAccessByKey(feature, attributes, KeyOf(attributes, name), access);
}

// The same, with the guard's own cast to the attribute access.
inline void CheckAccess(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, Access access) {
  CheckAccess(feature, CallAttributes(feature), name, access);
}

// Runs only while the gate is open (a debugger is attached, or the application runs in test
// mode); the gate is computed by the first read guard of the process and then fixed. Inline, so
// that a read with the gate closed costs one comparison.
inline void ReadGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (g_readGate.load(std::memory_order_acquire) != kGateClosed) [[unlikely]]
    ReadGuardBeyondClosedGate(feature, name);
}

// Runs on every write, on the feature's attribute access as the service has cast it (the service
// casts once, before its guard, and the guard asks the same interface).
inline void WriteGuard(ZYMBaseUnknown* feature, ZYMISpecAttrAccess* attributes, const ZYMUnicodeString& name) {
  CheckAccess(feature, attributes, name, Access::kSetting);
}

// The write guard for a write by key, through the platform's contract extension (attributes
// must have come from it): the extension's key lookup finds the key and its kind at once without
// a reference, the access is checked by that kind, and the key is handed back for the write (null:
// the feature has no such attribute, and the guard did nothing). The key stays valid while the
// caller's reference on the feature lasts.
inline ZYMISpecAttrKey* WriteGuardByKey(ZYMBaseUnknown* feature, const CallAttributes& attributes,
                                        const ZYMUnicodeString& name) {
  int kind = 0;
  ZYMISpecAttrKey* key = attributes.Extension()->PeekAttrKey(attributes, name.ConvertToChar(), &kind);
  if (key) CheckAccessOfKind(feature, kind, Access::kSetting);
  return key;
}

}  // namespace qor::spec
