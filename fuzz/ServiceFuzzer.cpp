// libFuzzer harness: random sequences of the library's public services over a random small model
// on the embedded platform, with random arguments (null and foreign objects, empty handles, odd
// names and indexes, unbound out-handlers) and, now and then, a platform operation that fails.
//
// An oracle (ServiceOracle.h) holds every step to what it must do, incrementally: after a step
// only what it may have changed is read back (StepReadBack.h): for a step the oracle models, the
// one attribute (or the alias, or the up-to-date state) of the subject it writes, and for a link
// the fathers and referrers of the features the link names before and after it; for a step it
// does not model, the features it was given, whole, and, when it made or deleted features, those
// it made and those that referred to what it deleted. What was read must be exactly what the step
// must make when it reports success and exactly what it was when it reports a failure; the
// fathers and referrers read must be those the links make (from the state before, which was
// sound, and the features whose links changed). A step that fails, or only reads, must give back
// every object and reference it took. Every event line a step writes must be one refusal, one
// JSON object. At the start and end of a sample of the inputs (the first of each process, then
// one in QOR_FUZZ_WHOLE_EVERY) the whole model is read back and must be the state the steps left
// (so a step that changed what it was not to change is caught there), and the modeler's
// consistency check runs; the other inputs start from the state of the model as built, read
// once per process, and only what GrowModel added is read. Then the model is freed, and every
// object and reference it made must be gone. A service that raises where it may not, or answers a code that no
// platform operation or service defines, also stops the fuzzer; the address and
// undefined-behaviour sanitizers catch the rest.
//
// The read guard's gate is the process's: fuzz/run.sh runs half its time with it closed and half
// with it open (QOR_TEST_MODE=1). The pad of the model refuses every access check.
//
// Input, read from the front, a missing byte reading as 0:
//   model:  count (mod 5), then per extra feature: type, document, attribute, target
//   fault:  flags (bit 7 arms a fault: bit 0 answers a code instead of raising, bit 1 keeps
//           failing from then on), then the operation number, when armed
//   steps:  row, argument mask, interface flag, then one choice byte per argument the mask names
#include <sys/stat.h>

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

#include "CountsLeft.h"
#include "QOREmbeddedFaults.h"
#include "ServiceModel.h"
#include "ServiceOracle.h"
#include "ServiceTable.h"
#include "StepReadBack.h"

