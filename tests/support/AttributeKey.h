// The attribute key lookup of the tests and the fuzzer: the key of the attribute of that name,
// whose reference (the platform hands one over with it) the returned handle takes and gives
// back; empty when the feature has no such attribute.
#pragma once

#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecAttrKey.h"
#include "ZYMVar.h"

namespace qor::test {

inline ZYMISpecAttrKey_var KeyOf(ZYMISpecAttrAccess* access, const char* name) {
  return ZYMISpecAttrKey_var::Adopt(access->GetAttrKey(name));
}

}  // namespace qor::test
