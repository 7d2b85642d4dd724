// The platform string. It keeps UTF-8 text, so its narrow conversions hand out a pointer to the
// stored text and never copy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

class ZYMUnicodeString {
 public:
  ZYMUnicodeString() = default;
  ZYMUnicodeString(const char* text) : text_(text ? text : "") {}  // NOLINT: implicit by design
  ZYMUnicodeString(std::string_view text) : text_(text) {}           // NOLINT: implicit by design
  ZYMUnicodeString(std::string text) noexcept : text_(std::move(text)) {}  // NOLINT

  // Narrow (UTF-8) text, zero-terminated, valid while the string is unchanged.
  const char* CastToCharPtr() const noexcept { return text_.c_str(); }
  const char* ConvertToChar() const noexcept { return text_.c_str(); }
  operator const char*() const noexcept { return text_.c_str(); }  // NOLINT: platform convention

  std::string_view View() const noexcept { return text_; }
  const std::string& Str() const noexcept { return text_; }
  int GetLengthInByte() const noexcept { return static_cast<int>(text_.size()); }
  bool IsEmpty() const noexcept { return text_.empty(); }

  ZYMUnicodeString& Append(std::string_view more) {
    text_.append(more);
    return *this;
  }
  ZYMUnicodeString& operator+=(std::string_view more) { return Append(more); }
  ZYMUnicodeString& operator+=(const ZYMUnicodeString& more) { return Append(more.text_); }
  ZYMUnicodeString& operator+=(const char* more) { return Append(more ? more : ""); }

  friend ZYMUnicodeString operator+(const ZYMUnicodeString& a, const ZYMUnicodeString& b) {
    return ZYMUnicodeString(a.text_ + b.text_);
  }
  friend ZYMUnicodeString operator+(const ZYMUnicodeString& a, const char* b) {
    return ZYMUnicodeString(a.text_ + (b ? b : ""));
  }
  friend bool operator==(const ZYMUnicodeString& a, const ZYMUnicodeString& b) noexcept {
    return a.text_ == b.text_;
  }
  friend bool operator==(const ZYMUnicodeString& a, const char* b) noexcept {
    return a.text_ == std::string_view(b ? b : "");
  }
  friend bool operator!=(const ZYMUnicodeString& a, const ZYMUnicodeString& b) noexcept {
    return !(a == b);
  }
  friend bool operator!=(const ZYMUnicodeString& a, const char* b) noexcept { return !(a == b); }
  friend bool operator<(const ZYMUnicodeString& a, const ZYMUnicodeString& b) noexcept {
    return a.text_ < b.text_;
  }

 private:
  std::string text_;
};
