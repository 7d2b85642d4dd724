// The positioned read and write steps behind the scalar services and the list element services,
// and the argument checks that every attribute service makes before its guard and the platform.
// Position 0 is an attribute's single value; 1, 2, ... the elements of a list. Each step runs its
// guard once, so every service built on a step is guarded once.
//
// The access frame (guard, resolve, refuse, act) is written out in each service rather than
// through one frame helper: the services differ in which guard runs and where, in what they answer
// and leave in their out value when they refuse, and in whether they go through the attribute
// key, so the explicit form reads step by step against what each service must do. What the
// services share is here: the argument checks that come first, and the positioned steps.
#pragma once

#include <climits>
#include <string_view>

#include "ZYMBaseUnknown.h"
#include "ZYMTypes.h"
#include "ZYMUnicodeString.h"

namespace qor::spec {

// An element index that designates no element: a negative one (index + 1 would be the single
// value, or no position at all) or INT_MAX (index + 1 would overflow).
inline bool IsRefusedIndex(int index) { return index < 0 || index == INT_MAX; }

// A name whose text holds a NUL. The feature modeler takes names as zero-terminated text, so it
// would read such a name cut at its first NUL: the name of another attribute.
inline bool IsRefusedName(const ZYMUnicodeString& name) { return name.View().find('\0') != std::string_view::npos; }

HRESULT GetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* value, int position);
HRESULT GetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double* value, int position);
HRESULT GetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMUnicodeString* value, int position);
HRESULT SetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const int* value, int position);
HRESULT SetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const double* value, int position);
HRESULT SetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMUnicodeString* value, int position);

}  // namespace qor::spec
