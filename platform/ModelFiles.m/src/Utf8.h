// UTF-8 validity, for text that goes into a JSON file.
#pragma once

#include <string_view>

namespace qor::embedded::detail {

// True when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text) noexcept;
// The offset of the first byte that does not begin a well-formed character, or npos.
std::size_t FirstInvalidUtf8(std::string_view text) noexcept;

}  // namespace qor::embedded::detail
