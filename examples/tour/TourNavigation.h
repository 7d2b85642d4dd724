#pragma once

#include <ostream>

#include "QOREmbeddedModel.h"

namespace tour {
// The part's navigation tree, and a feature expanded, selected and updated in it.
void TourNavigation(std::ostream& out, const qor::embedded::Document& document, ZYMBaseUnknown* feature);
}  // namespace tour
