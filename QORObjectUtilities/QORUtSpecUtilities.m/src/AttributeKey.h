// The attribute key lookup: the one step by which a service finds the key of an attribute from its
// name. The platform hands the key over with a reference of its own, which the returned handle
// takes and gives back when it goes; the handle is empty when the feature has no attribute of
// that name.
#pragma once

#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecAttrKey.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

namespace qor::spec {

inline ZYMISpecAttrKey_var KeyOf(ZYMISpecAttrAccess* attributes, const ZYMUnicodeString& name) {
  return ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
}

}  // namespace qor::spec
