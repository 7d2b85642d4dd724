// libFuzzer harness: random sequences of the library's public services over a random small model
// on the embedded platform, with random arguments (null and foreign objects, empty handles, odd
// names and indexes, unbound out-handlers) and, now and then, a platform operation that fails.
//
// An oracle (ServiceOracle.h) holds every step to what it must do: the features the step touched
// are read back after it (those it was given, and those their links reach before and after it)
// and must be exactly what the step must make when it reports success and exactly what they were
// when it reports a failure; a step that only reads must leave them as they were. A step the
// oracle does not model (it may make, delete or move features) has the whole model read back.
// After each step that changed the model the fathers and referrers must agree with the links and
// the modeler's consistency check runs; every event line a step writes must be one refusal, one
// JSON object. At the end of each input the whole model is read back once more and must be the
// state the steps left (so a step that changed a feature it was not given is caught there). Then
// the model is freed, and every object and reference it made must be gone. A
// service that raises where it may not, or answers a code that no platform operation or service
// defines, also stops the fuzzer; the address and undefined-behaviour sanitizers catch the rest.
//
// The read guard's gate is the process's: fuzz/run.sh runs half its time with it closed and half
// with it open (QOR_TEST_MODE=1). The pad of the model refuses every access check.
//
// Input, read from the front, a missing byte reading as 0:
//   model:  count (mod 5), then per extra feature: type, document, attribute, target
//   fault:  flags (bit 7 arms a fault: bit 0 answers a code instead of raising, bit 1 keeps
//           failing from then on), then the operation number, when armed
//   steps:  row, argument mask, interface flag, then one choice byte per argument the mask names
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "AttributeKey.h"
#include "QOREmbeddedFaults.h"
#include "ServiceModel.h"
#include "ServiceOracle.h"
#include "ServiceTable.h"

namespace {

using qor::test::Inputs;
using qor::test::ModelState;
using qor::test::Outcome;
using qor::test::ServiceCall;
using qor::test::ServiceCalls;
using qor::test::ServiceModel;

constexpr HRESULT kInjectedCode = static_cast<HRESULT>(0x80040F0D);
constexpr int kMostSteps = 128;

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return next_ >= size_; }
  std::uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }
  int Int() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
    return static_cast<int>(value);
  }
  std::string Text(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length && !Empty(); ++i) text += static_cast<char>(Byte());
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "[service fuzzer] %s\n", what.c_str());
  std::abort();
}

// A step that did not keep its promise: stops the fuzzer, or, with QOR_FUZZ_KEEP_GOING=1 (to
// survey what a run finds), is printed once per kind (its first line) and the run goes on.
void Finding(const std::string& what) {
  static const bool keepGoing = [] {
    const char* value = std::getenv("QOR_FUZZ_KEEP_GOING");
    return value && std::string(value) == "1";
  }();
  if (!keepGoing) Fail(what);
  static std::set<std::string> seen;
  // One kind: the service and what went wrong, without the names and codes that vary.
  if (seen.insert(what.substr(0, std::min(what.find('\n'), what.find('"')))).second) {
    std::fprintf(stderr, "[service fuzzer] finding %zu: %s\n", seen.size(), what.c_str());
  }
}

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {
      "Count",
      "Flag",
      "Length",
      "Label",
      "Ints",
      "Reals",
      "Names",
      "Bytes",
      "Profile",
      "Inputs",
      "Children",
      "Tool",
      "Tools",
      "Ref",
      "Refs",
      "",
      "Missing",
      "\"quoted\"",
      "back\\slash",
      "line\nfeed",
      "Co\xFFunt",
      "\xC0\xAF",
      "RelPad",
      "PRTSketch",
      qor::test::kServiceCatalog,
      "ZYMISpecObject",
      std::string(4096, 'n'),
  };
  return names;
}

