/*
 * Reads JSON on demand: each call validates and consumes the next piece at at_, and bad text
 * raises through FailAt. All positions are indices into text_, which for a streamed text views
 * window_: More appends to it and Settle trims its front, moving at_, the marks and the line base
 * together. A caller may Peek to learn the kind, then calls the matching read; containers are
 * walked by a Begin call and repeated Next calls until false. A single flag, first_, tells those
 * calls whether a comma is due.
 */
#include "JsonCursor.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QOREmbeddedModelFiles.h"
#include "Utf8.h"

namespace qor::embedded::detail {
namespace {

// Answers -1 for a byte that is not a hexadecimal digit, which hex4 in ReadString passes on as a
// refusal.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one to four bytes by the size of code: 0x20AC takes the three-byte branch and gives E2 82
// AC. Surrogates are not tested here; ReadString has refused or combined them before the call.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// True when one of the eight bytes of word is a quote, a backslash or below 0x20: the bytes that
// end a plain run of a string. Eight bytes are tested at once (the usual zero-byte test on the
// word XOR the byte sought; bytes of 0x80 and above have their top bit set and never count).
bool EndsPlainRun(std::uint64_t word) {
  // A borrow out of a matching byte can flag the byte above it wrongly, so the result tells only
  // that the word holds a stop byte, not which one. PlainRunEnd therefore looks again byte by
  // byte.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return (hasZero(word ^ (kOnes * '"')) | hasZero(word ^ (kOnes * '\\')) | ((word - kOnes * 0x20) & ~word & kHighs)) !=
         0;
}

// strtod in the "C" locale, whatever the process's: a decimal point is always ".".
double CLocaleStrtod(const std::string& token) {
  // Made on the first call and kept, so later numbers reuse it.
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(token.c_str(), nullptr, c);
}

}  // namespace

// Jumps eight bytes at a time until a word holds a stop byte or fewer than eight bytes are left,
// then goes singly. A result equal to text_.size() means that the text ended with no stop byte.
std::size_t JsonCursor::PlainRunEnd(std::size_t from) {
  for (;;) {
    while (from + 8 <= text_.size()) {
      std::uint64_t word;
      std::memcpy(&word, text_.data() + from, 8);
      if (EndsPlainRun(word)) break;
      from += 8;
    }
    while (from < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[from]);
      if (c == '"' || c == '\\' || c < 0x20) return from;
      ++from;
    }
    // Reached only when the held text is used up. After a successful More the scan goes on from
    // the same index, though the bytes may have moved.
    if (!More()) return from;
  }
}

const char* JsonCursor::KindName(Kind kind) {
  switch (kind) {
    case Kind::kNull:
      return "null";
    case Kind::kBoolean:
      return "a boolean";
    case Kind::kInteger:
      return "an integer";
    case Kind::kNumber:
      return "a number";
    case Kind::kString:
      return "a string";
    case Kind::kArray:
      return "an array";
    case Kind::kObject:
      return "an object";
  }
  return "a value";
}

// Both the size of one read and the least that Settle drops. Erasing moves the rest of the window
// down, so it is not done for every small value.
constexpr std::size_t kChunk = 1 << 16;

bool JsonCursor::More() {
  if (!source_) return false;
  const std::size_t held = window_.size();
  window_.resize(held + kChunk);
  const std::size_t count = source_->Read(window_.data() + held, kChunk);
  window_.resize(held + count);
  // The resize may have moved the bytes, so the view must be taken again; views handed out earlier
  // may no longer hold.
  text_ = window_;
  return count > 0;
}

// With at_ at 70000 and the oldest mark at 66000, 66000 bytes go, at_ becomes 4000 and the mark 0.
// Indices saved by a caller across this call would be stale, so those that must survive live in
// marks_.
void JsonCursor::Settle() {
  if (!source_) return;
  std::size_t keep = at_;
  for (std::size_t mark : marks_) keep = std::min(keep, mark);
  if (keep < kChunk) return;
  int line = 0, column = 0;
  // Must come before the erase: it counts the line breaks in the bytes about to go, and the result
  // becomes the new base of the window.
  PlaceOf(keep, line, column);
  window_.erase(0, keep);
  text_ = window_;
  at_ -= keep;
  for (std::size_t& mark : marks_) mark -= keep;
  known_ = 0;
  line_ = knownLine_ = line;
  column_ = knownColumn_ = column;
}

