#pragma once

#include <ostream>

#include "TourModel.h"

namespace tour {
// Scalar attributes read and written, and a hole that vets its own diameter.
void TourScalars(std::ostream& out, const Model& model);
}  // namespace tour