const std::vector<int>& Indexes() {
  static const std::vector<int> indexes = {-1, 0, 1, 2, 3, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
  return indexes;
}

// Extra features of random types in either document, linked at random; the modeler refuses
// what it must (an owner cycle, a second father), and a refusal is part of the model.
void GrowModel(ServiceModel& model, ByteReader& bytes, std::vector<ZYMBaseUnknown_var>& extras) {
  static const char* const kTypes[] = {"RelPad", "RelShape", "PRTSketch", "RelBody", "MechanicalFeature"};
  static const char* const kAttributes[] = {"Inputs", "Children", "Profile", "Refs"};
  const int count = bytes.Byte() % 5;
  for (int i = 0; i < count; ++i) {
    const char* type = kTypes[bytes.Byte() % std::size(kTypes)];
    const qor::embedded::Document& document = bytes.Byte() % 2 ? model.other : model.part;
    ZYMISpecObject_var feature = qor::embedded::CreateFeature(document, type, "", qor::test::kServiceCatalog);
    const char* attribute = kAttributes[bytes.Byte() % std::size(kAttributes)];
    std::vector<ZYMBaseUnknown*> pool = model.Objects();
    ZYMISpecObject_var target(pool[bytes.Byte() % pool.size()]);
    ZYMISpecAttrAccess_var access(feature);
    if (std::string(attribute) == "Refs") {
      (void)access->SetAttributeReference(attribute, target, "Count", 0);
    } else {
      (void)access->SetSpecObject(attribute, target, 0, false);
    }
    extras.emplace_back(feature);
  }
}

void ChooseInputs(ServiceModel& model, const std::vector<ZYMBaseUnknown*>& pool, ByteReader& bytes, Inputs& in) {
  const std::uint8_t mask = bytes.Byte();
  const std::uint8_t more = bytes.Byte();
  auto pick = [&]() -> ZYMBaseUnknown* {
    const std::size_t choice = bytes.Byte() % (pool.size() + 1);
    return choice < pool.size() ? pool[choice] : nullptr;
  };
  if (mask & 0x01) in.subject = pick();
  if (mask & 0x02) in.value = ZYMBaseUnknown_var(pick());
  if (mask & 0x04) {
    const std::uint8_t choice = bytes.Byte();
    in.text = choice < Names().size() ? Names()[choice] : bytes.Text(choice % 24);
  }
  if (mask & 0x08) {
    const std::uint8_t choice = bytes.Byte();
    in.index = choice < Indexes().size() ? Indexes()[choice] : bytes.Int();
  }
  if (mask & 0x10) in.out = static_cast<Inputs::OutForm>(bytes.Byte() % 4);
  if (mask & 0x20) in.nullOutPointer = true;
  if (mask & 0x40) {
    switch (bytes.Byte() % 3) {
      case 0:
        in.container = model.part.container;
        break;
      case 1:
        in.container = model.other.container;
        break;
      default:
        in.container = ZYMIContainer_var();
        break;
    }
  }
  if (mask & 0x80) {
    ZYMListValZYMBaseUnknown_var list;
    for (int n = bytes.Byte() % 4; n > 0; --n) list.Append(ZYMBaseUnknown_var(pick()));
    in.list = list;
  }
  if (more & 0x01) {
    static const IID kInterfaces[] = {IID_ZYMIPrtPart, IID_ZYMISpecObject, IID_ZYMIContainer, IID{}};
    in.interfaceId = kInterfaces[bytes.Byte() % std::size(kInterfaces)];
  }
}

// What a step gave back: its outcome, or the platform error it raised.
struct StepResult {
  std::optional<Outcome> outcome;
  bool raised = false;
  bool Succeeded() const { return outcome && (outcome->kind != Outcome::Kind::kCode || ZYMSucceeded(outcome->code)); }
  std::string Text() const { return outcome ? outcome->Text() : "a raised platform error"; }
};

// Runs one step; a service that raises where it may not, or answers a code nobody defines, ends
// the fuzzing.
StepResult RunStep(const ServiceCall& call, ServiceModel& model, const Inputs& in) {
  StepResult result;
  try {
    // On a model that earlier steps changed, with any object in any argument, a service may
    // take another of its branches, so any code it can pass on is possible: a known one, or
    // the one injected.
    result.outcome = call.run(model, in);
    const Outcome& outcome = *result.outcome;
    const bool known = outcome.kind != Outcome::Kind::kCode || qor::test::IsKnownResultCode(outcome.code) ||
                       outcome.code == kInjectedCode;
    if (outcome.kind != call.rule.expected.kind || !known) {
      Finding(call.service + " answered " + outcome.Text() + ", which no service defines");
    }
  } catch (const ZYMError::ThrowSmartPtr& error) {
    const std::string id = error->GetId();
    result.raised = true;
    if (qor::embedded::FaultsInjected() > 0 && id == "ZYMInjectedFault") return result;
    if (id == "ZYMErrorNullVar" && call.rule.raisesOnEmptyContainer && in.container && !*in.container) return result;
    Finding(call.service + " raised " + id + ": " + error->GetMessage());
  }
  return result;
}

// With QOR_FUZZ_WITHOUT_ORACLE=1 the steps run unchecked but for what the sanitizers and the last
// reference check find: the harness's own speed, beside which the oracle's cost shows.
bool WithoutOracle() {
  static const bool without = [] {
    const char* value = std::getenv("QOR_FUZZ_WITHOUT_ORACLE");
    return value && std::string(value) == "1";
  }();
  return without;
}

// With QOR_FUZZ_TRACE=1 every step is printed (to follow an input that found something).
bool Tracing() {
  static const bool tracing = [] {
    const char* value = std::getenv("QOR_FUZZ_TRACE");
    return value && std::string(value) == "1";
  }();
  return tracing;
}

void Trace(int step, const ServiceCall& call, const StepResult& result, const Inputs::Given& given,
           const qor::test::ObjectLabels& labels, long long faults) {
  std::string line = "[step " + std::to_string(step) + "] " + call.service + " subject " + labels.Of(given.subject);
  if (given.value) line += ", value " + labels.Of(*given.value);
  for (const auto& [own, text] : given.texts) line += ", text \"" + text + "\"";
  if (given.index) line += ", index " + std::to_string(*given.index);
  if (given.list) {
    line += ", list [";
    for (ZYMBaseUnknown* element : *given.list) line += labels.Of(element) + " ";
    line += "]";
  }
  line += ": " + result.Text() + (faults > 0 ? " (" + std::to_string(faults) + " faults injected)" : "");
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The fault plan of an input, armed again before each step for the operations still to come, so
// that reading the model back between steps neither fails nor moves the failing operation.
class FaultSchedule {
 public:
  explicit FaultSchedule(qor::embedded::FaultPlan plan) : plan_(plan) {}
  void Arm() const {
    qor::embedded::FaultPlan plan = plan_;
    if (plan.failAt > 0) {
      plan.failAt -= consumed_;
      if (plan.failAt < 1) plan.failAt = plan_.fromThenOn ? 1 : 0;
    }
    qor::embedded::InjectFault(plan);
  }
  // Disarms and counts the operations the step made.
  void Disarm() {
    consumed_ += qor::embedded::OperationsCounted();
    qor::embedded::ClearFault();
  }

 private:
  qor::embedded::FaultPlan plan_;
  long long consumed_ = 0;
};

// The event log's lines: every line a step adds is one refusal of a feature of another model, one
// JSON object; when no fault was injected, as many as the refusals the step had to make.
class EventLines {
 public:
  explicit EventLines(std::string path) : path_(std::move(path)) {}
  void Check(const ServiceCall& call, const StepResult& result, const qor::fuzz::Prediction& prediction,
             long long faults) {
    // Only what the step added to the log is read: most steps add nothing.
    std::error_code noFile;
    const std::uintmax_t size = std::filesystem::file_size(path_, noFile);
    std::vector<std::string> lines;
    if (!noFile && size > read_) {
      std::ifstream log(path_, std::ios::binary);
      log.seekg(static_cast<std::streamoff>(read_));
      for (std::string line; std::getline(log, line);) lines.push_back(line);
      read_ = size;
    }
    const std::size_t added = lines.size();
    for (const std::string& text : lines) {
      const nlohmann::json line = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
      const bool refusal = line.is_object() && line.size() == 1 && line.contains("error") &&
                           line["error"].is_string() && line["error"].get<std::string>().rfind(kRefusal, 0) == 0;
      if (!refusal) Finding(call.service + " wrote an event line that is no refusal: " + text);
    }
    const bool refuses = call.service.rfind("QORUtSpecAccess::SetFeature", 0) == 0;
    if (added > 0 && !refuses) Finding(call.service + " wrote " + std::to_string(added) + " event lines");
    if (faults == 0 && refuses && prediction.expect == qor::fuzz::Expect::kMustFail &&
        prediction.why == "a feature of another model" && added != 1 && result.outcome) {
      Finding(call.service + " refused a feature of another model with " + std::to_string(added) + " event lines");
    }
  }

 private:
  static constexpr const char* kRefusal = "Setting a feature from a different model into the attribute ";
  std::string path_;
  std::uintmax_t read_ = 0;  // bytes of the log read so far
};

// The features of the model by label, to read some of them again after a step.
using Handles = std::map<std::string, ZYMISpecObject*>;

// Adds to `touched` the features of `state` that the links of `feature` reach, and its father.
void AddReached(const qor::test::FeatureState& feature, const ModelState& state, std::set<std::string>& touched) {
  auto add = [&](const std::string& label) {
    if (state.features.count(label)) touched.insert(label);
  };
  add(feature.father);
  for (const auto& [name, attribute] : feature.attributes) {
    if (attribute.type != tk_specobject && attribute.type != tk_component && attribute.type != tk_attrref) continue;
    for (const std::string& value : attribute.values) {
      add(attribute.type == tk_attrref ? value.substr(0, value.rfind(qor::test::snapshot_detail::kReferenceSeparator))
                                       : value);
    }
  }
}

// True when a feature's links (and so the fathers and referrers they make) are the same.
bool SameLinks(const qor::test::FeatureState& a, const qor::test::FeatureState& b) {
  if (a.father != b.father) return false;
  for (const auto& [name, attribute] : a.attributes) {
    if (attribute.type != tk_specobject && attribute.type != tk_component && attribute.type != tk_attrref) continue;
    auto other = b.attributes.find(name);
    if (other == b.attributes.end() || !(other->second == attribute)) return false;
  }
  return a.attributes.size() == b.attributes.size();
}

// What a user reads of a feature but its father and referrers, which follow from the links and
// are checked apart (TouchedBookkeeping).
bool SameOwnState(const qor::test::FeatureState& a, const qor::test::FeatureState& b) {
  return a.alias == b.alias && a.upToDate == b.upToDate && a.pointedBy == b.pointedBy &&
         a.shapeModeler == b.shapeModeler && a.attributes == b.attributes;
}

// The subject read back after a step that may change only its attribute `name`: its father,
// alias, up-to-date state, referrers and that attribute read again, the rest as it was.
qor::test::FeatureState ReadSubjectAttribute(ZYMISpecObject* feature, const qor::test::FeatureState& before,
                                             const std::string& name, const qor::test::ObjectLabels& labels) {
  qor::test::FeatureState state = before;
  const ZYMISpecObject_var father = ZYMISpecObject_var::Adopt(feature->GetFather());
  state.father = labels.Of(father);
  if (ZYMIAlias_var alias(feature); alias) state.alias = alias->GetAlias().Str();
  state.upToDate = feature->IsUpToDate({});
  ZYMISpecAttrAccess_var access(feature);
  if (!access) return state;
  // A feature may link to itself: its referrers follow its own links.
  state.referrers.clear();
  if (const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(access->ListReferrers(IID_ZYMISpecObject, 0, 1)); list) {
    for (const ZYMBaseUnknown_var& referrer : *list) state.referrers.insert(labels.Of(referrer));
  }
  const ZYMISpecAttrKey_var key = qor::test::KeyOf(access, name.c_str());
  if (key) {
    state.attributes[name] = qor::test::snapshot_detail::ReadAttribute(access, key, labels);
  } else {
    state.attributes.erase(name);
  }
  return state;
}

// A feature that a step may reach only through links read back after it: its father and
// referrers read again, the rest as it was.
qor::test::FeatureState ReadLinkedTo(ZYMISpecObject* feature, const qor::test::FeatureState& before,
                                     const qor::test::ObjectLabels& labels) {
  qor::test::FeatureState state = before;
  const ZYMISpecObject_var father = ZYMISpecObject_var::Adopt(feature->GetFather());
  state.father = labels.Of(father);
  state.referrers.clear();
  ZYMISpecAttrAccess_var access(feature);
  if (!access) return state;
  if (const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(access->ListReferrers(IID_ZYMISpecObject, 0, 1)); list) {
    for (const ZYMBaseUnknown_var& referrer : *list) state.referrers.insert(labels.Of(referrer));
  }
  return state;
}

// The features a step touched, read back after it: those it was given (subject, value, list
// elements), and, for each of them whose links changed, those its links reached before the step
// and reach after it, whose referrers and fathers follow them. After a modeled step, of the
// subject only the attribute it writes (and its father, alias, up-to-date state and referrers),
// and of the other features only their fathers and referrers are read: the whole model read at
// the end of the input shows any other change. After a step the oracle does not model, the
// features it was given are read whole.
ModelState ReadTouched(const Handles& handles, const Inputs::Given& given, const qor::test::ObjectLabels& labels,
                       const ModelState& before, const qor::fuzz::Prediction& prediction) {
  ModelState read;
  const std::vector<std::string>& names = qor::test::ServiceAttributeNames();
  const bool modeled = prediction.expect != qor::fuzz::Expect::kUnknown;
  const std::string subject = labels.Of(given.subject);
  auto readOne = [&](const std::string& label, bool given) {
    auto known = before.features.find(label);
    if (known == before.features.end() || read.features.count(label)) return;
    if (!modeled && given) {
      read.features[label] = qor::test::ReadFeatureState(handles.at(label), names, labels);
    } else if (label == subject && !prediction.attribute.empty()) {
      read.features[label] = ReadSubjectAttribute(handles.at(label), known->second, prediction.attribute, labels);
    } else if (label == subject) {
      read.features[label] = qor::test::ReadFeatureState(handles.at(label), names, labels);
    } else {
      read.features[label] = ReadLinkedTo(handles.at(label), known->second, labels);
    }
  };
  std::vector<std::string> givenLabels = {subject};
  if (given.value) givenLabels.push_back(labels.Of(*given.value));
  if (given.list) {
    for (ZYMBaseUnknown* element : *given.list) givenLabels.push_back(labels.Of(element));
  }
  for (const std::string& label : givenLabels) readOne(label, true);
  std::set<std::string> reached;
  for (const std::string& label : givenLabels) {
    auto then = before.features.find(label);
    auto now = read.features.find(label);
    if (then == before.features.end() || now == read.features.end() || SameLinks(then->second, now->second)) continue;
    AddReached(then->second, before, reached);
    AddReached(now->second, before, reached);
  }
  for (const std::string& label : reached) readOne(label, false);
  return read;
}

// The documents' features by label, labelled as ReadModelState labels them, without reading
// them: when a step leaves them as they were, it made, deleted and renamed none.
Handles Members(const ServiceModel& model) {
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

// The fathers and referrers of the touched features against those the links of the whole state
// make: empty when they agree. Scans the links once and copies nothing.
std::string TouchedBookkeeping(const ModelState& state, const ModelState& touched) {
  std::map<std::string, std::set<std::string>> referrers;
  std::map<std::string, std::string> fathers;
  for (const auto& [label, feature] : state.features) {
    for (const auto& [name, attribute] : feature.attributes) {
      if (attribute.type != tk_specobject && attribute.type != tk_component && attribute.type != tk_attrref) continue;
      for (const std::string& value : attribute.values) {
        const std::string target = attribute.type == tk_attrref
                                       ? value.substr(0, value.rfind(qor::test::snapshot_detail::kReferenceSeparator))
                                       : value;
        if (!touched.features.count(target)) continue;
        referrers[target].insert(label);
        if (attribute.type == tk_component) fathers[target] = label;
      }
    }
  }
  std::string broken;
  for (const auto& [label, feature] : touched.features) {
    const std::string father = fathers.count(label) ? fathers[label] : "-";
    if (feature.father != father)
      broken += label + ": the father is " + feature.father + ", its links make " + father + "\n";
    if (feature.referrers != referrers[label]) broken += label + ": the referrers are not those the links make\n";
  }
  return broken;
}

// The features of `whole` that `part` holds, to print them.
ModelState Restricted(const ModelState& whole, const ModelState& part) {
  ModelState restricted;
  for (const auto& [label, feature] : part.features) {
    if (auto found = whole.features.find(label); found != whole.features.end())
      restricted.features[label] = found->second;
  }
  return restricted;
}

// The oracle's verdict on one step: the features read back after it (`after`: the touched ones,
// or all of them) against the state before and the prediction. Ends the fuzzing on a wrong state.
void CheckStep(const ServiceCall& call, const StepResult& result, const qor::fuzz::Prediction& prediction,
               const ModelState& before, const ModelState& after) {
  using qor::fuzz::Expect;
  auto wrong = [&](const std::string& what, const ModelState& expected) {
    Finding(call.service + " answered " + result.Text() + ": " + what + "\n" +
            qor::test::SnapshotDifference(qor::test::Render(Restricted(expected, after)), qor::test::Render(after)));
  };
  auto unchanged = [&] {
    for (const auto& [label, feature] : after.features) {
      auto found = before.features.find(label);
      if (found == before.features.end() || !(found->second == feature)) return false;
    }
    return true;
  };
  if (prediction.expect == Expect::kUnchanged) {
    if (!unchanged()) wrong("a call that changes nothing changed the model", before);
    return;
  }
  if (!result.Succeeded()) {
    if (!unchanged()) wrong("the call failed, yet the model changed", before);
    return;
  }
  if (prediction.expect == Expect::kMustFail) wrong("success, yet " + prediction.why, before);
  if (prediction.expect == Expect::kModeled) {
    // Each feature read as the prediction makes it, or as it was; fathers and referrers apart.
    bool right = true;
    for (const auto& [label, feature] : after.features) {
      auto made = prediction.expected.features.find(label);
      const qor::test::FeatureState& wanted =
          made != prediction.expected.features.end() ? made->second : before.features.at(label);
      right = right && SameOwnState(wanted, feature);
    }
    for (const auto& [label, feature] : prediction.expected.features) right = right && after.features.count(label);
    if (!right) {
      ModelState expected = before;
      for (const auto& [label, feature] : prediction.expected.features) expected.features[label] = feature;
      qor::test::DeriveFathersAndReferrers(expected);
      wrong("the model is not what the call must make", expected);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qor::test::ServiceEnvironment environment;
  std::error_code ignored;
  std::filesystem::remove(environment.EventLog().DefaultLog(), ignored);  // the log would only grow

  ByteReader bytes(data, size);
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  {
    ServiceModel model;
    std::vector<ZYMBaseUnknown_var> extras;
    GrowModel(model, bytes, extras);
    std::vector<ZYMBaseUnknown*> pool = model.Objects();
    for (const ZYMBaseUnknown_var& extra : extras) pool.push_back(extra);

    qor::embedded::FaultPlan plan;
    if (const std::uint8_t flags = bytes.Byte(); flags & 0x80) {
      plan.failAt = 1 + bytes.Byte();
      plan.kind = flags & 0x01 ? qor::embedded::FaultKind::kFailureCode : qor::embedded::FaultKind::kThrow;
      plan.fromThenOn = (flags & 0x02) != 0;
      plan.code = kInjectedCode;
    }
    FaultSchedule faults(plan);
    EventLines eventLines(environment.EventLog().DefaultLog());
    qor::test::ObjectLabels labels;
    Handles handles;
    ModelState state = model.State(&labels, &handles);
    // The extra features are linked by the platform itself: a model it lets them break is the
    // platform's finding, and no step can be judged on it.
    if (const std::string broken = model.Broken(state); !broken.empty()) {
      Finding("the model grown through the platform is broken:\n" + broken);
      return 0;
    }
    const std::vector<ServiceCall>& calls = ServiceCalls();
    bool sound = true;
    for (int step = 0; step < kMostSteps && !bytes.Empty(); ++step) {
      const ServiceCall& call = calls[bytes.Byte() % calls.size()];
      Inputs in;
      ChooseInputs(model, pool, bytes, in);
      faults.Arm();
      const StepResult result = RunStep(call, model, in);
      const long long injected = qor::embedded::FaultsInjected();
      faults.Disarm();
      if (WithoutOracle()) continue;
      const Inputs::Given& given = in.GivenArguments();
      const qor::fuzz::Prediction prediction = qor::fuzz::Predict(call.service, state, labels, given);
      if (Tracing()) Trace(step, call, result, given, labels, injected);
      // A step the oracle does not model may make, delete or rename features: then the whole
      // model is read back. Any other step is judged on the features it touched. A step that only
      // reads must change nothing: the whole model read at the end of the input shows if it did.
      const bool whole = prediction.expect == qor::fuzz::Expect::kUnknown && !(Members(model) == handles);
      const bool reads = prediction.expect == qor::fuzz::Expect::kUnchanged;
      qor::test::ObjectLabels labelsAfter;
      Handles handlesAfter;
      ModelState after = whole   ? model.State(&labelsAfter, &handlesAfter)
                         : reads ? ModelState()
                                 : ReadTouched(handles, given, labels, state, prediction);
      CheckStep(call, result, prediction, state, after);
      eventLines.Check(call, result, prediction, injected);
      bool changed = whole && !(after == state);
      for (const auto& [label, feature] : after.features) {
        changed = changed || (!whole && !(state.features.at(label) == feature));
      }
      // A step that left the model as it was cannot have broken it. After one that changed the
      // touched features, their fathers and referrers must be those the links make; after one
      // that may have changed anything, every invariant of the whole model is checked, and the
      // consistency check runs.
      std::string broken;
      if (whole) {
        state = std::move(after);
        labels = std::move(labelsAfter);
        handles = std::move(handlesAfter);
        if (changed) broken = model.Broken(state);
      } else {
        for (const auto& [label, feature] : after.features) state.features[label] = feature;
        if (changed) broken = TouchedBookkeeping(state, after);
      }
      if (!broken.empty()) {
        Finding(call.service + " (" + result.Text() + ") left the model broken:\n" + broken);
        sound = false;
        break;  // the steps after it would only report the same again
      }
    }
    // The whole model once more: a step that changed a feature it was not given shows here.
    if (sound && !WithoutOracle()) {
      const ModelState whole = model.State();
      if (!(whole == state)) {
        Finding("a step of this input changed features it was not given (QOR_FUZZ_TRACE=1 shows the steps):\n" +
                qor::test::SnapshotDifference(qor::test::Render(state), qor::test::Render(whole)));
      } else if (const std::string broken = model.Broken(whole); !broken.empty()) {
        Finding("the model is broken at the end of the input:\n" + broken);
      }
    }
  }
  const ZYMRuntimeCounts after = ZYMGetRuntimeCounts();
  if (!(after == before)) {
    Fail("references not given back: live objects " + std::to_string(before.liveObjects) + " -> " +
         std::to_string(after.liveObjects) + ", references " + std::to_string(before.references) + " -> " +
         std::to_string(after.references));
  }
  return 0;
}