void JsonCursor::PlaceOf(std::size_t index, int& line, int& column) {
  index = std::min(index, text_.size());
  if (index < known_) {  // a place before the last one asked for: counted again from the window's start
    known_ = 0;
    knownLine_ = line_;
    knownColumn_ = column_;
  }
  for (; known_ < index; ++known_) {
    if (text_[known_] == '\n') {
      ++knownLine_;
      knownColumn_ = 1;
    } else {
      ++knownColumn_;
    }
  }
  line = knownLine_;
  column = knownColumn_;
}

void JsonCursor::FailAt(std::size_t index, const std::string& reason) {
  int line = 1, column = 1;
  PlaceOf(index, line, column);
  throw ModelFileError("", line, column, reason);
}

// Leaves at_ on the value's first byte. A number is scanned to its end to tell the kinds apart, so
// a malformed one is refused here already; for true, false and null only the first letter is
// looked at.
JsonCursor::Kind JsonCursor::Peek() {
  Settle();
  SkipSpace();
  if (at_ >= text_.size()) NotJson("the text ends where a value is expected");
  switch (text_[at_]) {
    case '{':
      return Kind::kObject;
    case '[':
      return Kind::kArray;
    case '"':
      return Kind::kString;
    case 't':
    case 'f':
      return Kind::kBoolean;
    case 'n':
      return Kind::kNull;
    default: {
      const char c = text_[at_];
      if (c != '-' && (c < '0' || c > '9')) NotJson("a value cannot start with this character");
      bool integer = false;
      NumberEnd(integer);
      return integer ? Kind::kInteger : Kind::kNumber;
    }
  }
}

// On a refusal at_ still stands on the unexpected byte, so the error gives its place.
void JsonCursor::Expect(char c, const char* what) {
  SkipSpace();
  if (at_ >= text_.size() || text_[at_] != c) NotJson(std::string("expected ") + what);
  ++at_;
}

void JsonCursor::BeginObject() {
  Settle();
  Expect('{', "an object");
  first_ = true;
}

bool JsonCursor::NextMember(std::string& name) {
  Settle();
  SkipSpace();
  if (at_ < text_.size() && text_[at_] == '}') {
    ++at_;
    // The object just closed may itself be a member or element. With first_ cleared, the container
    // around it asks for a comma next; after the inner array of [[],2] that comma would otherwise
    // be taken for a value.
    first_ = false;
    return false;
  }
  // After a comma a quoted name must follow, so {"a":1,} is refused at the brace.
  if (!first_) Expect(',', "',' or '}' after a member");
  first_ = false;
  SkipSpace();
  if (at_ >= text_.size() || text_[at_] != '"') NotJson("expected a member's name in quotes");
  ReadString(name);
  Expect(':', "':' after a member's name");
  return true;
}

void JsonCursor::BeginArray() {
  Settle();
  Expect('[', "an array");
  first_ = true;
}

// Stops in front of the element, which the caller must read or skip before calling again. A
// trailing comma, as in [1,], answers true, and the read of the value then refuses the bracket.
bool JsonCursor::NextElement() {
  Settle();
  SkipSpace();
  if (at_ < text_.size() && text_[at_] == ']') {
    ++at_;
    first_ = false;
    return false;
  }
  if (!first_) Expect(',', "',' or ']' after an element");
  first_ = false;
  return true;
}

void JsonCursor::Literal(std::string_view word) {
  SkipSpace();
  // Pulls in a word split between two chunks. The answer can be ignored: if the text is too short,
  // the comparison below fails.
  Has(at_ + word.size() - 1);
  if (text_.substr(at_, word.size()) != word) NotJson("not a literal (true, false or null)");
  at_ += word.size();
}

void JsonCursor::ReadNull() { Literal("null"); }

bool JsonCursor::ReadBoolean() {
  SkipSpace();
  const bool value = at_ < text_.size() && text_[at_] == 't';
  // Anything not starting with t is tried as false, so a value of another kind is refused by
  // Literal.
  Literal(value ? "true" : "false");
  return value;
}