namespace {

using qor::fuzz::Handles;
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

// How an input is run: first with the incremental checks alone; an input that finds something
// there is run again with the whole model also read back and compared after every step, so that
// the finding names the step that did it (an incremental check may see a change only at a later
// step that reads the same place, or at the end of the input).
enum class Pass { kIncremental, kWholeAfterEachStep };
Pass pass = Pass::kIncremental;
std::optional<std::string> held;  // the first finding of the incremental pass
long long findings = 0;           // reported by the other pass

// A step that did not keep its promise: in the incremental pass, held (the input ends, to be run
// again); otherwise it stops the fuzzer, or, with QOR_FUZZ_KEEP_GOING=1 (to survey what a run
// finds), is printed once per kind (its first line) and the run goes on.
void Finding(const std::string& what) {
  if (pass == Pass::kIncremental) {
    if (!held) held = what;
    return;
  }
  ++findings;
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
// JSON object; when no fault was injected, as many as the refusals the step had to make. Only
// the feature writes may add lines, so in the incremental pass the log is looked at after those
// and at the end of the input (a line another step wrote shows there, and the second pass, which
// looks after every step, names the step); `eachStep` looks after every step.
class EventLines {
 public:
  EventLines(std::string path, bool eachStep) : path_(std::move(path)), eachStep_(eachStep) {}
  void Check(const ServiceCall& call, const StepResult& result, const qor::fuzz::Prediction& prediction,
             long long faults) {
    const bool refuses = call.service.rfind("QORUtSpecAccess::SetFeature", 0) == 0;
    if (!refuses && !eachStep_) return;
    // Only what the step added to the log is read: most steps add nothing. (A plain stat: the
    // file-system library's would make a path and its allocations on every step.)
    const std::vector<std::string> lines = Added();
    CheckLines(call.service, lines);
    const std::size_t added = lines.size();
    if (added > 0 && !refuses) Finding(call.service + " wrote " + std::to_string(added) + " event lines");
    if (faults == 0 && refuses && prediction.expect == qor::fuzz::Expect::kMustFail &&
        prediction.why == "a feature of another model" && added != 1 && result.outcome) {
      Finding(call.service + " refused a feature of another model with " + std::to_string(added) + " event lines");
    }
  }

  // At the end of the input: no step but a feature write may have added a line.
  void CheckEnd() {
    if (eachStep_) return;
    const std::vector<std::string> lines = Added();
    CheckLines("a step of this input", lines);
    if (!lines.empty()) Finding("a step of this input wrote " + std::to_string(lines.size()) + " event lines");
  }

 private:
  // The lines added since the log was last read.
  std::vector<std::string> Added() {
    struct stat status {};
    const bool found = ::stat(path_.c_str(), &status) == 0;
    const auto size = found ? static_cast<std::uintmax_t>(status.st_size) : 0;
    std::vector<std::string> lines;
    if (found && size > read_) {
      std::ifstream log(path_, std::ios::binary);
      log.seekg(static_cast<std::streamoff>(read_));
      for (std::string line; std::getline(log, line);) lines.push_back(line);
      read_ = size;
    }
    return lines;
  }
  void CheckLines(const std::string& service, const std::vector<std::string>& lines) {
    for (const std::string& text : lines) {
      const nlohmann::json line = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
      const bool refusal = line.is_object() && line.size() == 1 && line.contains("error") &&
                           line["error"].is_string() && line["error"].get<std::string>().rfind(kRefusal, 0) == 0;
      if (!refusal) Finding(service + " wrote an event line that is no refusal: " + text);
    }
  }

  static constexpr const char* kRefusal = "Setting a feature from a different model into the attribute ";
  std::string path_;
  bool eachStep_;
  std::uintmax_t read_ = 0;  // bytes of the log read so far
};

// The labels of the objects a step was given: its subject, its value and its list's elements.
std::vector<std::string> GivenLabels(const Inputs::Given& given, const qor::test::ObjectLabels& labels) {
  std::vector<std::string> named = {labels.Of(given.subject)};
  if (given.value) named.push_back(labels.Of(*given.value));
  if (given.list) {
    for (ZYMBaseUnknown* element : *given.list) named.push_back(labels.Of(element));
  }
  return named;
}

// The state of the model as ServiceModel builds it, read and checked once per process, on the
// first model built (before GrowModel adds to it).
const ModelState& AsBuilt(const ServiceModel& model) {
  static const ModelState asBuilt = [&] {
    ModelState read = model.State();
    if (const std::string broken = model.Broken(read); !broken.empty())
      Fail("the model as built is broken:\n" + broken);
    return read;
  }();
  return asBuilt;
}

// The state of the model at the start of an input, its labels and its features by label; empty
// when it is sound, or else what is broken. `built`: the features of the model as ServiceModel
// builds it, before GrowModel added any (not needed when `whole`).
//
// With `whole`, the model is read whole and the modeler's consistency check runs on it. Otherwise
// the model as built is known: every ServiceModel is built by the same steps, so it equals the
// state read (and checked) once per process, and only what GrowModel added is read: the features
// it made, whole, and the fathers and referrers of what their links reach.
std::string StartingState(const ServiceModel& model, const Handles& built, bool whole, ModelState& state,
                          qor::test::ObjectLabels& labels, Handles& handles) {
  if (whole || WithoutOracle()) {
    state = WithoutOracle() ? ModelState{} : model.State(&labels, &handles);
    return WithoutOracle() ? std::string() : model.Broken(state);
  }
  const ModelState& asBuilt = AsBuilt(model);
  handles = qor::fuzz::Members(model);
  labels = qor::fuzz::LabelsOf(handles);
  if (handles.size() == built.size()) {
    state = asBuilt;
    return {};
  }
  ModelState read;
  std::vector<std::string> gone;
  if (!qor::fuzz::ReadMembershipChange(handles, built, {}, labels, asBuilt, read, gone)) {
    state = model.State(&labels, &handles);  // not expected: a feature of the model as built renamed
    return model.Broken(state);
  }
  state = asBuilt;
  std::string broken = qor::fuzz::Bookkeeping(asBuilt, read, gone);
  for (auto& [label, feature] : read.features) state.features[label] = std::move(feature);
  return broken;
}

// Runs one input in the pass `pass`; `wholeChecks`: the whole model is read and checked at the
// start and at the end of the input (see WholeChecksDue).
void RunInput(const std::uint8_t* data, std::size_t size, bool wholeChecks) {
  static qor::test::ServiceEnvironment environment;
  const bool eachStepWhole = pass == Pass::kWholeAfterEachStep;
  std::error_code ignored;
  std::filesystem::remove(environment.EventLog().DefaultLog(), ignored);  // the log would only grow

  ByteReader bytes(data, size);
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  {
    ServiceModel model;
    if (!WithoutOracle()) (void)AsBuilt(model);
    const Handles built = wholeChecks ? Handles{} : qor::fuzz::Members(model);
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
    EventLines eventLines(environment.EventLog().DefaultLog(), eachStepWhole);
    qor::test::ObjectLabels labels;
    Handles handles;
    ModelState state;
    // The extra features are linked by the platform itself: a model it lets them break is the
    // platform's finding, and no step can be judged on it.
    if (const std::string broken = StartingState(model, built, wholeChecks, state, labels, handles); !broken.empty()) {
      Finding("the model grown through the platform is broken:\n" + broken);
      return;
    }
    const std::vector<ServiceCall>& calls = ServiceCalls();
    static const std::vector<qor::fuzz::RowOracle> rows = [&] {
      std::vector<qor::fuzz::RowOracle> all;
      for (const ServiceCall& call : calls) all.push_back(qor::fuzz::RowOracleFor(call.service));
      return all;
    }();
    bool sound = true;
    for (int step = 0; step < kMostSteps && !bytes.Empty(); ++step) {
      const std::size_t row = bytes.Byte() % calls.size();
      const ServiceCall& call = calls[row];
      Inputs in;
      ChooseInputs(model, pool, bytes, in);
      const ZYMRuntimeCounts countsBefore = WithoutOracle() ? ZYMRuntimeCounts{} : ZYMGetRuntimeCounts();
      faults.Arm();
      const StepResult result = RunStep(call, model, in);
      const long long injected = qor::embedded::FaultsInjected();
      faults.Disarm();
      if (WithoutOracle()) continue;
      const Inputs::Given& given = in.GivenArguments();
      // Under a fault that keeps failing, a row that undoes what it wrote may fail to undo it, and
      // a row may raise an injected error when its work is done: then what it left is read back
      // like the result of a step the oracle does not model.
      const bool partWritten =
          injected > 0 && !result.Succeeded() &&
          ((rows[row].mayLeavePartWritten && plan.fromThenOn) || (rows[row].mayRaiseWhenDone && result.raised));
      const qor::fuzz::Prediction prediction =
          partWritten ? qor::fuzz::Prediction{} : qor::fuzz::Predict(rows[row], state, labels, given);
      if (Tracing()) Trace(step, call, result, given, labels, injected);
      // A step that fails, or only reads the model, makes and keeps nothing: every object and
      // reference it took is given back when it returns. (The navigation rows read the model but
      // make tree nodes, which the tree keeps; a part-written model holds what was written.)
      const bool readsOnly =
          prediction.expect == qor::fuzz::Expect::kUnchanged && call.service.rfind("QORUtNavigationServices::", 0) != 0;
      if ((!result.Succeeded() && !partWritten) || readsOnly) {
        if (const std::string left = qor::fuzz::CountsLeft(countsBefore, ZYMGetRuntimeCounts()); !left.empty()) {
          Finding(call.service + " (" + result.Text() + ") kept what it took\n" + left);
        }
      }
      // A step the oracle does not model may make, delete or rename features: then what it made,
      // what it was given and what referred to what it deleted is read back, or, after a rename,
      // the whole model. Any other step is judged on what it may have changed (StepReadBack.h).
      // A step that only reads must change nothing: the whole model read at the end of the input
      // shows if it did.
      const bool unknown = prediction.expect == qor::fuzz::Expect::kUnknown;
      Handles members;
      const bool moved = unknown && !qor::fuzz::SameMembers(model, handles);
      if (moved) members = qor::fuzz::Members(model);
      // An unmodeled step that can write only one attribute of its subject is read back on that
      // attribute alone, like a modeled one.
      const std::string subject = labels.Of(given.subject);
      const std::string reached =
          unknown && !moved ? qor::fuzz::AttributeReached(call.service, given, prediction, state, subject) : "";
      const qor::fuzz::Prediction oneAttribute{.aspect = qor::fuzz::Aspect::kAttribute, .attribute = reached};
      const qor::fuzz::Prediction& aspect = reached.empty() ? prediction : oneAttribute;
      // The common case is checked without copying a feature (AspectHolds); a step it does not
      // hold for is judged again the full way below, which words the finding.
      if (!moved && !eachStepWhole && (!unknown || !reached.empty()) &&
          prediction.expect != qor::fuzz::Expect::kUnchanged &&
          qor::fuzz::AspectHolds(handles, subject, labels, state, aspect, result.Succeeded())) {
        eventLines.Check(call, result, prediction, injected);
        if (held) break;
        continue;
      }
      ModelState after;
      std::vector<std::string> gone;
      bool whole = false;
      qor::test::ObjectLabels labelsAfter;
      if (moved) {
        labelsAfter = qor::fuzz::LabelsOf(members);
        whole = !qor::fuzz::ReadMembershipChange(members, handles, GivenLabels(given, labels), labelsAfter, state,
                                                 after, gone);
        if (whole) after = model.State(&labelsAfter, &members);
      } else if (unknown && reached.empty()) {
        after = qor::fuzz::ReadGivenFeatures(handles, GivenLabels(given, labels), labels, state);
      } else if (prediction.expect != qor::fuzz::Expect::kUnchanged) {
        after = qor::fuzz::ReadModeledAspect(handles, subject, labels, state, aspect);
      }
      if (const std::string wrong = qor::fuzz::StepVerdict(call.service, result.Text(), result.Succeeded(), partWritten,
                                                           prediction, state, after);
          !wrong.empty()) {
        Finding(wrong);
      }
      eventLines.Check(call, result, prediction, injected);
      // A step that left the model as it was cannot have broken it. After one that changed the
      // links of what was read, the fathers and referrers read must be those the links make
      // (after a whole read, of every feature). The platform's consistency check runs on the
      // whole model at the end of the input.
      std::string broken;
      if (whole) {
        broken = qor::test::LinkBookkeepingDifference(after);
        state = std::move(after);
      } else {
        broken = qor::fuzz::Bookkeeping(state, after, gone);
        for (const std::string& label : gone) state.features.erase(label);
        for (auto& [label, feature] : after.features) state.features[label] = std::move(feature);
      }
      if (moved) {
        labels = std::move(labelsAfter);
        handles = std::move(members);
      }
      if (broken.empty() && eachStepWhole) {
        ModelState entire = model.State();
        if (!(entire == state)) {
          Finding(call.service + " (" + result.Text() + ") changed what it was not to change:\n" +
                  qor::test::SnapshotDifference(qor::test::Render(state), qor::test::Render(entire)));
          state = std::move(entire);
        }
        broken = model.Broken(state);
      }
      if (!broken.empty()) {
        Finding(call.service + " (" + result.Text() + ") left the model broken:\n" + broken);
        sound = false;
        break;  // the steps after it would only report the same again
      }
      if (held) break;  // the input is run again, with the whole model read after each step
    }
    if (!held && !WithoutOracle()) eventLines.CheckEnd();
    // The whole model once more: a step that changed what it was not to change shows here.
    if (sound && !held && wholeChecks && !WithoutOracle()) {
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
    const std::string left = "references not given back: live objects " + std::to_string(before.liveObjects) + " -> " +
                             std::to_string(after.liveObjects) + ", references " + std::to_string(before.references) +
                             " -> " + std::to_string(after.references);
    if (pass == Pass::kIncremental) {
      Finding(left);
    } else {
      Fail(left);
    }
  }
}

// Whether the next input reads the whole model at its start and end, with the modeler's
// consistency check: the first input of each process (so an input given alone, as a reproducer
// is, always has every check), then one input in QOR_FUZZ_WHOLE_EVERY (default 8; 1: every
// input). Between them, each step is checked on what it may have changed (StepReadBack.h); a
// change outside that, or a break only the consistency check sees, is found at the next input
// that makes the same change and is checked whole: the same rows run in most inputs.
bool WholeChecksDue() {
  static const long long every = [] {
    const char* value = std::getenv("QOR_FUZZ_WHOLE_EVERY");
    const long long parsed = value ? std::atoll(value) : 0;
    return parsed > 0 ? parsed : 8;
  }();
  static long long inputs = 0;
  return inputs++ % every == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A traced input is run once, with every check, so that its steps are printed once.
  pass = Tracing() ? Pass::kWholeAfterEachStep : Pass::kIncremental;
  held.reset();
  RunInput(data, size, WholeChecksDue() || pass == Pass::kWholeAfterEachStep);
  if (held) {
    const std::string first = *held;
    held.reset();
    const long long reported = findings;
    pass = Pass::kWholeAfterEachStep;
    RunInput(data, size, true);
    // The second pass reports what it finds; should it find nothing, the first pass's finding is
    // reported as it was.
    if (findings == reported) Finding(first);
  }
  return 0;
}
