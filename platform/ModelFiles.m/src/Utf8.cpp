/*
 * Scans text once from the front, skipping ASCII in blocks and checking each longer character
 * against its lead byte; validity is simply that scan finding no fault, so empty text is valid.
 */
#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace qor::embedded::detail {

bool IsValidUtf8(std::string_view text) noexcept { return FirstInvalidUtf8(text) == std::string_view::npos; }

std::size_t FirstInvalidUtf8(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size()) {
    // Eight ASCII bytes at once: none has its top bit set.
    while (i + 8 <= text.size()) {
      std::uint64_t word;
      // Copied because the address may not be aligned for a 64-bit read.
      std::memcpy(&word, text.data() + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= text.size()) break;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    unsigned int low = 0x80, high = 0xBF;  // the range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong form
      if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      // 80 to C1 and F5 to FF begin no well-formed character.
      return i;
    }
    // Keeps the reads below inside text; a character cut short is reported at its lead byte.
    if (i + static_cast<std::size_t>(length) > text.size()) return i;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      // The lead's offset is returned, not the bad byte's: 41 E2 28 A1 gives 1.
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return i;
    }
    i += static_cast<std::size_t>(length);
  }
  return std::string_view::npos;
}

}  // namespace qor::embedded::detail
