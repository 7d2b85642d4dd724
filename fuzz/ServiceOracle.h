// The fuzzer's oracle: what a step of the service table must do to the model. From the state
// before the step (a ModelState: plain containers of every feature's values, lists and links)
// and the arguments the row gave its service, it makes the state that success must leave, or says
// that the call cannot succeed, that it changes nothing, or that the oracle does not model it.
//
// A modeled call is held to the result exactly; every call, modeled or not, that reports a
// failure must leave the model exactly as it was; a call that changes nothing must leave it so
// whatever it answers. Fathers and referrers are not modeled: they are derived from the links
// (DeriveFathersAndReferrers) and compared with what the modeler reports.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ModelSnapshot.h"
#include "ServiceTable.h"

namespace qor::fuzz {

using qor::test::AttributeState;
using qor::test::FeatureState;
using qor::test::Inputs;
using qor::test::ModelState;
using qor::test::ObjectLabels;

enum class Expect {
  kUnchanged,  // the call changes nothing, whatever it answers
  kModeled,    // success must leave `expected`; a failure, the state before
  kMustFail,   // the call cannot succeed: it must report a failure and change nothing
  kUnknown,    // not modeled: a failure must change nothing; success may leave any state
};

// What of the subject a modeled call may change, and so what is read back after it: the attribute
// it names (and, for a link, the fathers and referrers of the features it names before and
// after), its alias, its up-to-date state, or nothing (a call refused before it names any).
enum class Aspect { kNothing, kAttribute, kAlias, kUpToDate };

struct Prediction {
  Expect expect = Expect::kUnknown;
  Aspect aspect = Aspect::kNothing;
  // For kModeled: the features the call changes, as success must leave them: their alias and
  // up-to-date state, and of their attributes only those the call changes (the others, and the
  // fathers and referrers, which follow from the links, are as before); every other feature
  // stays as it was. Copying only what may change keeps a prediction cheap.
  ModelState expected;
  std::string why;  // for kMustFail: why no success is possible
  // The subject's attribute the call writes, when the prediction names one: the only one of the
  // subject's attributes that the call may change.
  std::string attribute;
};

namespace oracle_detail {

// The document part of a label ("RelPart/Pad" -> "RelPart").
inline std::string DocumentOf(const std::string& label) { return label.substr(0, label.find('/')); }

// The step under prediction: the state before and the arguments given.
class Step {
 public:
  Step(const ModelState& before, const ObjectLabels& labels, const Inputs::Given& given)
      : before_(before), labels_(labels), given_(given) {}

  Prediction prediction;

  // The feature of that label as the prediction changes it, or null when the documents have
  // none: on the first change its own state is copied from the state before, and the attribute
  // `attribute` (when one is named and the feature has it) on the first change of that attribute.
  FeatureState* Changed(const std::string& label, const std::string* attribute = nullptr) {
    auto found = before_.features.find(label);
    if (found == before_.features.end()) return nullptr;
    auto made = prediction.expected.features.find(label);
    if (made == prediction.expected.features.end()) {
      const FeatureState& then = found->second;
      FeatureState own;
      own.father = then.father;
      own.alias = then.alias;
      own.upToDate = then.upToDate;
      own.pointedBy = then.pointedBy;
      own.shapeModeler = then.shapeModeler;
      made = prediction.expected.features.emplace(label, std::move(own)).first;
    }
    if (attribute) {
      if (auto value = found->second.attributes.find(*attribute); value != found->second.attributes.end()) {
        made->second.attributes.emplace(*attribute, value->second);
      }
    }
    return &made->second;
  }
  // The feature of that label before the call, or null.
  const FeatureState* Before(const std::string& label) const {
    auto found = before_.features.find(label);
    return found == before_.features.end() ? nullptr : &found->second;
  }

  std::string SubjectLabel() const { return labels_.Of(given_.subject); }
  std::string ValueLabel() const { return given_.value ? labels_.Of(*given_.value) : "-"; }
  std::optional<int> Index() const { return given_.index; }
  std::vector<std::string> ListLabels() const {
    std::vector<std::string> labels;
    if (given_.list) {
      for (ZYMBaseUnknown* element : *given_.list) labels.push_back(labels_.Of(element));
    }
    return labels;
  }
  // The name given in place of the row's own attribute name, and the other text given.
  std::string Name(const std::string& own) const { return given_.TextFor(own).value_or(own); }
  std::string Text(const std::string& own) const { return given_.TextFor(own).value_or(own); }

