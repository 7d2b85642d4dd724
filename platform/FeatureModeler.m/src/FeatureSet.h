// A set of features for telling which were met already: searched in turn while it is small (most
// sets the modeler makes hold a few features), hashed once it grows past that, so that a large
// one still answers in constant time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

namespace qor::embedded::detail {

class Feature;

class FeatureSet {
 public:
  FeatureSet() = default;
  // A set of the given features.
  explicit FeatureSet(const std::vector<Feature*>& features) {
    for (const Feature* feature : features) Insert(feature);
  }

  // Adds feature; false when it was in the set already.
  bool Insert(const Feature* feature) {
    if (Contains(feature)) return false;
    if (!hashed_.empty()) {
      hashed_.insert(feature);
    } else if (few_.size() < kScanLimit) {
      few_.push_back(feature);
    } else {
      hashed_.insert(few_.begin(), few_.end());
      hashed_.insert(feature);
      few_.clear();
    }
    return true;
  }
  bool Contains(const Feature* feature) const {
    if (!hashed_.empty()) return hashed_.count(feature) > 0;
    return std::find(few_.begin(), few_.end(), feature) != few_.end();
  }

 private:
  static constexpr std::size_t kScanLimit = 16;
  std::vector<const Feature*> few_;            // while the set is small
  std::unordered_set<const Feature*> hashed_;  // once it has grown past kScanLimit
};

}  // namespace qor::embedded::detail
