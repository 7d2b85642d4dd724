// The store of a service's result into the caller's out-handler. The out-handler's own store
// (operator=) also returns a copy of the value, which a service gives back at once: a reference
// taken and given back for nothing. The store here calls the out-handler's assignment, the one
// that operator= calls, and returns nothing, so the caller's handle gets the same value with the
// same references and nothing else is counted.
#pragma once

#include "QORAppUtilities.h"
#include "ZYMBaseUnknown.h"
#include "ZYMVar.h"

namespace qor::spec {

// Stores value into the handle that out designates; does nothing when out is not bound (as
// operator= does).
inline void StoreInto(const QORUtHandlerOut& out, const ZYMBaseUnknown_var& value) {
  if (out.IsBound()) out.GetAssignment()(out.GetTarget(), value);
}

}  // namespace qor::spec