  // Each ends the prediction: the step's state is handed over, not copied (a step predicts once,
  // and the state success must leave holds the copies of what the call changes).
  Prediction Unknown() {
    prediction.expect = Expect::kUnknown;
    return std::move(prediction);
  }
  Prediction MustFail(std::string why) {
    prediction.expect = Expect::kMustFail;
    prediction.why = std::move(why);
    return std::move(prediction);
  }
  Prediction Modeled() {
    prediction.expect = Expect::kModeled;
    return std::move(prediction);
  }

  // The subject's attribute `name`, when the subject is a feature of the documents with such an
  // attribute. A subject that is no feature, or a feature without the attribute, makes the call
  // fail; a feature taken out of the documents is not modeled.
  std::optional<Prediction> Resolve(const std::string& name, AttributeState*& attribute,
                                    FeatureState** feature = nullptr) {
    const std::string subject = SubjectLabel();
    if (subject.rfind("outside:", 0) == 0) return Unknown();
    if (!ObjectLabels::IsFeature(subject)) return MustFail("the object is no feature");
    const FeatureState* known = Before(subject);
    if (!known) return Unknown();
    if (!known->attributes.count(name)) return MustFail("the feature has no attribute \"" + name + "\"");
    prediction.attribute = name;
    prediction.aspect = Aspect::kAttribute;
    FeatureState* changed = Changed(subject, &name);
    if (feature) *feature = changed;
    attribute = &changed->attributes.at(name);
    return std::nullopt;
  }

