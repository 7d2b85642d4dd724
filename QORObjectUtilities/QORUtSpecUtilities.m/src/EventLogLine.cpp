/*
 * Builds, in memory only, the JSON line for a refused cross-model link and the plain-text report
 * for a line that could not be stored. The JSON line is fixed text around two values, each run
 * through the escaping loop, which validates non-ASCII bytes before copying them. The report is
 * joined without escaping. No state is kept between calls.
 */
#include "EventLogLine.h"

#include <cstdint>

namespace qor::spec {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The length of the valid UTF-8 sequence that starts text, or 0 when it is not one (overlong
// forms, surrogates and values above U+10FFFF are not valid).
std::size_t ValidSequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // Needs a non-empty text; the escaping loop calls this only while bytes remain.
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 could start only overlong forms, so they end in the 0 result, as do stray
  // continuation bytes 80 to BF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // The lead byte alone does not exclude these: E0 80 80 decodes to 0, below 0x800, and ED A0 80
  // to the surrogate 0xD800.
  if (length == 3 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) return 0;
  if (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) return 0;
  return length;
}

}  // namespace

void AppendJsonStringContent(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  while (!text.empty()) {
    const char c = text.front();
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      const std::size_t length = ValidSequenceLength(text);
      if (length == 0) {
        out += kReplacementCharacter;
        // Dropping a single byte lets decoding resume at the next one: E2 82 followed by 'A' gives
        // two replacement characters, then the A.
        text.remove_prefix(1);
      } else {
        out.append(text.substr(0, length));
        text.remove_prefix(length);
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          // One hex digit per half of the byte: 0x1F ends in 1f.
          out += kHex[u >> 4];
          out += kHex[u & 0x0F];
        } else {
          out += c;
        }
    }
    text.remove_prefix(1);
  }
}

std::string CrossModelEventLine(std::string_view attributeName, std::string_view alias) {
  std::string line = "{\"error\":\"Setting a feature from a different model into the attribute ";
  AppendJsonStringContent(line, attributeName);
  line += " of ";
  AppendJsonStringContent(line, alias);
  line += "\"}";
  return line;
}

std::string EventLogLossReport(std::string_view path, std::string_view reason) {
  std::string report = "The event line of a refused cross-model link could not be written to ";
  report += path;
  report += ": ";
  report += reason.empty() ? std::string_view("reason unknown") : reason;
  report += " (later lines that cannot be written are not reported)";
  return report;
}

}  // namespace qor::spec
