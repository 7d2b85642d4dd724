#pragma once

#include <ostream>
#include <string>

#include "TourModel.h"

namespace tour {
// Feature-valued attributes: a profile linked, a list edited, a shape-modeler write, and a link
// into another document refused and logged.
void TourFeatures(std::ostream& out, const Model& model);
// The event log file of this run (below VRN_ODT_OUT, which the tour sets to a folder of its own).
std::string EventLogFile();
}  // namespace tour
