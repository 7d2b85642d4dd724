// The read guard and the write guard: they let a feature vet an access to one of its attributes
// through QORIUtSpecAccessCheck. A refusal is reported; the access goes ahead all the same.
#pragma once

#include "ZYMBaseUnknown.h"
#include "ZYMUnicodeString.h"

namespace qor::spec {

// Runs only while the gate is open (a debugger is attached, or the application runs in test
// mode); the gate is computed by the first read guard of the process and then fixed.
void ReadGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);
// Runs on every write.
void WriteGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);

}  // namespace qor::spec
