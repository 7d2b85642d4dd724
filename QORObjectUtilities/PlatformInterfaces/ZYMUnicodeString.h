// The platform string. It keeps UTF-8 text, so its narrow conversions hand out a pointer to the
// stored text and never copy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// The platform string: UTF-8 text, with narrow conversions that never copy.
class ZYMUnicodeString {
 public:
  ZYMUnicodeString() = default;
  // A copy of text; null gives the empty string.
  ZYMUnicodeString(const char* text) : text_(text ? text : "") {}  // NOLINT: implicit by design
  // A copy of text.
  ZYMUnicodeString(std::string_view text) : text_(text) {}  // NOLINT: implicit by design
  // Takes over text.
  ZYMUnicodeString(std::string text) noexcept : text_(std::move(text)) {}  // NOLINT

  // Narrow (UTF-8) text, zero-terminated, valid while the string is unchanged.
  const char* CastToCharPtr() const noexcept { return text_.c_str(); }
  // The same pointer as CastToCharPtr.
  const char* ConvertToChar() const noexcept { return text_.c_str(); }
  // The same pointer as CastToCharPtr, where a narrow string is taken.
  operator const char*() const noexcept { return text_.c_str(); }  // NOLINT: platform convention

  // The text, valid while the string is unchanged.
  std::string_view View() const noexcept { return text_; }
  // The stored text.
  const std::string& Str() const noexcept { return text_; }
  // The length of the UTF-8 text in bytes (not in characters).
  int GetLengthInByte() const noexcept { return static_cast<int>(text_.size()); }
  // True for the empty string.
  bool IsEmpty() const noexcept { return text_.empty(); }

  // Appends more; returns this string.
  ZYMUnicodeString& Append(std::string_view more) {
    text_.append(more);
    return *this;
  }
  // Appends more; returns this string.
  ZYMUnicodeString& operator+=(std::string_view more) { return Append(more); }
  // Appends more (which may be this string); returns this string.
  ZYMUnicodeString& operator+=(const ZYMUnicodeString& more) { return Append(more.text_); }
  // Appends more; null appends nothing. Returns this string.
  ZYMUnicodeString& operator+=(const char* more) { return Append(more ? more : ""); }

  // a followed by b.
  friend ZYMUnicodeString operator+(const ZYMUnicodeString& a, const ZYMUnicodeString& b) {
    return ZYMUnicodeString(a.text_ + b.text_);
  }
  // a followed by b; a null b adds nothing.
  friend ZYMUnicodeString operator+(const ZYMUnicodeString& a, const char* b) {
    return ZYMUnicodeString(a.text_ + (b ? b : ""));
  }
  // True when both hold the same text, byte for byte.
  friend bool operator==(const ZYMUnicodeString& a, const ZYMUnicodeString& b) noexcept { return a.text_ == b.text_; }
  // True when a holds the text of b; a null b counts as the empty string.
  friend bool operator==(const ZYMUnicodeString& a, const char* b) noexcept {
    return a.text_ == std::string_view(b ? b : "");
  }
  // True when the texts differ.
  friend bool operator!=(const ZYMUnicodeString& a, const ZYMUnicodeString& b) noexcept { return !(a == b); }
  // True when a does not hold the text of b; a null b counts as the empty string.
  friend bool operator!=(const ZYMUnicodeString& a, const char* b) noexcept { return !(a == b); }
  // Byte-wise order of the texts, for sorted containers.
  friend bool operator<(const ZYMUnicodeString& a, const ZYMUnicodeString& b) noexcept { return a.text_ < b.text_; }

 private:
  std::string text_;
};
