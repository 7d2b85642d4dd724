// What the service fuzzer reads back after a step, and its verdict on it. A step is judged on
// what it may change, read through the platform's interfaces: for a step the oracle models, the
// one aspect of the subject it names (an attribute, the alias, the up-to-date state) and, for a
// link, the fathers and referrers of the features the link names before and after the step; for
// a step it does not model, the features the step was given, whole, and those their links reach.
// Everything else keeps its state from before the step; the whole model, read at the end of each
// input, shows a change anywhere else.
//
// The fathers and referrers of what was read are then held to the links incrementally: the state
// before the step was sound, so only the features whose links the step changed can have added or
// taken away a referrer or a father.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AttributeKey.h"
#include "ModelSnapshot.h"
#include "ServiceModel.h"
#include "ServiceOracle.h"
#include "ServiceTable.h"

namespace qor::fuzz {

using qor::test::FeatureState;
using qor::test::ModelState;

// The features of the model by label, to read some of them again after a step.
using Handles = std::map<std::string, ZYMISpecObject*>;

inline bool IsLinkType(TCKind type) { return type == tk_specobject || type == tk_component || type == tk_attrref; }

// The feature an attribute's value names ("RelPart/Pad", or "RelPart/Pad -> Count" for an
// attribute reference).
inline std::string TargetOf(const qor::test::AttributeState& attribute, const std::string& value) {
  return attribute.type == tk_attrref ? value.substr(0, value.rfind(qor::test::snapshot_detail::kReferenceSeparator))
                                      : value;
}

// Adds to `reached` the features of `state` that the attribute's values name.
inline void AddTargets(const qor::test::AttributeState& attribute, const ModelState& state,
                       std::set<std::string>& reached) {
  if (!IsLinkType(attribute.type)) return;
  for (const std::string& value : attribute.values) {
    std::string target = TargetOf(attribute, value);
    if (state.features.count(target)) reached.insert(std::move(target));
  }
}

// Adds to `reached` the features of `state` that the links of `feature` reach, and its father.
inline void AddReached(const FeatureState& feature, const ModelState& state, std::set<std::string>& reached) {
  if (state.features.count(feature.father)) reached.insert(feature.father);
  for (const auto& [name, attribute] : feature.attributes) AddTargets(attribute, state, reached);
}

// True when a feature's links (and so the fathers and referrers they make) are the same.
inline bool SameLinks(const FeatureState& a, const FeatureState& b) {
  if (a.father != b.father) return false;
  for (const auto& [name, attribute] : a.attributes) {
    if (!IsLinkType(attribute.type)) continue;
    auto other = b.attributes.find(name);
    if (other == b.attributes.end() || !(other->second == attribute)) return false;
  }
  return a.attributes.size() == b.attributes.size();
}

// What a user reads of a feature but its father and referrers, which follow from the links and
// are checked apart (Bookkeeping).
inline bool SameOwnState(const FeatureState& a, const FeatureState& b) {
  return a.alias == b.alias && a.upToDate == b.upToDate && a.pointedBy == b.pointedBy &&
         a.shapeModeler == b.shapeModeler && a.attributes == b.attributes;
}

// The feature's father and referrers read again into `state`.
inline void ReadFatherAndReferrers(ZYMISpecObject* feature, FeatureState& state,
                                   const qor::test::ObjectLabels& labels) {
  const ZYMISpecObject_var father = ZYMISpecObject_var::Adopt(feature->GetFather());
  state.father = labels.Of(father);
  state.referrers.clear();
  ZYMISpecAttrAccess_var access(feature);
  if (!access) return;
  if (const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(access->ListReferrers(IID_ZYMISpecObject, 0, 1)); list) {
    for (const ZYMBaseUnknown_var& referrer : *list) state.referrers.insert(labels.Of(referrer));
  }
}

// The feature's attribute `name` read again into `state` (taken out when the feature has none).
inline void ReadOneAttribute(ZYMISpecObject* feature, FeatureState& state, const std::string& name,
                             const qor::test::ObjectLabels& labels) {
  ZYMISpecAttrAccess_var access(feature);
  const ZYMISpecAttrKey_var key = access ? qor::test::KeyOf(access, name.c_str()) : ZYMISpecAttrKey_var();
  if (key) {
    state.attributes[name] = qor::test::snapshot_detail::ReadAttribute(access, key, labels);
  } else {
    state.attributes.erase(name);
  }
}

// After a modeled step: the aspect of the subject the prediction names, and for a link attribute
// the fathers and referrers of the features it names before and after the step.
inline ModelState ReadModeledAspect(const Handles& handles, const std::string& subject,
                                    const qor::test::ObjectLabels& labels, const ModelState& before,
                                    const Prediction& prediction) {
  ModelState read;
  auto known = before.features.find(subject);
  if (known == before.features.end() || prediction.aspect == Aspect::kNothing) return read;
  ZYMISpecObject* feature = handles.at(subject);
  FeatureState& state = read.features.emplace(subject, known->second).first->second;
  switch (prediction.aspect) {
    case Aspect::kAlias:
      if (ZYMIAlias_var alias(feature); alias) state.alias = alias->GetAlias().Str();
      return read;
    case Aspect::kUpToDate:
      state.upToDate = feature->IsUpToDate({});
      return read;
    default:
      break;
  }
  ReadOneAttribute(feature, state, prediction.attribute, labels);
  std::set<std::string> reached;
  if (auto then = known->second.attributes.find(prediction.attribute); then != known->second.attributes.end()) {
    AddTargets(then->second, before, reached);
  }
  if (auto now = state.attributes.find(prediction.attribute); now != state.attributes.end()) {
    AddTargets(now->second, before, reached);
  }
  for (const std::string& label : reached) {
    FeatureState& target =
        label == subject ? state : read.features.emplace(label, before.features.at(label)).first->second;
    ReadFatherAndReferrers(handles.at(label), target, labels);
  }
  return read;
}

// The one attribute of its subject that a step the oracle does not model can write, when it can
// reach no other: the attribute a modeled row named before it gave up predicting (a value of
// another type, a value outside the documents), or the attribute of the rows below, which write
// one named attribute and nothing else of their subject. Empty for the others (creation,
// deletion, updates, the shape modeler's features, a name outside the schema), which are read
// whole. What the attribute links is read apart: the fathers and referrers of the features it
// names before and after the step.
inline std::string AttributeReached(const std::string& service, const Inputs::Given& given,
                                    const Prediction& prediction, const ModelState& before,
                                    const std::string& subject) {
  static const std::map<std::string, std::string> kOneAttributeRows = {
      {"QORUtSpecAccess::SetListOctet", "Bytes"},         {"QORUtSpecAccess::InsertAtPositionInArr", "Inputs"},
      {"QORUtSpecAccess::ChangePositionInArr", "Inputs"}, {"QORUtSpecAccess::SetExternalObject", "Tools"},
      {"QORUtSpecAccess::SetAttributeArr", "Refs"},
  };
  std::string name = prediction.attribute;
  if (name.empty()) {
    auto row = kOneAttributeRows.find(service);
    if (row == kOneAttributeRows.end()) return {};
    name = given.TextFor(row->second).value_or(row->second);
  }
  auto feature = before.features.find(subject);
  if (feature == before.features.end() || feature->second.shapeModeler || !feature->second.attributes.count(name)) {
    return {};
  }
  // Component lists own what they hold: a write there may take features out of the model.
  if (feature->second.attributes.at(name).type == tk_component) return {};
  return name;
}

// The common case of ReadModeledAspect, StepVerdict and Bookkeeping in one pass, without copying
// any feature: the aspect of the subject that `prediction` names is read back and held to what the
// step must leave (the prediction on success of a modeled step, the state before on a failure,
// anything on success of a step the oracle does not model), and for a link attribute whose links
// changed, the fathers and referrers of the features it names before and after are held to
// those the links make. True when all holds: `state` then takes what was read. False when
// something does not hold, or the step is not of this shape: the caller judges it the full way,
// which reads again and words the finding (reading changes nothing).
inline bool AspectHolds(const Handles& handles, const std::string& subject, const qor::test::ObjectLabels& labels,
                        ModelState& state, const Prediction& prediction, bool succeeded) {
  auto known = state.features.find(subject);
  if (known == state.features.end() || prediction.aspect == Aspect::kNothing) return false;
  if (succeeded && prediction.expect == Expect::kMustFail) return false;
  FeatureState& then = known->second;
  // What success of a modeled step must leave: the prediction's state of the subject, or null.
  const FeatureState* made = nullptr;
  if (succeeded && prediction.expect == Expect::kModeled) {
    auto found = prediction.expected.features.find(subject);
    if (found == prediction.expected.features.end()) return false;
    made = &found->second;
  }
  const bool anything = succeeded && prediction.expect == Expect::kUnknown;
  ZYMISpecObject* feature = handles.at(subject);
  switch (prediction.aspect) {
    case Aspect::kAlias: {
      std::optional<std::string> alias = then.alias;
      if (ZYMIAlias_var aliased(feature); aliased) alias = aliased->GetAlias().Str();
      if (!anything && alias != (made ? made->alias : then.alias)) return false;
      then.alias = std::move(alias);
      return true;
    }
    case Aspect::kUpToDate: {
      const bool upToDate = feature->IsUpToDate({});
      if (!anything && upToDate != (made ? made->upToDate : then.upToDate)) return false;
      then.upToDate = upToDate;
      return true;
    }
    default:
      break;
  }
  const std::string& name = prediction.attribute;
  auto before = then.attributes.find(name);
  if (before == then.attributes.end()) return false;
  ZYMISpecAttrAccess_var access(feature);
  const ZYMISpecAttrKey_var key = access ? qor::test::KeyOf(access, name.c_str()) : ZYMISpecAttrKey_var();
  if (!key) return false;
  qor::test::AttributeState now = qor::test::snapshot_detail::ReadAttribute(access, key, labels);
  if (!anything) {
    const qor::test::AttributeState* expected = &before->second;
    if (made) {
      if (auto predicted = made->attributes.find(name); predicted != made->attributes.end()) {
        expected = &predicted->second;
      }
    }
    if (!(now == *expected)) return false;
  }
  const bool linkType = IsLinkType(now.type) || IsLinkType(before->second.type);
  if (linkType && now.type != before->second.type) return false;
  // A step that failed and left the links as they were must also have left the fathers and
  // referrers of what they name as they were.
  if (linkType && now == before->second && !succeeded) {
    std::set<std::string> reached;
    AddTargets(now, state, reached);
    for (const std::string& label : reached) {
      FeatureState ends;  // only its father and referrers are read
      ReadFatherAndReferrers(handles.at(label), ends, labels);
      const FeatureState& kept = state.features.at(label);
      if (ends.father != kept.father || ends.referrers != kept.referrers) return false;
    }
  }
  if (!linkType || now == before->second) {
    before->second = std::move(now);
    return true;
  }
  // The links of the subject changed: the features they name before and after must have the
  // referrers and fathers the new links make (as Bookkeeping derives them, the subject being the
  // one feature whose links changed).
  std::set<std::string> reached;
  AddTargets(before->second, state, reached);
  AddTargets(now, state, reached);
  std::vector<std::pair<std::string, FeatureState*>> read;
  for (const std::string& label : reached) read.emplace_back(label, &state.features.at(label));
  // The subject's links after the step: its attributes with the one read substituted.
  auto linksTo = [&](const std::string& label, bool& owns) {
    bool links = false;
    owns = false;
    for (const auto& [attributeName, attribute] : then.attributes) {
      const qor::test::AttributeState& current = attributeName == name ? now : attribute;
      if (!IsLinkType(current.type)) continue;
      for (const std::string& value : current.values) {
        if (TargetOf(current, value) != label) continue;
        links = true;
        if (current.type == tk_component) owns = true;
      }
    }
    return links;
  };
  // What was read is kept apart until all of it holds: a failing check leaves `state` as it was.
  std::vector<std::set<std::string>> referrersRead;
  std::vector<std::string> fathersRead;
  for (const auto& [label, target] : read) {
    const ZYMISpecObject_var father = ZYMISpecObject_var::Adopt(handles.at(label)->GetFather());
    std::string fatherNow = labels.Of(father);
    std::set<std::string> referrersNow;
    if (ZYMISpecAttrAccess_var targetAccess(handles.at(label)); targetAccess) {
      if (const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(
              targetAccess->ListReferrers(IID_ZYMISpecObject, 0, 1));
          list) {
        for (const ZYMBaseUnknown_var& referrer : *list) referrersNow.insert(labels.Of(referrer));
      }
    }
    std::set<std::string> referrers = target->referrers;
    std::string fatherMade = target->father;
    referrers.erase(subject);
    if (fatherMade == subject) fatherMade = "-";
    bool owns = false;
    if (linksTo(label, owns)) {
      referrers.insert(subject);
      if (owns) fatherMade = subject;
    }
    if (fatherNow != fatherMade || referrersNow != referrers) return false;
    fathersRead.push_back(std::move(fatherNow));
    referrersRead.push_back(std::move(referrersNow));
  }
  before->second = std::move(now);
  for (std::size_t i = 0; i < read.size(); ++i) {
    read[i].second->father = std::move(fathersRead[i]);
    read[i].second->referrers = std::move(referrersRead[i]);
  }
  return true;
}

// After a step the oracle does not model (and that made, deleted and renamed no feature): the
// features it was given, whole, and, for each of them whose links changed, the fathers and
// referrers of the features its links reached before the step and reach after it.
inline ModelState ReadGivenFeatures(const Handles& handles, const std::vector<std::string>& given,
                                    const qor::test::ObjectLabels& labels, const ModelState& before) {
  ModelState read;
  const std::vector<std::string>& names = qor::test::ServiceAttributeNames();
  for (const std::string& label : given) {
    if (before.features.count(label) && !read.features.count(label)) {
      read.features[label] = qor::test::ReadFeatureState(handles.at(label), names, labels);
    }
  }
  std::set<std::string> reached;
  for (const auto& [label, now] : read.features) {
    const FeatureState& then = before.features.at(label);
    if (SameLinks(then, now)) continue;
    AddReached(then, before, reached);
    AddReached(now, before, reached);
  }
  for (const std::string& label : reached) {
    if (read.features.count(label)) continue;
    FeatureState& target = read.features.emplace(label, before.features.at(label)).first->second;
    ReadFatherAndReferrers(handles.at(label), target, labels);
  }
  return read;
}

// The fathers and referrers read after the step (`read`) against those the links make, from the
// state before (which was sound) and the links of the features the step changed (`gone`: the
// features it took out of the documents, which link to nothing now): a feature's referrers are
// those of before, less the changed features, plus the changed features that link to it now; its
// father is the changed feature that owns it now, or none if it was owned by a changed feature
// that owns it no longer, or the one it had. A feature the step made had neither. Empty when they
// agree.
inline std::string Bookkeeping(const ModelState& before, const ModelState& read,
                               const std::vector<std::string>& gone = {}) {
  static const FeatureState kMade;
  auto then = [&](const std::string& label) -> const FeatureState& {
    auto found = before.features.find(label);
    return found == before.features.end() ? kMade : found->second;
  };
  std::vector<std::pair<const std::string*, const FeatureState*>> changed;
  for (const std::string& label : gone) changed.emplace_back(&label, &kMade);
  for (const auto& [label, feature] : read.features) {
    if (!SameLinks(then(label), feature)) changed.emplace_back(&label, &feature);
  }
  if (changed.empty()) return {};
  std::string broken;
  for (const auto& [label, feature] : read.features) {
    std::set<std::string> referrers = then(label).referrers;
    std::string father = then(label).father;
    for (const auto& [source, links] : changed) {
      referrers.erase(*source);
      if (father == *source) father = "-";
      for (const auto& [name, attribute] : links->attributes) {
        if (!IsLinkType(attribute.type)) continue;
        for (const std::string& value : attribute.values) {
          if (TargetOf(attribute, value) != label) continue;
          referrers.insert(*source);
          if (attribute.type == tk_component) father = *source;
        }
      }
    }
    if (feature.father != father) {
      broken += label + ": the father is " + feature.father + ", its links make " + father + "\n";
    }
    if (feature.referrers != referrers) broken += label + ": the referrers are not those the links make\n";
  }
  return broken;
}

// Labels as ReadModelState gives them, for the documents' features `members`.
inline qor::test::ObjectLabels LabelsOf(const Handles& members) {
  qor::test::ObjectLabels labels;
  for (const auto& [label, feature] : members) labels.Add(feature, label);
  return labels;
}

// After a step the oracle does not model that made or deleted features (`members` are the
// documents' features now): the features it made, those it was given and those that referred to
// or were pointed at by a feature it deleted, read whole; the fathers and referrers of the
// features their links reached before the step and reach after it, and of those the deleted ones
// reached. `gone` receives the labels of the deleted features. False when a feature kept in the
// documents changed its label (a rename, or a repeated name numbered anew): the whole model is
// then to be read, as every value that names it reads differently.
inline bool ReadMembershipChange(const Handles& members, const Handles& handles, std::vector<std::string> given,
                                 const qor::test::ObjectLabels& labels, const ModelState& before, ModelState& read,
                                 std::vector<std::string>& gone) {
  std::map<ZYMISpecObject*, const std::string*> labelOf;
  for (const auto& [label, feature] : handles) labelOf[feature] = &label;
  for (const auto& [label, feature] : members) {
    if (auto known = labelOf.find(feature); known != labelOf.end() && *known->second != label) return false;
    if (!handles.count(label)) given.push_back(label);  // made by the step
  }
  std::set<std::string> reached;
  for (const auto& [label, feature] : handles) {
    if (members.count(label)) continue;
    gone.push_back(label);
    const FeatureState& then = before.features.at(label);
    for (const std::string& referrer : then.referrers) given.push_back(referrer);
    AddReached(then, before, reached);
  }
  for (const auto& [label, feature] : before.features) {
    for (const std::string& pointing : feature.pointedBy) {
      if (std::find(gone.begin(), gone.end(), pointing) != gone.end()) given.push_back(label);
    }
  }
  const std::vector<std::string>& names = qor::test::ServiceAttributeNames();
  for (const std::string& label : given) {
    if (members.count(label) && !read.features.count(label)) {
      read.features[label] = qor::test::ReadFeatureState(members.at(label), names, labels);
    }
  }
  for (const auto& [label, now] : read.features) {
    auto then = before.features.find(label);
    if (then != before.features.end() && SameLinks(then->second, now)) continue;
    if (then != before.features.end()) AddReached(then->second, before, reached);
    AddReached(now, before, reached);
  }
  for (const std::string& label : reached) {
    if (read.features.count(label) || !members.count(label)) continue;
    FeatureState& target = read.features.emplace(label, before.features.at(label)).first->second;
    ReadFatherAndReferrers(members.at(label), target, labels);
  }
  return true;
}

// The documents' features by label, labelled as ReadModelState labels them, without reading
// them: when a step leaves them as they were, it made, deleted and renamed none.
Handles Members(const qor::test::ServiceModel& model) {
  Handles members;
  for (const qor::embedded::Document* document : {&model.part, &model.other}) {
    const std::string prefix = document->part ? document->part->GetDisplayName().Str() + "/" : "?/";
    std::map<std::string, int> seen;
    for (const ZYMISpecObject_var& feature : qor::test::snapshot_detail::Members(*document)) {
      std::string label = prefix + feature->GetDisplayName().Str();
      if (const int repeats = seen[label]++; repeats > 0) label += "#" + std::to_string(repeats + 1);
      members[label] = feature;
    }
  }
  return members;
}

// True when the documents hold exactly the features `handles` holds: a step made and deleted
// none. Features keep their names for life, so their labels are as they were; cheaper than
// Members, which makes every label.
inline bool SameMembers(const qor::test::ServiceModel& model, const Handles& handles) {
  std::vector<const ZYMISpecObject*> now;
  for (const qor::embedded::Document* document : {&model.part, &model.other}) {
    for (const ZYMISpecObject_var& feature : qor::test::snapshot_detail::Members(*document)) now.push_back(feature);
  }
  if (now.size() != handles.size()) return false;
  std::vector<const ZYMISpecObject*> then;
  then.reserve(handles.size());
  for (const auto& [label, feature] : handles) then.push_back(feature);
  std::sort(now.begin(), now.end());
  std::sort(then.begin(), then.end());
  return now == then;
}

// A feature as a prediction makes it (`made`: its own state and the attributes the call changes)
// from its state before.
inline FeatureState Overlaid(const FeatureState& then, const FeatureState& made) {
  FeatureState whole = then;
  whole.alias = made.alias;
  whole.upToDate = made.upToDate;
  for (const auto& [name, attribute] : made.attributes) whole.attributes[name] = attribute;
  return whole;
}

// True when `now` is what a user reads of the feature as the prediction makes it, fathers and
// referrers apart (see SameOwnState), without making that state.
inline bool SameAsPredicted(const FeatureState& then, const FeatureState& made, const FeatureState& now) {
  if (made.alias != now.alias || made.upToDate != now.upToDate || then.pointedBy != now.pointedBy ||
      then.shapeModeler != now.shapeModeler || then.attributes.size() != now.attributes.size()) {
    return false;
  }
  for (const auto& [name, attribute] : now.attributes) {
    auto predicted = made.attributes.find(name);
    if (predicted != made.attributes.end()) {
      if (!(predicted->second == attribute)) return false;
      continue;
    }
    auto kept = then.attributes.find(name);
    if (kept == then.attributes.end() || !(kept->second == attribute)) return false;
  }
  return true;
}

// The features of `whole` that `part` holds, to print them.
inline ModelState Restricted(const ModelState& whole, const ModelState& part) {
  ModelState restricted;
  for (const auto& [label, feature] : part.features) {
    if (auto found = whole.features.find(label); found != whole.features.end()) {
      restricted.features[label] = found->second;
    }
  }
  return restricted;
}

// The oracle's verdict on one step: the features read back after it (`after`: the touched ones,
// or all of them) against the state before and the prediction. Empty when the step did what it
// must; otherwise what went wrong, with the lines that differ. `partWritten`: the step failed
// where its undoing may fail too (RowOracle::mayLeavePartWritten), so any state is allowed but
// for the fathers and referrers, which must still follow the links.
inline std::string StepVerdict(const std::string& service, const std::string& answered, bool succeeded,
                               bool partWritten, const Prediction& prediction, const ModelState& before,
                               const ModelState& after) {
  if (partWritten) return {};
  auto wrong = [&](const std::string& what, const ModelState& expected) {
    return service + " answered " + answered + ": " + what + "\n" +
           qor::test::SnapshotDifference(qor::test::Render(Restricted(expected, after)), qor::test::Render(after));
  };
  auto unchanged = [&] {
    for (const auto& [label, feature] : after.features) {
      auto found = before.features.find(label);
      if (found == before.features.end() || !(found->second == feature)) return false;
    }
    return true;
  };
  if (prediction.expect == Expect::kUnchanged) {
    return unchanged() ? std::string() : wrong("a call that changes nothing changed the model", before);
  }
  if (!succeeded) return unchanged() ? std::string() : wrong("the call failed, yet the model changed", before);
  if (prediction.expect == Expect::kMustFail) return wrong("success, yet " + prediction.why, before);
  if (prediction.expect != Expect::kModeled) return {};
  // Each feature read as the prediction makes it, or as it was; fathers and referrers apart.
  bool right = true;
  for (const auto& [label, feature] : after.features) {
    const FeatureState& then = before.features.at(label);
    auto made = prediction.expected.features.find(label);
    right = right && (made != prediction.expected.features.end() ? SameAsPredicted(then, made->second, feature)
                                                                 : SameOwnState(then, feature));
  }
  for (const auto& [label, feature] : prediction.expected.features) right = right && after.features.count(label);
  if (right) return {};
  ModelState expected = before;
  for (const auto& [label, feature] : prediction.expected.features) {
    expected.features[label] = Overlaid(before.features.at(label), feature);
  }
  qor::test::DeriveFathersAndReferrers(expected);
  return wrong("the model is not what the call must make", expected);
}

}  // namespace qor::fuzz
