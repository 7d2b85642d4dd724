// A pull reader of JSON text: the caller asks for the value it expects next (an object's members,
// an array's elements, a string, a number) and the cursor reads just that, without building a tree
// of the whole text. Every refusal (text that is not JSON, bad UTF-8, a number beyond a double)
// raises ModelFileError at its line and column. Nothing here recurses: a value is skipped with a
// count of the open brackets, so any depth of nesting is safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor::embedded::detail {

class JsonCursor {
 public:
  enum class Kind : std::uint8_t { kNull, kBoolean, kInteger, kNumber, kString, kArray, kObject };

  explicit JsonCursor(std::string_view text) : text_(text) {}

  // The kind of the next value (white space skipped); raises for a byte no value starts with.
  Kind Peek();
  // "a string", "an integer", ... for messages.
  static const char* KindName(Kind kind);

  // An object: BeginObject, then NextMember until it answers false (the closing brace read).
  void BeginObject();
  bool NextMember(std::string& name);
  // An array: BeginArray, then NextElement until it answers false.
  void BeginArray();
  bool NextElement();

  void ReadNull();
  bool ReadBoolean();
  void ReadString(std::string& value);
  // The same string as a view: into the text when it holds no escape, else into scratch.
  std::string_view ReadStringView(std::string& scratch);
  // An integer token: its value, or false when it does not fit in 64 bits.
  bool ReadInteger(long long& value);
  double ReadReal();  // any number
  // Validates and passes over the next value, whatever it holds.
  void Skip();
  // Only white space is left.
  void ExpectEnd();

  // Where the next value starts, for a value read later (Seek).
  std::size_t Offset() {
    SkipSpace();
    return at_;
  }
  void Seek(std::size_t offset) {
    at_ = offset;
    first_ = false;
  }

  [[noreturn]] void FailAt(std::size_t offset, const std::string& reason) const;

 private:
  void SkipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  [[noreturn]] void NotJson(const std::string& what) const { FailAt(at_, "not JSON: " + what); }
  void Expect(char c, const char* what);
  // Scans a number token from at_ and answers its end; integer tells whether it has no fraction
  // or exponent.
  std::size_t NumberEnd(bool& integer) const;
  void Literal(std::string_view word);

  std::string_view text_;
  std::size_t at_ = 0;
  bool first_ = false;  // the next member or element is the first of its object or array
};

}  // namespace qor::embedded::detail
