#include "ModelFileFormat.h"

#include <cctype>
#include <iterator>

namespace qor::embedded::detail {
namespace {

struct TypeCodeEntry {
  TCKind type;
  const char* name;
};

// The platform's own names of its type codes, without their "tk_" prefix.
constexpr TypeCodeEntry kTypeCodes[] = {
    {tk_boolean, "boolean"},     {tk_long, "long"},         {tk_double, "double"},
    {tk_octet, "octet"},         {tk_string, "string"},     {tk_specobject, "specobject"},
    {tk_component, "component"}, {tk_external, "external"}, {tk_attrref, "attrref"},
    {tk_list, "list"},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

const char* TypeCodeName(TCKind type) {
  for (const TypeCodeEntry& entry : kTypeCodes) {
    if (entry.type == type) return entry.name;
  }
  return nullptr;
}

bool TypeCodeOfName(const std::string& name, TCKind& type) {
  for (const TypeCodeEntry& entry : kTypeCodes) {
    if (name == entry.name) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

std::string UuidText(const ZYMUuid& uuid) {
  char buffer[48];
  uuid.UUID_to_chaine(buffer, 0);
  return buffer;
}

bool ParseUuid(const std::string& text, ZYMUuid& uuid) {
  if (text.size() != 36) return false;
  std::size_t next = 0;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      if (text[next++] != '-') return false;
    }
    const int high = HexDigit(text[next]);
    const int low = HexDigit(text[next + 1]);
    if (high < 0 || low < 0) return false;
    uuid.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    next += 2;
  }
  return true;
}

PlannedKind PlannedKindOf(const AttributeSchema& schema) {
  switch (schema.type == tk_list ? schema.elementType : schema.type) {
    case tk_boolean:
      return PlannedKind::kBoolean;
    case tk_double:
      return PlannedKind::kReal;
    case tk_string:
      return PlannedKind::kString;
    case tk_octet:
      return PlannedKind::kOctets;
    case tk_specobject:
    case tk_component:
      return PlannedKind::kLink;
    case tk_external:
      return PlannedKind::kExternal;
    case tk_attrref:
      return PlannedKind::kAttrRef;
    default:
      return PlannedKind::kInteger;
  }
}

}  // namespace qor::embedded::detail
