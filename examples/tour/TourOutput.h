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

// A result code as people read it: its name when it has one, and its value.
inline std::string Code(HRESULT hr) {
  std::ostringstream text;
  switch (hr) {
    case S_OK:
      text << "S_OK";
      break;
    case S_FALSE:
      text << "S_FALSE";
      break;
    case E_FAIL:
      text << "E_FAIL";
      break;
    case E_INVALIDARG:
      text << "E_INVALIDARG";
      break;
    default:
      text << "0x" << std::hex << std::setw(8) << std::setfill('0') << static_cast<std::uint32_t>(hr);
  }
  return text.str();
}

}  // namespace tour
