// The positioned read and write steps behind the scalar services and the list element services.
// Position 0 is an attribute's single value; 1, 2, ... the elements of a list. Each step runs its
// guard once, so every service built on a step is guarded once.
#pragma once

#include <climits>

#include "ZYMBaseUnknown.h"
#include "ZYMTypes.h"
#include "ZYMUnicodeString.h"

namespace qor::spec {

// An element index that cannot become a position (index + 1 would overflow).
inline bool IsUnreachableIndex(int index) { return index == INT_MAX; }

HRESULT GetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* value, int position);
HRESULT GetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double* value, int position);
HRESULT GetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMUnicodeString* value, int position);
HRESULT SetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const int* value, int position);
HRESULT SetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const double* value, int position);
HRESULT SetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMUnicodeString* value, int position);

}  // namespace qor::spec
