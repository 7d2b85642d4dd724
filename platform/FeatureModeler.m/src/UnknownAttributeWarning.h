// The warning about attribute names that a feature does not have. A read of such a name answers
// zero and success, as the feature modeler's contract says, so a misspelt name goes unnoticed; when
// asked (QOR_WARN_UNKNOWN_ATTRIBUTES=1, or SetWarnUnknownAttributes), the modeler says so on the
// debug output, once for each name and feature type.
#pragma once

namespace qor::embedded::detail {

class Feature;

// Called by a lookup of name that found no attribute on feature; reports it when the warning is on
// and the name was not reported yet for the feature's type.
void NoteUnknownAttribute(const Feature& feature, const char* name);

}  // namespace qor::embedded::detail
