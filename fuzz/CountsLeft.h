// What an input left alive, for the fuzzers' last check: the objects and references it made must
// all be gone when its model is.
#pragma once

#include <string>

#include "QOREmbeddedPlatform.h"

namespace qor::fuzz {

// Empty when `after` equals `before`; otherwise the counts, in words.
inline std::string CountsLeft(const ZYMRuntimeCounts& before, const ZYMRuntimeCounts& after) {
  if (after == before) return {};
  return "objects left alive: live objects " + std::to_string(before.liveObjects) + " -> " +
         std::to_string(after.liveObjects) + ", references " + std::to_string(before.references) + " -> " +
         std::to_string(after.references);
}

}  // namespace qor::fuzz
