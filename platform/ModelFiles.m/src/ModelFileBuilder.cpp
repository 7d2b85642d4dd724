// Makes a document from a checked plan, with the modeler's own steps: features are made and join
// the document in the plan's order, then every value is stored and every link made with its
// reverse-index entry and father. Nothing here counts as a platform operation.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FeatureModeler.m/src/Document.h"
#include "FeatureModeler.m/src/Feature.h"
#include "ModelFileFormat.h"
#include "QOREmbeddedModelFiles.h"
#include "ZYMError.h"

namespace qor::embedded::detail {

class ModelFileAccess::Builder {
 public:
  explicit Builder(const DocumentPlan& plan) : plan_(plan) {}

  PublicDocument Make() {
    for (std::size_t i = 0; i < plan_.startups.size(); ++i) {
      if (!plan_.startups[i].define) continue;
      // The plan was checked against the catalog; a refusal left here (a type named like one of
      // the platform's own classes) still names its place.
      try {
        DefineStartup(plan_.startups[i].schema);
      } catch (const ZYMError::ThrowSmartPtr& error) {
        error->MarkFlushed();
        throw ModelFileError("", "/startups/" + std::to_string(i),
                             std::string("the catalog refuses this start-up: ") + error->GetMessage());
      }
    }
    ZYMVar<Document> document = ZYMCreate<Document>();
    features_.reserve(plan_.features.size());
    for (std::size_t i = 0; i < plan_.features.size(); ++i) {
      const PlannedFeature& planned = plan_.features[i];
      std::shared_ptr<const Startup> startup = FindStartup(planned.type, planned.catalog);
      const Feature::Role role = static_cast<int>(i) == plan_.part ? Feature::Role::kPart : Feature::Role::kFeature;
      ZYMVar<Feature> feature = ZYMCreate<Feature>(*startup, FeatureName(planned.name), role);
      feature->SetAliasText(planned.alias);
      if (planned.hasUuid) feature->uuid_ = planned.uuid;
      feature->upToDate_ = planned.upToDate;
      for (const AttributeSchema& attribute : planned.added) feature->AddAttribute(attribute);
      document->AddMember(feature.get());
      features_.push_back(feature.get());
    }
    if (plan_.part >= 0) document->SetPart(features_[static_cast<std::size_t>(plan_.part)]);
    for (const auto& [type, counter] : plan_.nextNames) document->nameCounters_[type] = counter;
    for (std::size_t i = 0; i < plan_.features.size(); ++i) {
      Feature* feature = features_[i];
      for (const PlannedValue& value : plan_.features[i].values) Store(*feature, value);
      for (int pointing : plan_.features[i].pointedBy) feature->AddPointingRecord(At(pointing));
    }
    PublicDocument made{ZYMIContainer_var(static_cast<ZYMIContainer*>(document.get())), {}};
    if (plan_.part >= 0) made.part = ZYMISpecObject_var(static_cast<ZYMISpecObject*>(At(plan_.part)));
    return made;
  }

 private:
  Feature* At(int index) const { return index < 0 ? nullptr : features_[static_cast<std::size_t>(index)]; }

  // One value into the attribute's storage; the plan's kinds match the attribute's.
  void Store(Feature& feature, const PlannedValue& value) {
    Attribute& attribute = *feature.Find(std::string_view(value.attribute));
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
        // The plan's ownership is checked whole (one father, no cycle), so each link is made
        // without the modeler's walk up the ancestors, which would cost the depth per link.
        std::vector<Feature*> targets;
        targets.reserve(value.targets.size());
        for (int target : value.targets) {
          targets.push_back(At(target));
          feature.Link(&attribute, targets.back());
        }
        Put(attribute, targets, list);
        break;
      }
      case PlannedKind::kAttrRef: {
        std::vector<AttributeReference> references;
        for (std::size_t k = 0; k < value.targets.size(); ++k) {
          references.push_back({At(value.targets[k]), value.strings[k]});
          feature.Link(&attribute, At(value.targets[k]));
        }
        Put(attribute, references, list);
        break;
      }
    }
    attribute.SetAssigned(true);
  }

  template <class T>
  static void Put(Attribute& attribute, const std::vector<T>& values, bool list) {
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

  // One object per identifier: attributes that named the same identifier share it again.
  ZYMILinkableObject_var External(const std::string& identifier) {
    auto found = externals_.find(identifier);
    if (found == externals_.end()) found = externals_.emplace(identifier, CreateExternalObject(identifier)).first;
    return found->second;
  }

  const DocumentPlan& plan_;
  std::vector<Feature*> features_;  // the document holds them
  std::map<std::string, ZYMILinkableObject_var> externals_;
};

PublicDocument ModelFileAccess::Build(const DocumentPlan& plan) { return Builder(plan).Make(); }

}  // namespace qor::embedded::detail
