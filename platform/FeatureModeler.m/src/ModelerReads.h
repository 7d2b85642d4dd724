// Reads of an embedded feature for the other components of the platform. They go around the
// feature's interfaces, so that the platform's own work (building a navigation tree, refreshing
// its text) does not count as operations of the modeler.
#pragma once

#include "ZYMBaseUnknown.h"

namespace qor::embedded::detail {

// The display name of an embedded feature (through any of its interfaces), or null for any other
// object. The name lives as long as the feature.
const char* FeatureDisplayName(ZYMBaseUnknown* object);

}  // namespace qor::embedded::detail