 private:
  const ModelState& before_;
  const ObjectLabels& labels_;
  const Inputs::Given& given_;
};

inline bool IsIntegerType(TCKind type) { return type == tk_long || type == tk_boolean; }

// A single value written: `types` are the attribute types that take it.
inline Prediction WriteSingle(Step& step, const std::string& name, std::vector<TCKind> types, std::string value) {
  AttributeState* attribute = nullptr;
  if (auto early = step.Resolve(name, attribute)) return std::move(*early);
  if (attribute->list || std::find(types.begin(), types.end(), attribute->type) == types.end()) return step.Unknown();
  attribute->values = {std::move(value)};
  attribute->assigned = true;
  return step.Modeled();
}

// A whole list of values written.
inline Prediction WriteList(Step& step, const std::string& name, std::vector<TCKind> types,
                            std::vector<std::string> values) {
  AttributeState* attribute = nullptr;
  if (auto early = step.Resolve(name, attribute)) return std::move(*early);
  if (!attribute->list || std::find(types.begin(), types.end(), attribute->type) == types.end()) return step.Unknown();
  attribute->values = std::move(values);
  return step.Modeled();
}

// Element `index` (0-based) of a list written; an index outside the list cannot be written.
inline Prediction WriteElement(Step& step, const std::string& name, std::vector<TCKind> types, std::string value) {
  AttributeState* attribute = nullptr;
  if (auto early = step.Resolve(name, attribute)) return std::move(*early);
  if (!attribute->list || std::find(types.begin(), types.end(), attribute->type) == types.end()) return step.Unknown();
  const int index = step.Index().value_or(0);
  if (index < 0) return step.MustFail("a negative index");
  if (index >= static_cast<int>(attribute->values.size())) return step.MustFail("an index beyond the list");
  attribute->values[static_cast<std::size_t>(index)] = std::move(value);
  return step.Modeled();
}

// A feature given as a value: a feature of the documents, or not modeled.
inline bool IsModeledFeature(const std::string& label) { return ObjectLabels::IsFeature(label); }

// The single feature link `own` (or the name given) set to the value: a feature of another
// document is refused by the cross-model guard, an empty handle resets the attribute.
// `fixedValue`: the value of a row that always stores the same feature (not one the inputs give).
inline Prediction SetLink(Step& s, const std::string& own, const char* fixedValue = nullptr) {
  AttributeState* attribute = nullptr;
  FeatureState* feature = nullptr;
  if (auto early = s.Resolve(s.Name(own), attribute, &feature)) return std::move(*early);
  if (attribute->list || attribute->type != tk_specobject) return s.Unknown();
  const std::string value = fixedValue ? fixedValue : s.ValueLabel();
  if (value == "-") {
    if (feature->shapeModeler) return s.Unknown();
    attribute->values = {"-"};
    attribute->assigned = false;
    return s.Modeled();
  }
  if (!IsModeledFeature(value)) return s.Unknown();
  // The row's own value may have been taken out of its document by an earlier step: a removed
  // feature makes no link, and is no feature of another model either.
  if (fixedValue && !s.Before(value)) return s.MustFail("a feature in no document");
  if (DocumentOf(value) != DocumentOf(s.SubjectLabel())) return s.MustFail("a feature of another model");
  attribute->values = {value};
  attribute->assigned = true;
  return s.Modeled();
}

// The feature list `Inputs` (or the name given), when it is an ordinary feature list.
inline std::optional<Prediction> ResolveLinkList(Step& s, AttributeState*& attribute, FeatureState** feature) {
  if (auto early = s.Resolve(s.Name("Inputs"), attribute, feature)) return early;
  if (!attribute->list || attribute->type != tk_specobject) return s.Unknown();
  return std::nullopt;
}

// Element `index` of the list set to the value (no cross-model guard here); an empty handle
// resets the whole list.
inline Prediction SetLinkElement(Step& s) {
  AttributeState* attribute = nullptr;
  FeatureState* feature = nullptr;
  if (auto early = ResolveLinkList(s, attribute, &feature)) return std::move(*early);
  const int index = s.Index().value_or(0);
  if (index < 0) return s.MustFail("a negative index");
  const std::string value = s.ValueLabel();
  if (value == "-") {
    if (feature->shapeModeler) return s.Unknown();
    attribute->values.clear();
    return s.Modeled();
  }
  if (!IsModeledFeature(value)) return s.Unknown();
  if (index >= static_cast<int>(attribute->values.size())) return s.MustFail("an index beyond the list");
  attribute->values[static_cast<std::size_t>(index)] = value;
  return s.Modeled();
}

// The whole list rewritten with the given features, less those of another document.
inline Prediction SetLinkList(Step& s) {
  AttributeState* attribute = nullptr;
  if (auto early = ResolveLinkList(s, attribute, nullptr)) return std::move(*early);
  std::vector<std::string> accepted;
  for (const std::string& element : s.ListLabels()) {
    if (!IsModeledFeature(element)) return s.Unknown();
    if (DocumentOf(element) == DocumentOf(s.SubjectLabel())) accepted.push_back(element);
  }
  attribute->values = std::move(accepted);
  return s.Modeled();
}

// The feature list and the feature value of an edit of one element: an empty handle or an
// object that is no feature is refused.
inline std::optional<Prediction> ResolveListEdit(Step& s, AttributeState*& attribute, std::string& value) {
  if (auto early = ResolveLinkList(s, attribute, nullptr)) return early;
  value = s.ValueLabel();
  if (value.rfind("outside:", 0) == 0) return s.Unknown();
  if (!IsModeledFeature(value)) return s.MustFail("the value is no feature");
  return std::nullopt;
}

// The value appended to the list.
inline Prediction AppendLink(Step& s) {
  AttributeState* attribute = nullptr;
  std::string value;
  if (auto early = ResolveListEdit(s, attribute, value)) return std::move(*early);
  attribute->values.push_back(value);
  return s.Modeled();
}

// The first occurrence of the value taken out of the list; a value the list does not hold cannot
// be taken out.
inline Prediction RemoveLink(Step& s) {
  AttributeState* attribute = nullptr;
  std::string value;
  if (auto early = ResolveListEdit(s, attribute, value)) return std::move(*early);
  auto found = std::find(attribute->values.begin(), attribute->values.end(), value);
  if (found == attribute->values.end()) return s.MustFail("the list does not hold the value");
  attribute->values.erase(found);
  return s.Modeled();
}

// The feature marked up to date or out of date; for an object that is no feature nothing happens.
inline Prediction MarkUpToDate(Step& s, bool upToDate) {
  const std::string subject = s.SubjectLabel();
  if (subject.rfind("outside:", 0) == 0) return s.Unknown();
  FeatureState* feature = s.Changed(subject);
  if (!feature) {
    s.prediction.expect = Expect::kUnchanged;
    return std::move(s.prediction);
  }
  s.prediction.aspect = Aspect::kUpToDate;
  feature->upToDate = upToDate;
  return s.Modeled();
}

// The linkable object given as the value: its label, or a refusal for anything else.
inline std::optional<Prediction> ResolveExternalValue(Step& s, std::string& value) {
  value = s.ValueLabel();
  if (value.rfind("ext:", 0) != 0) return s.MustFail("the value is no linkable object");
  return std::nullopt;
}

// The external-object attribute `own` (or the name given) of the subject, when it is a list (or,
// with `list` false, a single value).
inline std::optional<Prediction> ResolveExternal(Step& s, const std::string& own, bool list,
                                                 AttributeState*& attribute) {
  if (auto early = s.Resolve(s.Name(own), attribute)) return early;
  if (attribute->type != tk_external || attribute->list != list) return s.Unknown();
  return std::nullopt;
}

// The object appended to the list (or written as the single value).
inline Prediction AppendExternal(Step& s) {
  AttributeState* attribute = nullptr;
  if (auto early = s.Resolve(s.Name("Tools"), attribute)) return std::move(*early);
  if (attribute->type != tk_external) return s.Unknown();
  std::string value;
  if (auto refused = ResolveExternalValue(s, value)) return std::move(*refused);
  if (attribute->list) {
    attribute->values.push_back(value);
  } else {
    attribute->values = {value};
    attribute->assigned = true;
  }
  return s.Modeled();
}

// The whole list of external objects rewritten with the given objects.
inline Prediction SetExternalList(Step& s) {
  AttributeState* attribute = nullptr;
  if (auto early = ResolveExternal(s, "Tools", true, attribute)) return std::move(*early);
  std::vector<std::string> values = s.ListLabels();
  for (const std::string& value : values) {
    if (value.rfind("ext:", 0) != 0) return s.Unknown();
  }
  attribute->values = std::move(values);
  return s.Modeled();
}

// The first position holding the object taken out; none holding it: refused.
inline Prediction RemoveExternalByObject(Step& s) {
  AttributeState* attribute = nullptr;
  if (auto early = ResolveExternal(s, "Tools", true, attribute)) return std::move(*early);
  std::string value;
  if (auto refused = ResolveExternalValue(s, value)) return std::move(*refused);
  auto found = std::find(attribute->values.begin(), attribute->values.end(), value);
  if (found == attribute->values.end()) return s.MustFail("the list does not hold the object");
  attribute->values.erase(found);
  return s.Modeled();
}

// The object at a 1-based position taken out; a position that designates none: refused.
inline Prediction RemoveExternalByIndex(Step& s) {
  AttributeState* attribute = nullptr;
  if (auto early = ResolveExternal(s, "Tools", true, attribute)) return std::move(*early);
  const int index = s.Index().value_or(1);
  if (index <= 0 || index > static_cast<int>(attribute->values.size())) return s.MustFail("no object at the index");
  attribute->values.erase(attribute->values.begin() + (index - 1));
  return s.Modeled();
}

// The single external link reset; a list is refused.
inline Prediction UnsetExternal(Step& s) {
  AttributeState* attribute = nullptr;
  if (auto early = s.Resolve(s.Name("Tool"), attribute)) return std::move(*early);
  if (attribute->type != tk_external) return s.Unknown();
  if (attribute->list) return s.MustFail("a list cannot be unset as a link");
  attribute->values = {"-"};
  attribute->assigned = false;
  return s.Modeled();
}

// An attribute reference to the value's attribute (the second text given), written as the single
// value or appended to the list; a value that is no feature, or has no such attribute, is refused.
inline Prediction SetReference(Step& s, const std::string& own) {
  AttributeState* attribute = nullptr;
  if (auto early = s.Resolve(s.Name(own), attribute)) return std::move(*early);
  if (attribute->type != tk_attrref) return s.Unknown();
  const std::string value = s.ValueLabel();
  if (value.rfind("outside:", 0) == 0) return s.Unknown();
  if (!IsModeledFeature(value)) return s.MustFail("the value is no feature");
  const std::string referenced = s.Text("Count");
  const FeatureState* valueState = s.Before(value);
  if (!valueState) return s.Unknown();
  const auto& target = valueState->attributes;
  if (target.find(referenced) == target.end()) return s.MustFail("the value has no attribute of that name");
  const std::string reference = value + qor::test::snapshot_detail::kReferenceSeparator + referenced;
  if (attribute->list) {
    attribute->values.push_back(reference);
  } else {
    attribute->values = {reference};
    attribute->assigned = true;
  }
  return s.Modeled();
}

using Predict = Prediction (*)(Step&);

// What each service of the table does, by the row's name. Rows not listed are not modeled.
inline const std::map<std::string, Predict>& Predictions() {
  static const std::map<std::string, Predict> predictions = {
      {"QORUtSpecAccess::SetBool", [](Step& s) { return WriteSingle(s, s.Name("Flag"), {tk_boolean}, "0"); }},
      {"QORUtSpecAccess::SetInt", [](Step& s) { return WriteSingle(s, s.Name("Count"), {tk_long}, "7"); }},
      {"QORUtSpecAccess::SetDouble",
       [](Step& s) { return WriteSingle(s, s.Name("Length"), {tk_double}, qor::test::snapshot_detail::Number(1.5)); }},
      {"QORUtSpecAccess::SetString",
       [](Step& s) { return WriteSingle(s, s.Name("Label"), {tk_string}, "\"" + s.Text("written") + "\""); }},
      {"QORUtSpecAccess::SetIntArr (whole list)",
       [](Step& s) {
         return WriteList(s, s.Name("Ints"), {tk_long}, {"4", "5"});
       }},
      {"QORUtSpecAccess::SetDoubleArr (whole list)",
       [](Step& s) { return WriteList(s, s.Name("Reals"), {tk_double}, {qor::test::snapshot_detail::Number(4.5)}); }},
      {"QORUtSpecAccess::SetStringArr (whole list)",
       [](Step& s) { return WriteList(s, s.Name("Names"), {tk_string}, {"\"" + s.Text("one") + "\""}); }},
      {"QORUtSpecAccess::SetIntArr (element)", [](Step& s) { return WriteElement(s, s.Name("Ints"), {tk_long}, "8"); }},
      {"QORUtSpecAccess::SetDoubleArr (element)",
       [](Step& s) { return WriteElement(s, s.Name("Reals"), {tk_double}, qor::test::snapshot_detail::Number(8.5)); }},
      {"QORUtSpecAccess::SetStringArr (element)",
       [](Step& s) { return WriteElement(s, s.Name("Names"), {tk_string}, "\"" + s.Text("eight") + "\""); }},
      {"QORUtSpecAccess::RemoveFromArr",
       [](Step& s) {
         AttributeState* attribute = nullptr;
         if (auto early = s.Resolve(s.Name("Ints"), attribute)) return std::move(*early);
         // Removing an owned element takes it out of the model: not modeled.
         if (!attribute->list || attribute->type == tk_component) return s.Unknown();
         const int index = s.Index().value_or(0);
         if (index < 0) return s.MustFail("a negative index");
         if (index >= static_cast<int>(attribute->values.size())) return s.MustFail("an index beyond the list");
         attribute->values.erase(attribute->values.begin() + index);
         return s.Modeled();
       }},
      {"QORUtSpecAccess::RemoveAll",
       [](Step& s) {
         AttributeState* attribute = nullptr;
         if (auto early = s.Resolve(s.Name("Ints"), attribute)) return std::move(*early);
         if (!attribute->list || attribute->type == tk_component) return s.Unknown();
         attribute->values.clear();
         return s.Modeled();
       }},
      {"QORUtSpecAccess::SetFeature", [](Step& s) { return SetLink(s, "Profile"); }},
      {"QORUtSpecAccess::SetFeature (value already held)", [](Step& s) { return SetLink(s, "Profile"); }},
      {"QORUtSpecAccess::SetFeature (value of another model)",
       [](Step& s) { return SetLink(s, "Profile", "RelOther/Foreign"); }},
      {"QORUtSpecAccess::SetFeature (shape modeler)", [](Step& s) { return SetLink(s, "Profile"); }},
      {"QORUtSpecAccess::SetFeatureArr (element)", [](Step& s) { return SetLinkElement(s); }},
      {"QORUtSpecAccess::SetFeatureArr (element, shape modeler)", [](Step& s) { return SetLinkElement(s); }},
      {"QORUtSpecAccess::SetFeatureArr (whole list)", [](Step& s) { return SetLinkList(s); }},
      {"QORUtSpecAccess::SetFeatureArr (whole list, shape modeler)", [](Step& s) { return SetLinkList(s); }},
      {"QORUtSpecAccess::SetFeatureArr (empty list, shape modeler)", [](Step& s) { return SetLinkList(s); }},
      {"QORUtSpecAccess::AppendFeature", [](Step& s) { return AppendLink(s); }},
      {"QORUtSpecAccess::AppendFeature (shape modeler)", [](Step& s) { return AppendLink(s); }},
      {"QORUtSpecAccess::RemoveFeature", [](Step& s) { return RemoveLink(s); }},
      {"QORUtSpecAccess::RemoveFeature (shape modeler)", [](Step& s) { return RemoveLink(s); }},
      {"QORUtSpecAccess::AppendExternalObject", [](Step& s) { return AppendExternal(s); }},
      {"QORUtSpecAccess::SetExternalObjectArr", [](Step& s) { return SetExternalList(s); }},
      {"QORUtSpecAccess::RemoveExternalObject (object)", [](Step& s) { return RemoveExternalByObject(s); }},
      {"QORUtSpecAccess::RemoveExternalObject (index)", [](Step& s) { return RemoveExternalByIndex(s); }},
      {"QORUtSpecAccess::UnsetExternalLink", [](Step& s) { return UnsetExternal(s); }},
      {"QORUtSpecAccess::SetAttribute", [](Step& s) { return SetReference(s, "Ref"); }},
      {"QORUtSpecAccess::AppendAttribute", [](Step& s) { return SetReference(s, "Refs"); }},
      {"QORUtSpecManagement::SetAlias",
       [](Step& s) {
         const std::string subject = s.SubjectLabel();
         if (subject.rfind("outside:", 0) == 0) return s.Unknown();
         if (!ObjectLabels::IsFeature(subject)) return s.MustFail("the object has no alias");
         const FeatureState* known = s.Before(subject);
         if (!known || !known->alias) return s.Unknown();
         s.prediction.aspect = Aspect::kAlias;
         s.Changed(subject)->alias = s.Text("Drill");
         return s.Modeled();
       }},
      {"QORUtSpecManagement::SetUpToDate", [](Step& s) { return MarkUpToDate(s, true); }},
      {"QORUtSpecManagement::SetOutOfDate", [](Step& s) { return MarkUpToDate(s, false); }},
  };
  return predictions;
}

}  // namespace oracle_detail

// True for the rows that only read, count, describe or drive the navigation tree: the model stays
// as it is whatever they answer.
inline bool ChangesNothing(const std::string& service) {
  static const char* const kReaders[] = {
      "QORUtSpecAccess::Get",         "QORUtSpecAccess::Has",          "QORUtSpecAccess::IsGSMAttribute",
      "QORUtSpecAccess::SetDragging", "QORUtSpecAccess::SetMotion",    "QORUtSpecManagement::Get",
      "QORUtSpecManagement::Is",      "QORUtSpecManagement::Describe", "QORSpecDump",
      "QORUtNavigationServices::",
  };
  for (const char* prefix : kReaders) {
    if (service.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// What the oracle knows of one row of the service table, looked up once by its name: whether it
// only reads, and how it predicts the row's steps (null: not modeled).
struct RowOracle {
  bool changesNothing = false;
  oracle_detail::Predict predict = nullptr;
  // The row rewrites a list, or links a new feature, in several platform operations, and undoes
  // them when one fails: when every operation fails from some point on, the undoing fails too, and
  // the failure it reports may leave the model part-written (consistent, but neither the old
  // state nor the new one), as the fault table also allows.
  bool mayLeavePartWritten = false;
  // The row may let a platform error reach the caller after its work is done (Update: the error
  // of leaving the compatibility context, raised after the feature was brought up to date).
  bool mayRaiseWhenDone = false;
};

inline RowOracle RowOracleFor(const std::string& service) {
  static const std::set<std::string> kUndoing = {
      "QORUtSpecAccess::SetFeatureArr (whole list)",
      "QORUtSpecAccess::SetFeatureArr (whole list, shape modeler)",
      "QORUtSpecAccess::SetFeatureArr (empty list, shape modeler)",
      "QORUtSpecAccess::SetExternalObjectArr",
      "QORUtSpecManagement::CreateSubfeature",
      "QORUtSpecManagement::AppendSubfeature",
  };
  RowOracle row{.mayLeavePartWritten = kUndoing.count(service) > 0,
                .mayRaiseWhenDone = service == "QORUtSpecManagement::Update"};
  if (ChangesNothing(service)) {
    row.changesNothing = true;
  } else if (auto found = oracle_detail::Predictions().find(service); found != oracle_detail::Predictions().end()) {
    row.predict = found->second;
  }
  return row;
}

// What a step of the row, given the arguments `given`, must do to the state `before`.
inline Prediction Predict(const RowOracle& row, const ModelState& before, const ObjectLabels& labels,
                          const Inputs::Given& given) {
  if (row.changesNothing) return {.expect = Expect::kUnchanged};
  if (!row.predict) return {.expect = Expect::kUnknown};
  oracle_detail::Step step(before, labels, given);  // the prediction copies only what it changes
  return row.predict(step);
}

}  // namespace qor::fuzz
