// Reading back the refusals of the cross-model guard from an event log: one JSON line per refused
// link, whose text names the attribute and the alias of the feature whose attribute was set.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QOREmbeddedModel.h"

namespace qor::embedded {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The value of four hexadecimal digits at the start of text, or nothing.
std::optional<char32_t> FourHexDigits(std::string_view text) {
  if (text.size() < 4) return std::nullopt;
  char32_t value = 0;
  for (const char digit : text.substr(0, 4)) {
    value <<= 4;
    if (digit >= '0' && digit <= '9') {
      value |= static_cast<char32_t>(digit - '0');
    } else if (digit >= 'a' && digit <= 'f') {
      value |= static_cast<char32_t>(digit - 'a' + 10);
    } else if (digit >= 'A' && digit <= 'F') {
      value |= static_cast<char32_t>(digit - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t codePoint) {
  const auto byte = [&out](char32_t bits) { out += static_cast<char>(static_cast<std::uint8_t>(bits)); };
  if (codePoint < 0x80) {
    byte(codePoint);
  } else if (codePoint < 0x800) {
    byte(0xC0 | (codePoint >> 6));
    byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    byte(0xE0 | (codePoint >> 12));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  } else {
    byte(0xF0 | (codePoint >> 18));
    byte(0x80 | ((codePoint >> 12) & 0x3F));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  }
}

// Decodes the \u escape at the start of text (just after its backslash), a surrogate pair being
// one escape of two; appends the character (U+FFFD for a surrogate without its other half) and
// returns how many characters it took. Zero when text holds no \u escape: four hexadecimal
// digits must follow the u.
std::size_t DecodeUnicodeEscape(std::string_view text, std::string& out) {
  const std::optional<char32_t> first = FourHexDigits(text.substr(1));
  if (!first) return 0;
  if (IsHighSurrogate(*first) && text.size() >= 11 && text.substr(5, 2) == "\\u") {
    const std::optional<char32_t> second = FourHexDigits(text.substr(7));
    if (second && IsLowSurrogate(*second)) {
      AppendUtf8(out, 0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00));
      return 11;
    }
  }
  AppendUtf8(out, IsHighSurrogate(*first) || IsLowSurrogate(*first) ? kReplacementCharacter : *first);
  return 5;
}

// Undoes the JSON string escapes of a piece of an event line: \" \\ \/ \b \f \n \r \t and \uXXXX
// (to UTF-8, surrogate pairs included). A \u without four hexadecimal digits is kept as it stands.
std::string Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char escape = text[i + 1];
    if (escape == 'u') {
      if (const std::size_t taken = DecodeUnicodeEscape(text.substr(i + 1), out); taken > 0) {
        i += taken;
        continue;
      }
      out += '\\';
      continue;
    }
    // The single-character escapes; any other character after a backslash stands for itself.
    static constexpr std::string_view kEscapes = "bfnrt";
    static constexpr std::string_view kCharacters = "\b\f\n\r\t";
    const std::size_t known = kEscapes.find(escape);
    out += known == std::string_view::npos ? escape : kCharacters[known];
    ++i;
  }
  return out;
}

}  // namespace

std::vector<RefusedLink> ReadRefusedLinks(const std::string& eventLogPath) {
  static constexpr std::string_view kPrefix =
      "{\"error\":\"Setting a feature from a different model into the attribute ";
  static constexpr std::string_view kSuffix = "\"}";
  static constexpr std::string_view kSeparator = " of ";
  std::vector<RefusedLink> refused;
  std::ifstream log(eventLogPath);
  std::string line;
  while (std::getline(log, line)) {
    std::string_view text(line);
    if (text.substr(0, kPrefix.size()) != kPrefix || text.size() < kPrefix.size() + kSuffix.size()) continue;
    if (text.substr(text.size() - kSuffix.size()) != kSuffix) continue;
    text = text.substr(kPrefix.size(), text.size() - kPrefix.size() - kSuffix.size());
    // The alias is the last piece: an attribute name may itself hold " of ".
    const std::size_t separator = text.rfind(kSeparator);
    if (separator == std::string_view::npos) continue;
    refused.push_back({Unescaped(text.substr(separator + kSeparator.size())), Unescaped(text.substr(0, separator))});
  }
  return refused;
}

}  // namespace qor::embedded
