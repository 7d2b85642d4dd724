#pragma once

#include <ostream>
#include <string>

#include "TourModel.h"

namespace tour {
// Feature-valued attributes: a profile linked, a list edited, a shape-modeler write, and a link
// into another document refused and logged.
void TourFeatures(std::ostream& out, const Model& model);
}  // namespace tour
