// A pull reader of JSON text: the caller asks for the value it expects next (an object's members,
// an array's elements, a string, a number) and the cursor reads just that, without building a tree
// of the whole text. Every refusal (text that is not JSON, bad UTF-8, a number beyond a double)
// raises ModelFileError at its line and column. Nothing here recurses: a value is skipped with a
// count of the open brackets, so any depth of nesting is safe.
//
// The text is either all in memory or pulled from a source in chunks: then the cursor holds a
// window of the text, from the oldest place still wanted (a mark) or the value being read, to what
// was read last, and drops what lies before it between values. A value wanted later is copied out
// (Capture) and read by a cursor of its own, which tells its places as the whole text's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::embedded::detail {

// Where text comes from in chunks: Read fills up to size bytes and answers how many (0 at the
// end). A failure raises (ModelFileError).
class TextSource {
 public:
  virtual std::size_t Read(char* into, std::size_t size) = 0;

 protected:
  ~TextSource() = default;
};

class JsonCursor {
 public:
  enum class Kind : std::uint8_t { kNull, kBoolean, kInteger, kNumber, kString, kArray, kObject };

  // A value copied out of the text to be read later, with the place where it starts.
  struct Captured {
    std::string text;
    int line = 1, column = 1;
  };

  // Text all in memory; line and column are those of its first byte in the whole text.
  explicit JsonCursor(std::string_view text, int line = 1, int column = 1)
      : text_(text), line_(line), column_(column), knownLine_(line), knownColumn_(column) {}
  // Text pulled from source in chunks.
  explicit JsonCursor(TextSource& source) : source_(&source) {}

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
  // The same string as a view, valid until the next call: into the text when it holds no escape,
  // else into scratch.
  std::string_view ReadStringView(std::string& scratch);
  // An integer token: its value, or false when it does not fit in 64 bits.
  bool ReadInteger(long long& value);
  double ReadReal();  // any number
  // Validates and passes over the next value, whatever it holds.
  void Skip();
  // Validates the next value and copies its text out, for a cursor of its own later.
  Captured Capture();
  // Only white space is left.
  void ExpectEnd();

  // A place to come back to (Rewind): the text from there on is kept until Release.
  void Mark();
  void Rewind();   // to the last mark, which stays
  void Release();  // forgets the last mark

 private:
  // True when the byte at index (of the window) is there, reading more of the source if need be.
  // Reading more may move the window's bytes, never their indices: indices stay valid within a
  // value, and the window drops what it no longer needs only between values (Settle).
  bool Has(std::size_t index) {
    while (index >= text_.size()) {
      if (!More()) return false;
    }
    return true;
  }
  bool More();
  // Between values: drops the text before the next byte (or the oldest mark) when enough of it
  // has gathered.
  void Settle();
  void SkipSpace() {
    for (;;) {
      while (at_ < text_.size() &&
             (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
        ++at_;
      if (at_ < text_.size() || !More()) return;
    }
  }
  // The end of the plain run of a string that starts at from: the first quote, backslash or
  // control byte, or the end of the text.
  std::size_t PlainRunEnd(std::size_t from);
  // The line and column of the window's index, advancing what is known of the text's lines.
  void PlaceOf(std::size_t index, int& line, int& column);
  [[noreturn]] void FailAt(std::size_t index, const std::string& reason);
  [[noreturn]] void NotJson(const std::string& what) { FailAt(at_, "not JSON: " + what); }
  void Expect(char c, const char* what);
  // Scans a number token from at_ and answers its end; integer tells whether it has no fraction
  // or exponent.
  std::size_t NumberEnd(bool& integer);
  void Literal(std::string_view word);

  TextSource* source_ = nullptr;  // null: the text is all in text_
  std::string window_;            // the source's text held now
  std::string_view text_;         // the text: all of it, or the window
  std::size_t at_ = 0;            // the next byte, an index of text_
  std::vector<std::size_t> marks_;
  bool first_ = false;  // the next member or element is the first of its object or array
  // The line and column of the window's first byte, and of the byte at index known_ (lines are
  // counted only as far as a place is asked for).
  int line_ = 1, column_ = 1;
  std::size_t known_ = 0;
  int knownLine_ = 1, knownColumn_ = 1;
};

}  // namespace qor::embedded::detail
