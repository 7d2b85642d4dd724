// What the file fuzzers share: the check that an input left nothing alive (the objects and
// references it made must all be gone when its model is), and how a finding is told.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <set>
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

// A finding of `kind` (what went wrong, without the details that vary), with its details: stops
// the fuzzer, or, with QOR_FUZZ_KEEP_GOING=1 (to survey what a run finds), is printed once per
// kind and the run goes on.
inline void Finding(const char* fuzzer, const std::string& kind, const std::string& detail) {
  static const bool keepGoing = [] {
    const char* value = std::getenv("QOR_FUZZ_KEEP_GOING");
    return value && std::string(value) == "1";
  }();
  static std::set<std::string> seen;
  if (keepGoing && !seen.insert(kind).second) return;
  std::fprintf(stderr, "[%s] %s%s: %s\n", fuzzer, keepGoing ? "finding: " : "", kind.c_str(), detail.c_str());
  if (!keepGoing) std::abort();
}

}  // namespace qor::fuzz
