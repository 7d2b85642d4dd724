// The document a model file makes, feature by feature: the reader makes each feature as soon as
// the file has given all of it, and sets the links that name features further on once every
// feature is known. Until Finish, the document is the builder's alone; a builder dropped before
// then gives back everything it made.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ModelFileFormat.h"

namespace qor::embedded::detail {

class Attribute;
class Feature;
struct Startup;

class ModelFileAccess::FeatureBuilder {
 public:
  FeatureBuilder();
  ~FeatureBuilder();
  FeatureBuilder(const FeatureBuilder&) = delete;
  FeatureBuilder& operator=(const FeatureBuilder&) = delete;

  // Makes planned as the document's next feature, from startup (the catalog's, or one held until
  // the file is good).
  void Make(const PlannedFeature& planned, const Startup& startup);
  // Stores the values of the feature at index; a link to a feature not made yet stays empty (its
  // target is set later). positions gets the attribute position of each planned value.
  void Store(int index, const PlannedFeature& planned, std::vector<int>& positions);
  // Make, then Store.
  void Add(const PlannedFeature& planned, const Startup& startup, std::vector<int>& positions);
  int Count() const;

  // What the checks of the reader read of a feature made.
  std::string_view AliasOf(int index) const;
  const std::string& TypeOf(int index) const;
  const ZYMUuid& UuidOf(int index) const;
  bool HasAttribute(int index, std::string_view name) const;
  const std::string& AttributeName(int index, int position) const;
  // The attribute name that an attribute reference's element (-1: the single value) gives.
  const std::string& ReferredName(int index, int position, int element) const;

  // The target of a link stored empty (element -1: the single value).
  void SetTarget(int index, int position, int element, int target);
  // Sets the part (-1: none), the name counters, every link's bookkeeping and the pointing records
  // (pairs of the feature and the feature its record names, in the features' order), and gives the
  // document out.
  PublicDocument Finish(int part, const std::map<std::string, int>& nextNames,
                        const std::vector<std::pair<int, int>>& pointing);

 private:
  struct State;
  Feature* At(int index) const;
  void Store(Attribute& attribute, const PlannedValue& value);
  ZYMILinkableObject_var External(const std::string& identifier);

  std::unique_ptr<State> state_;
};

}  // namespace qor::embedded::detail
