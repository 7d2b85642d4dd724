// The read guard and the write guard: they let a feature vet an access to one of its attributes
// through QORIUtSpecAccessCheck. A refusal is reported; the access goes ahead all the same.
#pragma once

#include "ZYMBaseUnknown.h"
#include "ZYMUnicodeString.h"

namespace qor::spec {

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

// The read guard's check, once the gate is open.
void CheckRead(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);

// Runs only while the gate is open (a debugger is attached, or the application runs in test
// mode); the gate is computed by the first read guard of the process and then fixed.
inline void ReadGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (ReadGateIsOpen()) CheckRead(feature, name);
}
// Runs on every write.
void WriteGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);

}  // namespace qor::spec