void JsonCursor::ReadString(std::string& value) {
  Expect('"', "a string");
  value.clear();
  for (;;) {
    // A run of plain bytes, copied at once and checked as UTF-8.
    const std::size_t start = at_;
    at_ = PlainRunEnd(at_);
    // Taken after PlainRunEnd, which may move the window; start is an index and stays valid.
    const std::string_view run = text_.substr(start, at_ - start);
    if (const std::size_t bad = FirstInvalidUtf8(run); bad != std::string_view::npos) {
      FailAt(start + bad, "not JSON: a string holds bytes that are not UTF-8");
    }
    value.append(run);
    if (at_ >= text_.size()) NotJson("the text ends inside a string");
    const char c = text_[at_];
    if (c == '"') {
      ++at_;
      return;
    }
    // The run ends only at a quote, a backslash or a control byte, so this is the third case.
    if (c != '\\') NotJson("a control character in a string must be escaped");
    if (!Has(at_ + 1)) NotJson("the text ends inside a string");
    const char escaped = text_[at_ + 1];
    at_ += 2;
    switch (escaped) {
      case '"':
      case '\\':
      case '/':
        value.push_back(escaped);
        break;
      case 'b':
        value.push_back('\b');
        break;
      case 'f':
        value.push_back('\f');
        break;
      case 'n':
        value.push_back('\n');
        break;
      case 'r':
        value.push_back('\r');
        break;
      case 't':
        value.push_back('\t');
        break;
      case 'u': {
        // Does not move at_; -1 stands for missing digits as well as wrong ones.
        auto hex4 = [&](std::size_t from) -> long {
          if (!Has(from + 3)) return -1;
          long code = 0;
          for (std::size_t k = 0; k < 4; ++k) {
            const int digit = HexValue(text_[from + k]);
            if (digit < 0) return -1;
            code = code * 16 + digit;
          }
          return code;
        };
        const long code = hex4(at_);
        if (code < 0) NotJson("\\u must be followed by four hexadecimal digits");
        at_ += 4;
        std::uint32_t point = static_cast<std::uint32_t>(code);
        if (point >= 0xDC00 && point <= 0xDFFF) NotJson("a low surrogate without its high surrogate");
        if (point >= 0xD800 && point <= 0xDBFF) {
          // A missing or malformed second escape gives -1, which the range test below refuses too.
          const long low = Has(at_ + 1) && text_[at_] == '\\' && text_[at_ + 1] == 'u' ? hex4(at_ + 2) : -1;
          if (low < 0xDC00 || low > 0xDFFF) NotJson("a high surrogate without its low surrogate");
          at_ += 6;
          point = 0x10000 + ((point - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
        }
        AppendUtf8(value, point);
        break;
      }
      default:
        // Steps back so that the error points at the escaped character.
        at_ -= 1;
        NotJson("an unknown escape in a string");
    }
  }
}

// The quick path moves at_ only on success, so the fallback starts again from the opening quote.
std::string_view JsonCursor::ReadStringView(std::string& scratch) {
  SkipSpace();
  const std::size_t open = at_;
  if (open < text_.size() && text_[open] == '"') {
    const std::size_t end = PlainRunEnd(open + 1);
    if (end < text_.size() && text_[end] == '"') {
      const std::string_view run = text_.substr(open + 1, end - open - 1);
      if (FirstInvalidUtf8(run) == std::string_view::npos) {
        at_ = end + 1;
        return run;
      }
    }
  }
  ReadString(scratch);  // an escape, a fault: the full reading (and its refusal)
  return scratch;
}

// Only looks ahead: at_ stays. The kind follows the spelling, so 1e2 is not an integer. After a
// leading 0 no more digits are taken: 012 ends after the 0.
std::size_t JsonCursor::NumberEnd(bool& integer) {
  std::size_t i = at_;
  auto digits = [&] {
    const std::size_t from = i;
    while (Has(i) && text_[i] >= '0' && text_[i] <= '9') ++i;
    return i - from;
  };
  integer = true;
  if (Has(i) && text_[i] == '-') ++i;
  if (Has(i) && text_[i] == '0') {
    ++i;
  } else if (digits() == 0) {
    FailAt(i, "not JSON: a number needs a digit here");
  }
  if (Has(i) && text_[i] == '.') {
    integer = false;
    ++i;
    if (digits() == 0) FailAt(i, "not JSON: a number needs a digit after its decimal point");
  }
  if (Has(i) && (text_[i] == 'e' || text_[i] == 'E')) {
    integer = false;
    ++i;
    if (Has(i) && (text_[i] == '+' || text_[i] == '-')) ++i;
    if (digits() == 0) FailAt(i, "not JSON: a number needs a digit in its exponent");
  }
  return i;
}

// Expects a token that Peek called kInteger; of 1.5, from_chars would take just the 1. When the
// value does not fit, as with 9223372036854775808, value is left as it was but the token is still
// passed over.
bool JsonCursor::ReadInteger(long long& value) {
  SkipSpace();
  bool integer = false;
  const std::size_t end = NumberEnd(integer);
  const auto [rest, error] = std::from_chars(text_.data() + at_, text_.data() + end, value);
  (void)rest;
  at_ = end;
  return error == std::errc();
}

double JsonCursor::ReadReal() {
  SkipSpace();
  bool integer = false;
  const std::size_t start = at_;
  const std::size_t end = NumberEnd(integer);
  double value = 0;
  const auto [rest, error] = std::from_chars(text_.data() + start, text_.data() + end, value);
  (void)rest;
  if (error == std::errc::result_out_of_range) {
    // Out of range is also a value too small for a normal double: the C library gives its
    // nearest double (a subnormal or zero), which a writer may well have written.
    value = CLocaleStrtod(std::string(text_.substr(start, end - start)));
    // 1e999 becomes infinity and is refused, while 1e-999 becomes 0 and is kept.
    if (std::isinf(value)) {
      FailAt(start, "the number " + std::string(text_.substr(start, end - start)) + " is beyond the range of a double");
    }
  }
  at_ = end;
  return value;
}

// For {"a":[1]} the stack grows to two entries, the 1 is read, then both closings are found in the
// inner loop and the outer one ends. A plain value leaves the stack empty and ends after one turn.
void JsonCursor::Skip() {
  // The open objects and arrays, as a stack of kinds: no recursion on the depth.
  std::vector<char> open;
  std::string scratch;
  do {
    switch (Peek()) {
      case Kind::kObject:
        BeginObject();
        open.push_back('}');
        break;
      case Kind::kArray:
        BeginArray();
        open.push_back(']');
        break;
      case Kind::kString:
        ReadString(scratch);
        break;
      case Kind::kBoolean:
        ReadBoolean();
        break;
      case Kind::kNull:
        ReadNull();
        break;
      case Kind::kInteger:
      case Kind::kNumber:
        ReadReal();
        break;
    }
    // Close every container that ends here; stop at the next member or element to read.
    while (!open.empty()) {
      const bool more = open.back() == '}' ? NextMember(scratch) : NextElement();
      if (more) break;
      open.pop_back();
    }
  } while (!open.empty());
}

JsonCursor::Captured JsonCursor::Capture() {
  // The mark keeps Settle, called during Skip, from dropping the value's start. Settle may shift
  // it, so the start is read back from marks_ afterwards.
  Mark();
  Captured captured;
  PlaceOf(at_, captured.line, captured.column);
  Skip();
  captured.text.assign(text_.substr(marks_.back(), at_ - marks_.back()));
  Release();
  return captured;
}

void JsonCursor::Mark() {
  SkipSpace();
  marks_.push_back(at_);
}

// The mark must stand at a value, past any comma before it; with first_ false, the container asks
// for a comma after the value is read again.
void JsonCursor::Rewind() {
  at_ = marks_.back();
  first_ = false;
}

// Until the oldest mark is released a streamed window keeps growing from it.
void JsonCursor::Release() { marks_.pop_back(); }

void JsonCursor::ExpectEnd() {
  SkipSpace();
  if (at_ < text_.size()) NotJson("text after the end of the document");
}

}  // namespace qor::embedded::detail
