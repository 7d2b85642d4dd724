// How the tour talks: numbered sections, one explanation line before each step, results indented.
#pragma once

#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

#include "ZYMTypes.h"

namespace tour {

inline void Section(std::ostream& out, const std::string& title) { out << "\n== " << title << " ==\n"; }
inline void Step(std::ostream& out, const std::string& text) { out << "\n* " << text << "\n"; }
inline void Show(std::ostream& out, const std::string& text) { out << "    " << text << "\n"; }

// A result code as people read it: its name when it has one, else its value in hexadecimal.
inline std::string Code(HRESULT hr) {
  switch (hr) {
    case S_OK:
      return "S_OK";
    case S_FALSE:
      return "S_FALSE";
    case E_NOTIMPL:
      return "E_NOTIMPL";
    case E_NOINTERFACE:
      return "E_NOINTERFACE";
    case E_FAIL:
      return "E_FAIL";
    case E_UNEXPECTED:
      return "E_UNEXPECTED";
    case E_OUTOFMEMORY:
      return "E_OUTOFMEMORY";
    case E_INVALIDARG:
      return "E_INVALIDARG";
    default:
      break;
  }
  std::ostringstream text;
  text << "0x" << std::uppercase << std::hex << std::setw(8) << std::setfill('0') << static_cast<std::uint32_t>(hr);
  return text.str();
}

// An attribute type code by its name ("tk_double"), as the declarations spell it.
inline std::string TypeName(TCKind type) {
  switch (type) {
    case tk_null:
      return "tk_null";
    case tk_boolean:
      return "tk_boolean";
    case tk_long:
      return "tk_long";
    case tk_double:
      return "tk_double";
    case tk_octet:
      return "tk_octet";
    case tk_string:
      return "tk_string";
    case tk_specobject:
      return "tk_specobject";
    case tk_list:
      return "tk_list";
    case tk_component:
      return "tk_component";
    case tk_external:
      return "tk_external";
    case tk_attrref:
      return "tk_attrref";
  }
  return "type " + std::to_string(static_cast<int>(type));
}

}  // namespace tour
