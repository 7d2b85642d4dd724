// The names of enumerations that FreeCAD's files keep as an index alone.
#pragma once

#include <span>
#include <string>

namespace qor::embedded::detail {

using Names = std::span<const char* const>;

// The names of the enumeration property of a FreeCAD type, in index order; empty when unknown.
Names KnownEnumerationNames(const std::string& type, const std::string& property);

}  // namespace qor::embedded::detail
