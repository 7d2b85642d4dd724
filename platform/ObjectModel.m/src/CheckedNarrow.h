// The one way the platform narrows a count or a place to the fewer bits it keeps it in: checked,
// so that a model too large for the field fails where it grows (std::length_error, before
// anything changed) instead of wrapping round to a wrong place.
#pragma once

#include <concepts>
#include <limits>
#include <stdexcept>
#include <utility>

namespace qor::embedded {

// value as To; std::length_error naming what when it does not fit.
template <std::integral To, std::integral From>
constexpr To CheckedNarrow(From value, const char* what) {
  if (!std::in_range<To>(value)) throw std::length_error(what);
  return static_cast<To>(value);
}

}  // namespace qor::embedded
