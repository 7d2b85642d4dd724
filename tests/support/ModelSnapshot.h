// What a user can read back from a model on the embedded platform: a ModelState in plain
// containers, and its rendering as sorted lines of text (a ModelSnapshot), so that two states
// compare with == and a difference prints as the lines that changed.
//
//   ModelSnapshot before = TakeSnapshot({model.part, model.other}, ServiceAttributeNames());
//   ... run a service ...
//   EXPECT_EQ(TakeSnapshot(...), before) << SnapshotDifference(before, TakeSnapshot(...));
//
// Each feature of each document (as its container lists it) has its attributes (their type,
// whether a single value is assigned, and the values in order: numbers, texts, bytes, features,
// external objects by identifier, attribute references as feature and name), its alias, father,
// up-to-date state, referrers and pointing records. Features are named by document and display
// name, so the states of two models built alike compare equal. Referrers are a set (the order in
// which links were made is not a promise), so they are sorted; a list's value is its elements.
//
// Reading the state makes platform operations: read it with no fault armed. It leaves every
// reference count as it found it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AttributeKey.h"
#include "QOREmbeddedModel.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"

namespace qor::test {

// One attribute: its element type (or its type, for a single value) and its values as text.
struct AttributeState {
  TCKind type = tk_null;
  bool list = false;
  bool assigned = false;            // for a single value
  std::vector<std::string> values;  // one for a single value
  friend bool operator==(const AttributeState&, const AttributeState&) = default;
};

struct FeatureState {
  std::string father = "-";
  std::optional<std::string> alias;
  bool upToDate = false;
  std::vector<std::string> pointedBy;
  std::set<std::string> referrers;
  std::map<std::string, AttributeState> attributes;
  bool shapeModeler = false;  // offers the shape modeler's attribute interface (fixed by its type)
  friend bool operator==(const FeatureState&, const FeatureState&) = default;
};

// The features of the documents, by label ("<part name>/<display name>").
struct ModelState {
  std::map<std::string, FeatureState> features;
  friend bool operator==(const ModelState&, const ModelState&) = default;
};

struct ModelSnapshot {
  std::vector<std::string> lines;  // sorted
  friend bool operator==(const ModelSnapshot& a, const ModelSnapshot& b) { return a.lines == b.lines; }
};

// Labels of the objects a state names: features of the documents by document and display name,
// external objects by identifier, "-" for none.
class ObjectLabels {
 public:
  void Add(const ZYMBaseUnknown* object, std::string label) { labels_[Identity(object)] = std::move(label); }
  std::string Of(ZYMBaseUnknown* object) const {
    if (!object) return "-";
    if (auto found = labels_.find(Identity(object)); found != labels_.end()) return found->second;
    if (ZYMILinkableObject_var linkable(object); linkable) return "ext:" + linkable->GetIdentifier().Str();
    // A feature outside the documents looked at: a link that should not be there.
    if (ZYMISpecObject_var feature(object); feature) return "outside:" + feature->GetDisplayName().Str();
    return "object";
  }
  // True when the label names a feature of the documents.
  static bool IsFeature(const std::string& label) {
    return label != "-" && label.rfind("ext:", 0) != 0 && label.rfind("outside:", 0) != 0 && label != "object";
  }

