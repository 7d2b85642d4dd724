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
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ZYMBaseUnknown.h"
#include "ZYMTypes.h"
#include "ZYMUnicodeString.h"

namespace qor::spec {

// An element index that designates no element: a negative one (index + 1 would be the single
// value, or no position at all) or INT_MAX (index + 1 would overflow).
inline bool IsRefusedIndex(int index) { return index < 0 || index == INT_MAX; }

// Whether any of the eight bytes of word is zero: the lowest zero byte sets its top bit in the
// result, and no bit is set when there is none.
constexpr bool HoldsZeroByte(std::uint64_t word) noexcept {
  return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}

// Whether text holds a NUL, tested eight characters at a time without a call: most names are
// short, and every attribute service tests its name. Names of 4 to 8 characters take two
// overlapping four-byte loads, longer ones eight-byte loads with an overlapping last one, shorter
// ones their (at most three) characters.
inline bool HoldsNul(std::string_view text) noexcept {
  const char* data = text.data();
  const std::size_t length = text.size();
  const auto load = [data](std::size_t at, std::size_t bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + at, bytes);
    return word;
  };
  if (length >= 8) {
    for (std::size_t at = 0; at + 8 < length; at += 8) {
      if (HoldsZeroByte(load(at, 8))) return true;
    }
    return HoldsZeroByte(load(length - 8, 8));
  }
  if (length >= 4) return HoldsZeroByte(load(0, 4) | (load(length - 4, 4) << 32));
  for (std::size_t at = 0; at < length; ++at) {
    if (data[at] == '\0') return true;
  }
  return false;
}

// A name whose text holds a NUL. The feature modeler takes names as zero-terminated text, so it
// would read such a name cut at its first NUL: the name of another attribute.
inline bool IsRefusedName(const ZYMUnicodeString& name) noexcept { return HoldsNul(name.View()); }

HRESULT GetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* value, int position);
HRESULT GetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double* value, int position);
HRESULT GetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMUnicodeString* value, int position);
HRESULT SetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const int* value, int position);
HRESULT SetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const double* value, int position);
HRESULT SetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMUnicodeString* value, int position);

}  // namespace qor::spec
