#pragma once

#include <ostream>

#include "QOREmbeddedModel.h"

namespace tour {
// List attributes edited, an external object attached and removed, an attribute reference written
// and read, and the fatherless features of the part counted and named.
void TourValues(std::ostream& out, const qor::embedded::Document& document);
}  // namespace tour