 private:
  static const void* Identity(const ZYMBaseUnknown* object) { return object->GetImpl(0); }
  std::map<const void*, std::string> labels_;
};

namespace snapshot_detail {

// Between the feature and the attribute name of an attribute reference's value.
inline constexpr const char* kReferenceSeparator = " -> ";

inline std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The document's features, in the container's order.
inline std::vector<ZYMISpecObject_var> Members(const qor::embedded::Document& document) {
  std::vector<ZYMISpecObject_var> features;
  if (!document.container) return features;
  _SEQUENCE_ZYMBaseUnknown_ptr members;
  (void)document.container->ListMembers("ZYMISpecObject", members);
  for (unsigned int i = 0; i < members._length(); ++i) {
    const ZYMBaseUnknown_var member = ZYMBaseUnknown_var::Adopt(members[i]);
    features.emplace_back(member);
  }
  return features;
}

// One attribute, read through its key.
inline AttributeState ReadAttribute(ZYMISpecAttrAccess* access, ZYMISpecAttrKey* key, const ObjectLabels& labels) {
  const char* name = key->GetName();
  AttributeState state;
  state.list = key->GetType() == tk_list;
  state.type = state.list ? key->GetListType() : key->GetType();
  state.assigned = !state.list && access->IsValueAssigned(key);
  std::vector<std::string>& values = state.values;
  auto external = [&](int position) {
    ZYMBaseUnknown* out = nullptr;
    const HRESULT read = access->GetExternalObject(key, 0, &out, position);
    const ZYMBaseUnknown_var object = ZYMBaseUnknown_var::Adopt(out);
    values.push_back(ZYMSucceeded(read) ? labels.Of(object) : "unreadable");
  };
  auto reference = [&](int position) {
    ZYMISpecObject_var feature;
    const char* attribute = access->GetAttributeReference(name, feature, position);
    values.push_back(labels.Of(feature) + kReferenceSeparator + (attribute ? attribute : "-"));
  };
  const int size = state.list ? access->GetListSize(key) : 0;
  switch (state.type) {
    case tk_long:
    case tk_boolean:
      if (!state.list) {
        values.push_back(std::to_string(access->GetInteger(name, 0)));
      } else if (const std::unique_ptr<ZYMRawCollint> list(access->GetListInteger(name)); list) {
        for (int value : *list) values.push_back(std::to_string(value));
      }
      break;
    case tk_double:
      if (!state.list) {
        values.push_back(Number(access->GetReal(name, 0)));
      } else if (const std::unique_ptr<ZYMRawColldouble> list(access->GetListReal(name)); list) {
        for (double value : *list) values.push_back(Number(value));
      }
      break;
    case tk_string:
      if (!state.list) {
        values.push_back("\"" + access->GetString(name, 0).Str() + "\"");
      } else if (const std::unique_ptr<ZYMListValZYMUnicodeString> list(access->GetListString(name)); list) {
        for (const ZYMUnicodeString& value : *list) values.push_back("\"" + value.Str() + "\"");
      }
      break;
    case tk_octet: {
      std::string bytes;
      if (const std::unique_ptr<_SEQUENCE_octet> octets(access->GetListOctet(key)); octets) {
        for (unsigned int i = 0; i < octets->_length(); ++i) bytes += (i ? " " : "") + std::to_string((*octets)[i]);
      }
      values.push_back(bytes);
      break;
    }
    case tk_specobject:
    case tk_component:
      if (!state.list) {
        const ZYMISpecObject_var feature = ZYMISpecObject_var::Adopt(access->GetSpecObject(name, 0));
        values.push_back(labels.Of(feature));
      } else if (const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(access->GetListSpecObject(key, 0)); list) {
        for (const ZYMBaseUnknown_var& value : *list) values.push_back(labels.Of(value));
      }
      break;
    case tk_external:
      if (!state.list) external(0);
      for (int position = 1; position <= size; ++position) external(position);
      break;
    case tk_attrref:
      if (!state.list) reference(0);
      for (int position = 1; position <= size; ++position) reference(position);
      break;
    default:
      values.push_back("type " + std::to_string(state.type));
  }
  return state;
}

}  // namespace snapshot_detail

// One feature as a user reads it back: father, alias, up-to-date state, pointing records,
// referrers, and each attribute of `attributes` that it has.
inline FeatureState ReadFeatureState(ZYMISpecObject* feature, const std::vector<std::string>& attributes,
                                     const ObjectLabels& labels) {
  using namespace snapshot_detail;
  FeatureState state;
  const ZYMISpecObject_var father = ZYMISpecObject_var::Adopt(feature->GetFather());
  state.father = labels.Of(father);
  if (ZYMIAlias_var alias(feature); alias) state.alias = alias->GetAlias().Str();
  state.upToDate = feature->IsUpToDate({});
  state.shapeModeler = !!ZYMIGSMAttributes_var(feature);
  ZYMListPtrZYMSpecPointing records;
  (void)feature->GetPointing(records);
  for (int i = 1; i <= records.Size(); ++i) state.pointedBy.push_back(labels.Of(records[i]->GetPointingObject()));
  ZYMISpecAttrAccess_var access(feature);
  if (!access) return state;
  if (const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(access->ListReferrers(IID_ZYMISpecObject, 0, 1)); list) {
    for (const ZYMBaseUnknown_var& referrer : *list) state.referrers.insert(labels.Of(referrer));
  }
  for (const std::string& name : attributes) {
    const ZYMISpecAttrKey_var key = KeyOf(access, name.c_str());
    if (key) state.attributes[name] = ReadAttribute(access, key, labels);
  }
  return state;
}

// Reads the documents' features, each attribute of `attributes` that a feature has; `labels`, when
// given, receives the label of every feature read, and `handles` each feature by its label (held
// by its document, not by the map), to read some of them again with ReadFeatureState.
inline ModelState ReadModelState(const std::vector<qor::embedded::Document>& documents,
                                 const std::vector<std::string>& attributes, ObjectLabels* labelsOut = nullptr,
                                 std::map<std::string, ZYMISpecObject*>* handles = nullptr) {
  using namespace snapshot_detail;
  std::vector<std::pair<std::string, ZYMISpecObject_var>> features;
  ObjectLabels labels;
  for (const qor::embedded::Document& document : documents) {
    const std::string prefix = document.part ? document.part->GetDisplayName().Str() + "/" : "?/";
    std::map<std::string, int> seen;  // a repeated name gets a number, so no feature hides another
    for (ZYMISpecObject_var& feature : Members(document)) {
      std::string label = prefix + feature->GetDisplayName().Str();
      if (const int repeats = seen[label]++; repeats > 0) label += "#" + std::to_string(repeats + 1);
      labels.Add(feature, label);
      features.emplace_back(std::move(label), std::move(feature));
    }
  }
  ModelState model;
  if (handles) handles->clear();
  for (const auto& [label, feature] : features) {
    model.features[label] = ReadFeatureState(feature, attributes, labels);
    if (handles) (*handles)[label] = feature;
  }
  if (labelsOut) *labelsOut = std::move(labels);
  return model;
}

// Fathers and referrers as the links of the state make them: a feature's referrers are the
// features whose feature, component or attribute-reference attributes hold it; its father, the
// one whose component attribute holds it. A state read from a sound model is unchanged by this.
inline void DeriveFathersAndReferrers(ModelState& model) {
  for (auto& [label, feature] : model.features) {
    feature.father = "-";
    feature.referrers.clear();
  }
  for (const auto& [label, feature] : model.features) {
    for (const auto& [name, attribute] : feature.attributes) {
      if (attribute.type != tk_specobject && attribute.type != tk_component && attribute.type != tk_attrref) continue;
      for (const std::string& value : attribute.values) {
        const std::string feature =
            attribute.type == tk_attrref ? value.substr(0, value.rfind(snapshot_detail::kReferenceSeparator)) : value;
        auto target = model.features.find(feature);
        if (target == model.features.end()) continue;
        target->second.referrers.insert(label);
        if (attribute.type == tk_component) target->second.father = label;
      }
    }
  }
}

// What the fathers and referrers read from the modeler say that its links do not: empty when the
// reverse index and the ownership agree with the links.
inline std::string LinkBookkeepingDifference(const ModelState& read);

inline ModelSnapshot Render(const ModelState& model) {
  ModelSnapshot snapshot;
  auto join = [](const auto& values) {
    std::string text;
    for (const std::string& value : values) text += (text.empty() ? "" : ", ") + value;
    return text;
  };
  for (const auto& [label, feature] : model.features) {
    auto line = [&, &label = label](const std::string& what, const std::string& value) {
      snapshot.lines.push_back(label + " " + what + ": " + value);
    };
    line("father", feature.father);
    if (feature.alias) line("alias", "\"" + *feature.alias + "\"");
    line("up to date", feature.upToDate ? "yes" : "no");
    line("pointed at by", join(feature.pointedBy));
    line("referred to by", join(feature.referrers));
    for (const auto& [name, attribute] : feature.attributes) {
      line("." + name, attribute.list ? "[" + join(attribute.values) + "]"
                                      : std::string(attribute.assigned ? "set " : "unset ") + join(attribute.values));
    }
  }
  std::sort(snapshot.lines.begin(), snapshot.lines.end());
  return snapshot;
}

// The state of the documents' features, as lines.
inline ModelSnapshot TakeSnapshot(const std::vector<qor::embedded::Document>& documents,
                                  const std::vector<std::string>& attributes) {
  return Render(ReadModelState(documents, attributes));
}

// The lines that differ: "- " a line only in `from`, "+ " a line only in `to`.
inline std::string SnapshotDifference(const ModelSnapshot& from, const ModelSnapshot& to) {
  std::vector<std::string> gone, added;
  std::set_difference(from.lines.begin(), from.lines.end(), to.lines.begin(), to.lines.end(), std::back_inserter(gone));
  std::set_difference(to.lines.begin(), to.lines.end(), from.lines.begin(), from.lines.end(),
                      std::back_inserter(added));
  std::string text;
  for (const std::string& line : gone) text += "  - " + line + "\n";
  for (const std::string& line : added) text += "  + " + line + "\n";
  return text.empty() ? "  (no difference)\n" : text;
}

inline std::string LinkBookkeepingDifference(const ModelState& read) {
  ModelState derived = read;
  DeriveFathersAndReferrers(derived);
  if (derived == read) return {};
  return "the modeler's fathers and referrers (-) against those its links make (+):\n" +
         SnapshotDifference(Render(read), Render(derived));
}

}  // namespace qor::test
