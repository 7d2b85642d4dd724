#pragma once

#include <ostream>

#include "QOREmbeddedModel.h"

namespace tour {
// Feature lifecycle: sub-features created and linked into a body, the owner chain walked,
// descriptions with the debug switches on, aliases disambiguated, updates that succeed and fail,
// and the body deleted with what it owns. The document is left as it was found.
void TourLifecycle(std::ostream& out, const qor::embedded::Document& document);
}  // namespace tour
