// How the tour talks: numbered sections, one explanation line before each step, results indented.
#pragma once

#include <ostream>
#include <string>
#include <utility>

#include "ZYMTypes.h"

namespace tour {

inline void Section(std::ostream& out, const std::string& title) { out << "\n== " << title << " ==\n"; }
inline void Step(std::ostream& out, const std::string& text) { out << "\n* " << text << "\n"; }
inline void Show(std::ostream& out, const std::string& text) { out << "    " << text << "\n"; }

// A result code as people read it: its name when it has one, else its value in hexadecimal.
inline std::string Code(HRESULT hr) { return ZYMResultName(hr); }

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
  for (const auto& [code, name] : kNames) {
    if (code == type) return name;
  }
  return "type " + std::to_string(static_cast<int>(type));
}

}  // namespace tour
