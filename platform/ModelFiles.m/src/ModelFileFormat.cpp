/*
 * Converts type codes and UUIDs to and from their text in a model file; the type names come from
 * one shared table, with the list code handled apart from its rows.
 */
#include "ModelFileFormat.h"

#include <cctype>

namespace qor::embedded::detail {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast matters because tolower is undefined for a negative char.
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

const char* TypeCodeName(TCKind type) {
  if (type == kListTypeCode) return kListFileName;
  const ValueKindRow* row = RowOfTypeCode(type);
  return row ? row->fileName : nullptr;
}

bool TypeCodeOfName(const std::string& name, TCKind& type) {
  if (name == kListFileName) {
    type = kListTypeCode;
    return true;
  }
  const ValueKindRow* row = RowOfFileName(name);
  // An unknown name leaves type untouched.
  if (row) type = row->typeCode;
  return row != nullptr;
}

std::string UuidText(const ZYMUuid& uuid) {
  char buffer[48];
  uuid.UUID_to_chaine(buffer, 0);
  return buffer;
}

bool ParseUuid(const std::string& text, ZYMUuid& uuid) {
  // 32 digits and 4 hyphens make 36, so the fixed steps below never read past the end.
  if (text.size() != 36) return false;
  std::size_t next = 0;
  for (int i = 0; i < 16; ++i) {
    // Hyphens stand at text positions 8, 13, 18 and 23.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      if (text[next++] != '-') return false;
    }
    const int high = HexDigit(text[next]);
    const int low = HexDigit(text[next + 1]);
    if (high < 0 || low < 0) return false;
    // "3f" gives 3 * 16 + 15 = 63; a later failure leaves the bytes already written in uuid.
    uuid.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    next += 2;
  }
  return true;
}

}  // namespace qor::embedded::detail
