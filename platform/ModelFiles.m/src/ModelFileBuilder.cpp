// Makes a document with the modeler's own steps, feature by feature: each feature is made and joins
// the document, its values are stored, and its links to features known by then are set; the
// links' bookkeeping (the targets' reverse-index entries and fathers) and the pointing records are
// made at the end, once every link holds its target, in the order of the features and their values.
// A document not finished is given back whole. Nothing here counts as a platform operation.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FeatureModeler.m/src/Document.h"
#include "FeatureModeler.m/src/Feature.h"
#include "FeatureModeler.m/src/StartupCatalog.h"
#include "ModelFileBuild.h"
#include "QOREmbeddedModelFiles.h"
#include "ZYMError.h"

namespace qor::embedded::detail {

struct ModelFileAccess::FeatureBuilder::State {
  ZYMVar<Document> document = ZYMCreate<Document>();
  std::vector<Feature*> features;  // the document holds them
  // The positions of each feature's link attributes in the file's order: features[i]'s are
  // linkPositions[linkStarts[i]] up to linkStarts[i + 1].
  std::vector<std::uint32_t> linkPositions;
  std::vector<std::uint32_t> linkStarts{0};
  std::map<std::string, ZYMILinkableObject_var> externals;
  bool finished = false;
};

namespace {

bool IsReference(const Attribute& attribute) { return PlannedKindOf(attribute.Schema()) == PlannedKind::kAttrRef; }

template <class T>
void Put(Attribute& attribute, const std::vector<T>& values, bool list) {
  if (!list) {
    if (!values.empty()) attribute.Value<T>() = values.front();
  } else if constexpr (std::is_same_v<T, Feature*> || std::is_same_v<T, AttributeReference>) {
    LinkList<T> links;  // the link kinds keep their lists in a LinkList
    links.reserve(values.size());
    for (const T& value : values) links.push_back(value);
    attribute.Value<LinkList<T>>() = std::move(links);
  } else {
    attribute.Value<std::vector<T>>() = values;
  }
}

// The feature each value of a link attribute names (null for none), in order.
template <class Each>
void EachTarget(Attribute& attribute, Each&& each) {
  if (IsReference(attribute)) {
    if (!attribute.IsList()) return each(attribute.Value<AttributeReference>().feature);
    for (AttributeReference& reference : attribute.Value<LinkList<AttributeReference>>()) each(reference.feature);
  } else {
    if (!attribute.IsList()) return each(attribute.Value<Feature*>());
    for (Feature*& target : attribute.Value<LinkList<Feature*>>()) each(target);
  }
}

}  // namespace

ModelFileAccess::FeatureBuilder::FeatureBuilder() : state_(std::make_unique<State>()) {}

ModelFileAccess::FeatureBuilder::~FeatureBuilder() {
  if (state_->finished) return;
  // The links were never entered in their targets' indices: they are emptied before the features
  // go, so that no feature's teardown meets a link its target does not know of.
  for (std::size_t i = 0; i < state_->features.size(); ++i) {
    Feature& feature = *state_->features[i];
    for (std::uint32_t k = state_->linkStarts[i]; k < state_->linkStarts[i + 1]; ++k) {
      Attribute& attribute = feature.attributes_[state_->linkPositions[k]];
      if (IsReference(attribute)) {
        if (attribute.IsList()) {
          attribute.Value<LinkList<AttributeReference>>() = {};
        } else {
          attribute.Value<AttributeReference>() = {};
        }
      } else if (attribute.IsList()) {
        attribute.Value<LinkList<Feature*>>() = {};
      } else {
        attribute.Value<Feature*>() = nullptr;
      }
    }
  }
}

int ModelFileAccess::FeatureBuilder::Count() const { return static_cast<int>(state_->features.size()); }

Feature* ModelFileAccess::FeatureBuilder::At(int index) const {
  return index >= 0 && index < Count() ? state_->features[static_cast<std::size_t>(index)] : nullptr;
}

void ModelFileAccess::FeatureBuilder::Make(const PlannedFeature& planned, const Startup& startup) {
  // The role is set at the end, when the part is known.
  ZYMVar<Feature> feature = ZYMCreate<Feature>(startup, FeatureName(planned.name), Feature::Role::kFeature);
  feature->SetAliasText(planned.alias);
  if (planned.hasUuid) feature->uuid_ = planned.uuid;
  feature->upToDate_ = planned.upToDate;
  for (const AttributeSchema& attribute : planned.added) feature->AddAttribute(attribute);
  // Room first (doubling), so that a feature the document holds is always in the list.
  std::vector<Feature*>& features = state_->features;
  if (features.size() == features.capacity()) features.reserve(2 * features.size() + 16);
  state_->document->AddMember(feature.get());
  state_->features.push_back(feature.get());
  state_->linkStarts.push_back(static_cast<std::uint32_t>(state_->linkPositions.size()));
}

void ModelFileAccess::FeatureBuilder::Store(int index, const PlannedFeature& planned, std::vector<int>& positions) {
  Feature& feature = *At(index);
  positions.clear();
  // Features are stored in their order: this one's link positions follow those of the one before.
  std::vector<std::uint32_t>& starts = state_->linkStarts;
  starts[static_cast<std::size_t>(index)] = static_cast<std::uint32_t>(state_->linkPositions.size());
  for (const PlannedValue& value : planned.values) {
    int position = feature.startup_->index.Find(value.attribute);
    if (position < 0) position = feature.attributes_.FindAdded(value.attribute);
    positions.push_back(position);
    Attribute& attribute = feature.attributes_[static_cast<std::size_t>(position)];
    if (RowOf(value.kind).links) {
      state_->linkPositions.push_back(static_cast<std::uint32_t>(position));
    }
    Store(attribute, value);
  }
  starts[static_cast<std::size_t>(index) + 1] = static_cast<std::uint32_t>(state_->linkPositions.size());
}

void ModelFileAccess::FeatureBuilder::Add(const PlannedFeature& planned, const Startup& startup,
                                          std::vector<int>& positions) {
  Make(planned, startup);
  Store(Count() - 1, planned, positions);
}

// One value into the attribute's storage; the plan's kinds match the attribute's. A link to a
// feature not made yet stays empty here.
void ModelFileAccess::FeatureBuilder::Store(Attribute& attribute, const PlannedValue& value) {
  const bool list = attribute.IsList();
  switch (value.kind) {
    case PlannedKind::kBoolean:
    case PlannedKind::kInteger:
      Put(attribute, value.integers, list);
      break;
    case PlannedKind::kReal:
      Put(attribute, value.reals, list);
      break;
    case PlannedKind::kString: {
      std::vector<ZYMUnicodeString> strings(value.strings.begin(), value.strings.end());
      Put(attribute, strings, list);
      break;
    }
    case PlannedKind::kOctets:
      attribute.Value<std::vector<std::uint8_t>>() = value.octets;
      break;
    case PlannedKind::kExternal: {
      std::vector<ZYMILinkableObject_var> objects;
      for (const std::string& identifier : value.strings) objects.push_back(External(identifier));
      Put(attribute, objects, list);
      break;
    }
    case PlannedKind::kFeature:
    case PlannedKind::kComponent: {
      std::vector<Feature*> targets;
      targets.reserve(value.targets.size());
      for (int target : value.targets) targets.push_back(At(target));
      Put(attribute, targets, list);
      break;
    }
    case PlannedKind::kAttrRef: {
      std::vector<AttributeReference> references;
      for (std::size_t k = 0; k < value.targets.size(); ++k)
        references.push_back({At(value.targets[k]), value.strings[k]});
      Put(attribute, references, list);
      break;
    }
  }
  attribute.SetAssigned(true);
}

// One object per identifier: attributes that named the same identifier share it again.
ZYMILinkableObject_var ModelFileAccess::FeatureBuilder::External(const std::string& identifier) {
  auto found = state_->externals.find(identifier);
  if (found == state_->externals.end()) {
    found = state_->externals.emplace(identifier, CreateExternalObject(identifier)).first;
  }
  return found->second;
}

std::string_view ModelFileAccess::FeatureBuilder::AliasOf(int index) const { return At(index)->AliasText(); }

const std::string& ModelFileAccess::FeatureBuilder::TypeOf(int index) const { return At(index)->StartupOf().spec.type; }

const ZYMUuid& ModelFileAccess::FeatureBuilder::UuidOf(int index) const { return At(index)->uuid_; }

bool ModelFileAccess::FeatureBuilder::HasAttribute(int index, std::string_view name) const {
  return At(index)->Find(name) != nullptr;
}

const std::string& ModelFileAccess::FeatureBuilder::AttributeName(int index, int position) const {
  return At(index)->attributes_[static_cast<std::size_t>(position)].Name();
}

const std::string& ModelFileAccess::FeatureBuilder::ReferredName(int index, int position, int element) const {
  Attribute& attribute = At(index)->attributes_[static_cast<std::size_t>(position)];
  if (!attribute.IsList()) return attribute.Value<AttributeReference>().name;
  return attribute.Value<LinkList<AttributeReference>>()[static_cast<std::size_t>(element)].name;
}

void ModelFileAccess::FeatureBuilder::SetTarget(int index, int position, int element, int target) {
  Attribute& attribute = At(index)->attributes_[static_cast<std::size_t>(position)];
  Feature* feature = At(target);
  const auto slot = static_cast<std::size_t>(element < 0 ? 0 : element);
  if (IsReference(attribute)) {
    (attribute.IsList() ? attribute.Value<LinkList<AttributeReference>>()[slot] : attribute.Value<AttributeReference>())
        .feature = feature;
  } else if (attribute.IsList()) {
    attribute.Value<LinkList<Feature*>>()[slot] = feature;
  } else {
    attribute.Value<Feature*>() = feature;
  }
}

PublicDocument ModelFileAccess::FeatureBuilder::Finish(int part, const std::map<std::string, int>& nextNames,
                                                       const std::vector<std::pair<int, int>>& pointing) {
  Document& document = *state_->document;
  if (Feature* made = At(part)) {
    made->role_ = Feature::Role::kPart;
    document.SetPart(made);
  }
  for (const auto& [type, counter] : nextNames) document.nameCounters_[type] = counter;
  // The file's ownership was checked whole (one father, no cycle), so each link is made without
  // the modeler's walk up the ancestors, which would cost the depth per link.
  std::size_t next = 0;
  for (std::size_t i = 0; i < state_->features.size(); ++i) {
    Feature& feature = *state_->features[i];
    for (std::uint32_t k = state_->linkStarts[i]; k < state_->linkStarts[i + 1]; ++k) {
      Attribute& attribute = feature.attributes_[state_->linkPositions[k]];
      EachTarget(attribute, [&](Feature* target) { feature.Link(&attribute, target); });
    }
    for (; next < pointing.size() && pointing[next].first == static_cast<int>(i); ++next) {
      feature.AddPointingRecord(At(pointing[next].second));
    }
  }
  state_->finished = true;
  PublicDocument made{ZYMIContainer_var(static_cast<ZYMIContainer*>(state_->document.get())), {}};
  if (part >= 0) made.part = ZYMISpecObject_var(static_cast<ZYMISpecObject*>(At(part)));
  return made;
}

PublicDocument ModelFileAccess::Build(const DocumentPlan& plan) {
  for (std::size_t i = 0; i < plan.startups.size(); ++i) {
    if (!plan.startups[i].define) continue;
    // The plan was checked against the catalog; a refusal left here (a type named like one of
    // the platform's own classes) still names its place.
    try {
      DefineStartup(plan.startups[i].schema);
    } catch (const ZYMError::ThrowSmartPtr& error) {
      error->MarkFlushed();
      throw ModelFileError("", "/startups/" + std::to_string(i),
                           std::string("the catalog refuses this start-up: ") + error->GetMessage());
    }
  }
  FeatureBuilder builder;
  // The catalog keeps every start-up for the life of the process.
  for (const PlannedFeature& planned : plan.features)
    builder.Make(planned, *FindStartup(planned.type, planned.catalog));
  std::vector<int> positions;
  std::vector<std::pair<int, int>> pointing;
  for (std::size_t i = 0; i < plan.features.size(); ++i) {
    builder.Store(static_cast<int>(i), plan.features[i], positions);
    for (int by : plan.features[i].pointedBy) pointing.emplace_back(static_cast<int>(i), by);
  }
  return builder.Finish(plan.part, plan.nextNames, pointing);
}

}  // namespace qor::embedded::detail
