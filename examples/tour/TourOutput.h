// How the tour talks: numbered sections, one explanation line before each step, results indented.
#pragma once

#include <cstddef>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "ZYMTypes.h"

namespace tour {

inline void Section(std::ostream& out, const std::string& title) { out << "\n== " << title << " ==\n"; }
inline void Step(std::ostream& out, const std::string& text) { out << "\n* " << text << "\n"; }
inline void Show(std::ostream& out, const std::string& text) { out << "    " << text << "\n"; }

// The name a table gives to code, or null.
template <class Code, std::size_t N>
const char* NameIn(const std::pair<Code, const char*> (&names)[N], Code code) {
  for (const auto& [named, name] : names) {
    if (named == code) return name;
  }
  return nullptr;
}

// A result code as people read it: its name when it has one, else its value in hexadecimal.
inline std::string Code(HRESULT hr) {
  static constexpr std::pair<HRESULT, const char*> kNames[] = {{S_OK, "S_OK"},
                                                               {S_FALSE, "S_FALSE"},
                                                               {E_NOTIMPL, "E_NOTIMPL"},
                                                               {E_NOINTERFACE, "E_NOINTERFACE"},
                                                               {E_FAIL, "E_FAIL"},
                                                               {E_UNEXPECTED, "E_UNEXPECTED"},
                                                               {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
                                                               {E_INVALIDARG, "E_INVALIDARG"}};
  if (const char* name = NameIn(kNames, hr)) return name;
  std::ostringstream text;
  text << "0x" << std::uppercase << std::hex << std::setw(8) << std::setfill('0') << static_cast<std::uint32_t>(hr);
  return text.str();
}

// An attribute type code by its name ("tk_double"), as the declarations spell it.
inline std::string TypeName(TCKind type) {
  static constexpr std::pair<TCKind, const char*> kNames[] = {{tk_null, "tk_null"},
                                                              {tk_boolean, "tk_boolean"},
                                                              {tk_long, "tk_long"},
                                                              {tk_double, "tk_double"},
                                                              {tk_octet, "tk_octet"},
                                                              {tk_string, "tk_string"},
                                                              {tk_specobject, "tk_specobject"},
                                                              {tk_list, "tk_list"},
                                                              {tk_component, "tk_component"},
                                                              {tk_external, "tk_external"},
                                                              {tk_attrref, "tk_attrref"}};
  if (const char* name = NameIn(kNames, type)) return name;
  return "type " + std::to_string(static_cast<int>(type));
}

}  // namespace tour
