// Escaping control characters so that a report stays one line.
#include "QOROneLineText.h"

namespace qor::embedded::detail {

// Copies text byte by byte, replacing control characters with visible escapes.
void AppendOnOneLine(std::string& line, std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  line.reserve(line.size() + text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
    if (byte >= 0x20 && byte != 0x7f) {
      line += c;
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else {
      line += "\\x";
      // High half first: byte 0x1b gives 1, then b.
      line += kHexDigits[byte >> 4];
      line += kHexDigits[byte & 0xf];
    }
  }
}

}  // namespace qor::embedded::detail
