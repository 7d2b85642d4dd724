// What a user can read back from a model on the embedded platform, as sorted lines of text, so
// that two states compare with == and a difference prints as the lines that changed.
//
//   ModelSnapshot before = TakeSnapshot({model.part, model.other}, ServiceAttributeNames());
//   ... run a service ...
//   EXPECT_EQ(TakeSnapshot(...), before) << SnapshotDifference(before, TakeSnapshot(...));
//
// Each feature of each document (as its container lists it) gives one line per attribute it has
// (its type, whether it holds a value, and its values in order: numbers, texts, bytes, features,
// external objects by identifier, attribute references as feature and name), and one line each
// for its alias, father, up-to-date state, referrers and pointing records. Features are named by
// document and display name, so the snapshots of two models built alike compare equal. Referrers
// are a set (the order in which links were made is not a promise), so they are sorted.
//
// Taking a snapshot makes platform operations: take it with no fault armed. It leaves every
// reference count as it found it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QOREmbeddedModel.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"

namespace qor::test {

struct ModelSnapshot {
  std::vector<std::string> lines;  // sorted
  friend bool operator==(const ModelSnapshot& a, const ModelSnapshot& b) { return a.lines == b.lines; }
};

namespace snapshot_detail {

// Labels of the objects a snapshot names: features by document and display name.
class Labels {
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

 private:
  static const void* Identity(const ZYMBaseUnknown* object) { return object->GetImpl(0); }
  std::map<const void*, std::string> labels_;
};

inline std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The document's features, in the container's order, each with its label.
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

// The values of one attribute, as text.
inline std::string Values(ZYMISpecAttrAccess* access, ZYMISpecAttrKey* key, const Labels& labels) {
  const char* name = key->GetName();
  const bool list = key->GetType() == tk_list;
  const TCKind type = list ? key->GetListType() : key->GetType();
  std::string text;
  auto add = [&text](const std::string& value) { text += (text.empty() ? "" : ", ") + value; };
  auto external = [&](int position) {
    ZYMBaseUnknown* out = nullptr;
    const HRESULT read = access->GetExternalObject(key, 0, &out, position);
    const ZYMBaseUnknown_var object = ZYMBaseUnknown_var::Adopt(out);
    add(ZYMSucceeded(read) ? labels.Of(object) : "unreadable");
  };
  auto reference = [&](int position) {
    ZYMISpecObject_var feature;
    const char* attribute = access->GetAttributeReference(name, feature, position);
    add(labels.Of(feature) + "." + (attribute ? attribute : "-"));
  };
  switch (type) {
    case tk_long:
    case tk_boolean:
      if (!list) return std::to_string(access->GetInteger(name, 0));
      if (const std::unique_ptr<ZYMRawCollint> values(access->GetListInteger(name)); values) {
        for (int value : *values) add(std::to_string(value));
      }
      break;
    case tk_double:
      if (!list) return Number(access->GetReal(name, 0));
      if (const std::unique_ptr<ZYMRawColldouble> values(access->GetListReal(name)); values) {
        for (double value : *values) add(Number(value));
      }
      break;
    case tk_string:
      if (!list) return "\"" + access->GetString(name, 0).Str() + "\"";
      if (const std::unique_ptr<ZYMListValZYMUnicodeString> values(access->GetListString(name)); values) {
        for (const ZYMUnicodeString& value : *values) add("\"" + value.Str() + "\"");
      }
      break;
    case tk_octet:
      if (const std::unique_ptr<_SEQUENCE_octet> bytes(access->GetListOctet(key)); bytes) {
        for (unsigned int i = 0; i < bytes->_length(); ++i) add(std::to_string((*bytes)[i]));
      }
      break;
    case tk_specobject:
    case tk_component:
      if (!list) {
        const ZYMISpecObject_var feature = ZYMISpecObject_var::Adopt(access->GetSpecObject(name, 0));
        return labels.Of(feature);
      }
      if (const std::unique_ptr<ZYMListValZYMBaseUnknown_var> values(access->GetListSpecObject(key, 0)); values) {
        for (const ZYMBaseUnknown_var& value : *values) add(labels.Of(value));
      }
      break;
    case tk_external:
      if (!list) return external(0), text;
      for (int position = 1, size = access->GetListSize(key); position <= size; ++position) external(position);
      break;
    case tk_attrref:
      if (!list) return reference(0), text;
      for (int position = 1, size = access->GetListSize(key); position <= size; ++position) reference(position);
      break;
    default:
      return "type " + std::to_string(type);
  }
  return "[" + text + "]";
}

}  // namespace snapshot_detail

// The state of the documents' features, reading each attribute of `attributes` that a feature has.
inline ModelSnapshot TakeSnapshot(const std::vector<qor::embedded::Document>& documents,
                                  const std::vector<std::string>& attributes) {
  using namespace snapshot_detail;
  std::vector<std::pair<std::string, ZYMISpecObject_var>> features;
  Labels labels;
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
  ModelSnapshot snapshot;
  for (const auto& [label, feature] : features) {
    auto line = [&, &label = label](const std::string& what, const std::string& value) {
      snapshot.lines.push_back(label + " " + what + ": " + value);
    };
    const ZYMISpecObject_var father = ZYMISpecObject_var::Adopt(feature->GetFather());
    line("father", labels.Of(father));
    if (ZYMIAlias_var alias(feature); alias) line("alias", "\"" + alias->GetAlias().Str() + "\"");
    line("up to date", feature->IsUpToDate({}) ? "yes" : "no");
    ZYMListPtrZYMSpecPointing records;
    (void)feature->GetPointing(records);
    std::string pointing;
    for (int i = 1; i <= records.Size(); ++i) pointing += labels.Of(records[i]->GetPointingObject()) + " ";
    line("pointed at by", pointing);
    ZYMISpecAttrAccess_var access(feature);
    if (!access) continue;
    std::vector<std::string> referrers;
    if (const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(access->ListReferrers(IID_ZYMISpecObject, 0, 1));
        list) {
      for (const ZYMBaseUnknown_var& referrer : *list) referrers.push_back(labels.Of(referrer));
    }
    std::sort(referrers.begin(), referrers.end());
    std::string referredBy;
    for (const std::string& referrer : referrers) referredBy += referrer + " ";
    line("referred to by", referredBy);
    for (const std::string& name : attributes) {
      const ZYMISpecAttrKey_var key = ZYMISpecAttrKey_var::Adopt(access->GetAttrKey(name.c_str()));
      if (!key) continue;
      line("." + name, std::string(access->IsValueAssigned(key) ? "set " : "unset ") + Values(access, key, labels));
    }
  }
  std::sort(snapshot.lines.begin(), snapshot.lines.end());
  return snapshot;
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

}  // namespace qor::test
