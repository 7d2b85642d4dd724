// Every public service of the library, once, as a row that runs it on a ServiceModel: the fault
// injection table, the bad-input table and the fuzzer all run these rows, so a service added to
// the library is one new row here.
//
// A row runs its service with the model's objects, unless the Inputs say otherwise: a test or the
// fuzzer replaces one argument (the object the service works on, the value it stores, a name, an
// index, an out-handler, ...) and the row tells what the service must answer then (its Rule).
// Inputs also record which arguments a row takes, so a table finds the services that take a
// null feature pointer, an index, a name, ... by running each row once.
#pragma once

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ModelSnapshot.h"
#include "QORAppUtilities.h"
#include "QOREmbeddedFaults.h"
#include "QORUtGatherFatherless.h"
#include "QORUtNavigationServices.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "ServiceModel.h"
#include "ZYMError.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

// The gtest name of a service's row: its letters and digits, other runs of characters as one '_'.
inline std::string ServiceTestName(const std::string& service) {
  std::string name;
  for (char c : service) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// What a service answered: a result code, a yes or no (true, a handle or a text that is not
// empty, a nonzero count or type), or nothing (a service without a result).
struct Outcome {
  enum class Kind { kNone, kCode, kAnswer };
  Kind kind = Kind::kNone;
  HRESULT code = S_OK;
  bool answer = false;

  static Outcome Code(HRESULT result) { return {Kind::kCode, result, false}; }
  static Outcome Answer(bool yes) { return {Kind::kAnswer, S_OK, yes}; }
  static Outcome None() { return {}; }
  friend bool operator==(const Outcome& a, const Outcome& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::kCode) return a.code == b.code;
    return a.kind == Kind::kNone || a.answer == b.answer;
  }
  std::string Text() const {
    char text[32];
    switch (kind) {
      case Kind::kCode:
        std::snprintf(text, sizeof text, "code 0x%08X", static_cast<unsigned>(code));
        return text;
      case Kind::kAnswer:
        return answer ? "answer yes" : "answer no";
      case Kind::kNone:
        break;
    }
    return "no result";
  }
};

// The arguments of one run: the model's own unless replaced. Each accessor notes that the row
// takes that kind of argument.
class Inputs {
 public:
  enum Slot : unsigned {
    kSubject = 1u << 0,     // the object the service works on (a pointer, or a handle)
    kValue = 1u << 1,       // an object handle the service stores, compares or looks for
    kText = 1u << 2,        // every name and text the service takes
    kIndex = 1u << 3,       // an index, position or mode
    kOut = 1u << 4,         // an out-handler
    kOutPointer = 1u << 5,  // out pointers (all of them at once)
    kContainer = 1u << 6,   // a container handle
    kList = 1u << 7,        // a list of object handles to store or test
    kInterface = 1u << 8,   // an interface identifier
  };
  enum class OutForm { kBound, kUnbound, kTargetOnly, kAssignmentOnly };

  std::optional<ZYMBaseUnknown*> subject;
  std::optional<ZYMBaseUnknown_var> value;
  std::optional<std::string> text;
  std::optional<int> index;
  OutForm out = OutForm::kBound;
  bool nullOutPointer = false;
  std::optional<ZYMIContainer_var> container;
  std::optional<ZYMListValZYMBaseUnknown_var> list;
  std::optional<IID> interfaceId;

  ZYMBaseUnknown* Subject(ZYMBaseUnknown* model) const {
    used_ |= kSubject;
    return given_.subject = subject ? *subject : model;
  }
  ZYMBaseUnknown_var SubjectHandle(ZYMBaseUnknown* model) const { return ZYMBaseUnknown_var(Subject(model)); }
  ZYMBaseUnknown_var Value(ZYMBaseUnknown* model) const {
    used_ |= kValue;
    ZYMBaseUnknown_var given = value ? *value : ZYMBaseUnknown_var(model);
    given_.value = given.get();
    return given;
  }
  ZYMUnicodeString Text(const char* model) const {
    used_ |= kText;
    given_.texts.emplace_back(model, text ? *text : std::string(model));
    return ZYMUnicodeString(given_.texts.back().second);
  }
  int Index(int model) const {
    used_ |= kIndex;
    return *(given_.index = index ? *index : model);
  }
  template <class I>
  QORUtHandlerOut Out(ZYMVar<I>& handle) const {
    used_ |= kOut;
    switch (out) {
      case OutForm::kBound:
        return QORUtHandlerOut(handle);
      case OutForm::kUnbound:
        return QORUtHandlerOut();
      case OutForm::kTargetOnly:
        return QORUtHandlerOut(&handle, nullptr);
      case OutForm::kAssignmentOnly:
        return QORUtHandlerOut(nullptr, &AssignToBaseHandle);
    }
    return QORUtHandlerOut();
  }
  template <class T>
  T* OutPointer(T* model) const {
    used_ |= kOutPointer;
    return nullOutPointer ? nullptr : model;
  }
  ZYMIContainer_var Container(const ZYMIContainer_var& model) const {
    used_ |= kContainer;
    return container ? *container : model;
  }
  ZYMListValZYMBaseUnknown_var List(std::initializer_list<ZYMBaseUnknown*> model) const {
    used_ |= kList;
    ZYMListValZYMBaseUnknown_var handles;
    if (list) {
      handles = *list;
    } else {
      for (ZYMBaseUnknown* object : model) handles.Append(ZYMBaseUnknown_var(object));
    }
    given_.list.emplace();
    for (const ZYMBaseUnknown_var& element : handles) given_.list->push_back(element.get());
    return handles;
  }
  const IID& Interface(const IID& model) const {
    used_ |= kInterface;
    return interfaceId ? *interfaceId : model;
  }

  unsigned Used() const { return used_; }

  // The arguments a run gave its service, the model's or the replaced ones: what an oracle needs
  // to tell what the call must do. Objects are kept without a reference (the run's references
  // stay as the service left them); they live as long as the model.
  struct Given {
    ZYMBaseUnknown* subject = nullptr;
    std::optional<ZYMBaseUnknown*> value;
    std::vector<std::pair<std::string, std::string>> texts;  // (the model's text, the text given)
    std::optional<int> index;
    std::optional<std::vector<ZYMBaseUnknown*>> list;
    // The text given in place of the model's text `model`, or nothing.
    std::optional<std::string> TextFor(const std::string& model) const {
      for (const auto& [own, given] : texts) {
        if (own == model) return given;
      }
      return std::nullopt;
    }
  };
  const Given& GivenArguments() const { return given_; }

 private:
  static void AssignToBaseHandle(void* target, const ZYMBaseUnknown_var& value) {
    *static_cast<ZYMBaseUnknown_var*>(target) = value;
  }
  mutable unsigned used_ = 0;
  mutable Given given_;
};

// What a service is documented to answer. A table checks each run against it. The fields, in
// three groups (every one has a default, so a row names only what sets it apart):
//   - the answer on the model as built, and the answers it may give at all: `expected`, `codes`
//     (its own codes), `platformCodes` (a platform write's code passed on unchanged);
//   - what becomes of a failing platform operation: `failureReachesCaller` (when every operation
//     fails from some point on, the service fails too), `resultIgnoresFaults` (the answer stays
//     `expected`), `catchesPlatformErrors` (a raised error becomes E_FAIL), `keepsCounts` (false for a
//     service that stores, creates or removes objects), `logsRefusal` (one event line per call),
//     `raisesAfterCompleting` (an error raised after the change is made reaches the caller over it);
//   - the answer to each bad argument the bad-input table tries, where the contract names it:
//     `nullSubject`, `otherSubject`, `emptyValue`, `unboundOut`, `nullOutPointer`, `emptyContainer`,
//     `unknownInterface`, `badIndex`, `indexPlusOne` (a 0-based index sent as index + 1, so INT_MAX
//     is refused), `raisesOnEmptyContainer` (an empty container handle raises the null-handle error).
// One row, the element write of an integer list: success on the model, E_INVALIDARG for a null
// feature, platform codes passed on, failure reported when the platform keeps failing, INT_MAX
// refused:
//   {"QORUtSpecAccess::SetIntArr (element)",
//    [](M_& m, const Inputs& in) { return Code(A::SetIntArr(in.Subject(m.pad), in.Text("Ints"), in.Index(1), 8)); },
//    {.expected = Code(S_OK), .codes = {S_OK, E_INVALIDARG}, .platformCodes = true,
//     .failureReachesCaller = true, .nullSubject = Code(E_INVALIDARG), .indexPlusOne = true}}
// (the table writes that rule as ElementWrite()).
struct Rule {
  Outcome expected{};                     // on the model as built, with the model's arguments
  std::vector<HRESULT> codes{};           // the codes the service itself may answer
  bool platformCodes = false;             // codes of the platform come back unchanged
  bool failureReachesCaller = false;      // when every code-answering operation fails, so does the service
  bool resultIgnoresFaults = false;       // a failure answered by the platform leaves the result as expected
  std::optional<Outcome> nullSubject{};   // for a null object or an empty handle
  std::optional<Outcome> otherSubject{};  // for an object that offers nothing (not a feature)
  std::optional<Outcome> emptyValue{};    // for an empty value handle
  std::optional<Outcome> unboundOut{};    // for an out-handler that is not bound
  std::optional<Outcome> nullOutPointer{};
  std::optional<Outcome> emptyContainer{};
  std::optional<Outcome> unknownInterface{};
  std::optional<Outcome> badIndex{};    // for every index the table tries (-1, 0, INT_MIN, INT_MAX)
  bool indexPlusOne = false;            // takes a 0-based index and asks the platform for index + 1
  bool catchesPlatformErrors = false;   // turns a platform error into a result code
  bool raisesOnEmptyContainer = false;  // an empty container handle raises the null-handle error
  bool keepsCounts = true;              // stores, creates and removes no object: references as found
  bool logsRefusal = false;             // refuses a feature of another model: one event line per call
  // Update: an error raised while leaving the compatibility context, after the feature was brought up
  // to date, is raised again to the caller (the model then holds the complete change).
  bool raisesAfterCompleting = false;
};

using ServiceRun = Outcome (*)(ServiceModel& model, const Inputs& in);

struct ServiceCall {
  std::string service;  // "Class::Service" and, for an overload or a second path, what differs
  ServiceRun run;
  Rule rule;
};

namespace service_rows {

inline Outcome Code(HRESULT result) { return Outcome::Code(result); }
inline Outcome Answer(bool yes) { return Outcome::Answer(yes); }
inline Outcome None() { return Outcome::None(); }

// Collects the names that GetFatherlessFeatureCount reports.
class NameGatherer final : public QORUtGatherFatherless {
 public:
  void Gather(const ZYMUnicodeString& displayName) override { names.push_back(displayName.Str()); }
  std::vector<std::string> names;
};

inline Rule Read(Outcome refusal = Code(E_INVALIDARG)) {
  return {.expected = Code(S_OK), .codes = {S_OK, E_INVALIDARG}, .nullSubject = refusal};
}
inline Rule ElementRead() {
  Rule rule = Read();
  rule.nullOutPointer = Code(E_INVALIDARG);
  rule.indexPlusOne = true;
  return rule;
}
inline Rule Write(std::vector<HRESULT> codes = {S_OK, E_INVALIDARG}, Outcome refusal = Code(E_INVALIDARG)) {
  return {.expected = Code(S_OK),
          .codes = std::move(codes),
          .platformCodes = true,
          .failureReachesCaller = true,
          .nullSubject = refusal};
}
inline Rule ElementWrite() {
  Rule rule = Write();
  rule.indexPlusOne = true;
  return rule;
}
inline Rule Query(bool expected) { return {.expected = Answer(expected), .nullSubject = Answer(false)}; }
inline Rule NoResult() { return {.expected = None()}; }
inline Rule NavigationAction() {
  return {.expected = Code(S_OK),
          .codes = {S_OK},
          .resultIgnoresFaults = true,
          .nullSubject = Code(S_OK),
          .keepsCounts = false};
}
template <class Edit>
Rule With(Rule rule, Edit edit) {
  edit(rule);
  return rule;
}

inline const std::vector<HRESULT> kFeatureWriteCodes = {S_OK, S_FALSE, E_FAIL, E_INVALIDARG};

}  // namespace service_rows

// The rows, in the order of the public headers.
inline const std::vector<ServiceCall>& ServiceCalls() {
  using namespace service_rows;
  using A = QORUtSpecAccess;
  using M = QORUtSpecManagement;
  using N = QORUtNavigationServices;
  using M_ = ServiceModel;
  static const std::vector<ServiceCall> rows = {
      // --- Process flags: the value is given back, so no other test sees a change. -------------
      {"QORUtSpecAccess::GetDraggingUnderWay", [](M_&, const Inputs&) { return (void)A::GetDraggingUnderWay(), None(); },
       NoResult()},
      {"QORUtSpecAccess::SetDraggingUnderWay",
       [](M_&, const Inputs&) { return (void)A::SetDraggingUnderWay(A::SetDraggingUnderWay(true)), None(); },
       NoResult()},
      {"QORUtSpecAccess::GetMotionSimulationUnderWay",
       [](M_&, const Inputs&) { return (void)A::GetMotionSimulationUnderWay(), None(); }, NoResult()},
      {"QORUtSpecAccess::SetMotionSimulationUnderWay",
       [](M_&, const Inputs&) {
         return (void)A::SetMotionSimulationUnderWay(A::SetMotionSimulationUnderWay(true)), None();
       },
       NoResult()},

      // --- Scalars. ------------------------------------------------------------------------------
      {"QORUtSpecAccess::GetBool",
       [](M_& m, const Inputs& in) {
         bool value = false;
         return Code(A::GetBool(in.Subject(m.pad), in.Text("Flag"), in.OutPointer(&value)));
       },
       With(Read(), [](Rule& r) { r.nullOutPointer = Code(S_OK); })},
      {"QORUtSpecAccess::GetInt",
       [](M_& m, const Inputs& in) {
         int value = 0;
         return Code(A::GetInt(in.Subject(m.pad), in.Text("Count"), in.OutPointer(&value)));
       },
       With(Read(), [](Rule& r) { r.nullOutPointer = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::GetDouble",
       [](M_& m, const Inputs& in) {
         double value = 0;
         return Code(A::GetDouble(in.Subject(m.pad), in.Text("Length"), in.OutPointer(&value)));
       },
       With(Read(), [](Rule& r) { r.nullOutPointer = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::GetString",
       [](M_& m, const Inputs& in) {
         ZYMUnicodeString value("before");
         return Code(A::GetString(in.Subject(m.pad), in.Text("Label"), in.OutPointer(&value)));
       },
       With(Read(), [](Rule& r) { r.nullOutPointer = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::SetBool",
       [](M_& m, const Inputs& in) { return Code(A::SetBool(in.Subject(m.pad), in.Text("Flag"), false)); }, Write()},
      {"QORUtSpecAccess::SetInt",
       [](M_& m, const Inputs& in) { return Code(A::SetInt(in.Subject(m.pad), in.Text("Count"), 7)); }, Write()},
      {"QORUtSpecAccess::SetDouble",
       [](M_& m, const Inputs& in) { return Code(A::SetDouble(in.Subject(m.pad), in.Text("Length"), 1.5)); },
       Write()},
      {"QORUtSpecAccess::SetString",
       [](M_& m, const Inputs& in) {
         return Code(A::SetString(in.Subject(m.pad), in.Text("Label"), in.Text("written")));
       },
       Write()},
      {"QORUtSpecAccess::GetAttributeType",
       [](M_& m, const Inputs& in) { return Answer(A::GetAttributeType(in.Subject(m.pad), in.Text("Ints")) != 0); },
       Query(true)},
      {"QORUtSpecAccess::HasAttribute",
       [](M_& m, const Inputs& in) { return Answer(A::HasAttribute(in.Subject(m.pad), in.Text("Count"))); },
       Query(true)},
      {"QORUtSpecAccess::HasValueAssigned",
       [](M_& m, const Inputs& in) { return Answer(A::HasValueAssigned(in.Subject(m.pad), in.Text("Count"))); },
       Query(true)},

      // --- Lists of values. ----------------------------------------------------------------------
      {"QORUtSpecAccess::GetIntArr (whole list)",
       [](M_& m, const Inputs& in) {
         ZYMRawCollint values{9};
         return Code(A::GetIntArr(in.Subject(m.pad), in.Text("Ints"), values));
       },
       Read()},
      {"QORUtSpecAccess::GetDoubleArr (whole list)",
       [](M_& m, const Inputs& in) {
         ZYMRawColldouble values{9.0};
         return Code(A::GetDoubleArr(in.Subject(m.pad), in.Text("Reals"), values));
       },
       Read()},
      {"QORUtSpecAccess::GetStringArr (whole list)",
       [](M_& m, const Inputs& in) {
         ZYMListValZYMUnicodeString values{"before"};
         return Code(A::GetStringArr(in.Subject(m.pad), in.Text("Names"), values));
       },
       Read()},
      {"QORUtSpecAccess::SetIntArr (whole list)",
       [](M_& m, const Inputs& in) { return Code(A::SetIntArr(in.Subject(m.pad), in.Text("Ints"), ZYMRawCollint{4, 5})); },
       Write()},
      {"QORUtSpecAccess::SetDoubleArr (whole list)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetDoubleArr(in.Subject(m.pad), in.Text("Reals"), ZYMRawColldouble{4.5}));
       },
       Write()},
      {"QORUtSpecAccess::SetStringArr (whole list)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetStringArr(in.Subject(m.pad), in.Text("Names"), ZYMListValZYMUnicodeString{in.Text("one")}));
       },
       Write()},
      {"QORUtSpecAccess::GetIntArr (element)",
       [](M_& m, const Inputs& in) {
         int value = 0;
         return Code(A::GetIntArr(in.Subject(m.pad), in.Text("Ints"), in.Index(1), in.OutPointer(&value)));
       },
       ElementRead()},
      {"QORUtSpecAccess::GetDoubleArr (element)",
       [](M_& m, const Inputs& in) {
         double value = 0;
         return Code(A::GetDoubleArr(in.Subject(m.pad), in.Text("Reals"), in.Index(0), in.OutPointer(&value)));
       },
       ElementRead()},
      {"QORUtSpecAccess::GetStringArr (element)",
       [](M_& m, const Inputs& in) {
         ZYMUnicodeString value("before");
         return Code(A::GetStringArr(in.Subject(m.pad), in.Text("Names"), in.Index(1), in.OutPointer(&value)));
       },
       ElementRead()},
      {"QORUtSpecAccess::SetIntArr (element)",
       [](M_& m, const Inputs& in) { return Code(A::SetIntArr(in.Subject(m.pad), in.Text("Ints"), in.Index(1), 8)); },
       ElementWrite()},
      {"QORUtSpecAccess::SetDoubleArr (element)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetDoubleArr(in.Subject(m.pad), in.Text("Reals"), in.Index(0), 8.5));
       },
       ElementWrite()},
      {"QORUtSpecAccess::SetStringArr (element)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetStringArr(in.Subject(m.pad), in.Text("Names"), in.Index(1), in.Text("eight")));
       },
       ElementWrite()},
      {"QORUtSpecAccess::GetArrLength",
       [](M_& m, const Inputs& in) {
         int length = -1;
         return Code(A::GetArrLength(in.Subject(m.pad), in.Text("Ints"), in.OutPointer(&length)));
       },
       With(Read(), [](Rule& r) { r.nullOutPointer = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::RemoveFromArr",
       [](M_& m, const Inputs& in) { return Code(A::RemoveFromArr(in.Subject(m.pad), in.Text("Ints"), in.Index(0))); },
       ElementWrite()},
      {"QORUtSpecAccess::RemoveAll",
       [](M_& m, const Inputs& in) { return Code(A::RemoveAll(in.Subject(m.pad), in.Text("Ints"))); }, Write()},
      {"QORUtSpecAccess::GetListOctet",
       [](M_& m, const Inputs& in) {
         _SEQUENCE_octet value{7};
         return Code(A::GetListOctet(in.Subject(m.pad), in.Text("Bytes"), value));
       },
       With(Read(Code(E_FAIL)), [](Rule& r) { r.codes = {S_OK, E_FAIL}; })},
      {"QORUtSpecAccess::SetListOctet",
       [](M_& m, const Inputs& in) {
         return Code(A::SetListOctet(in.Subject(m.pad), in.Text("Bytes"), _SEQUENCE_octet{4, 5}));
       },
       Write({S_OK, E_FAIL}, Code(E_FAIL))},

      // --- Feature references: reads. ------------------------------------------------------------
      {"QORUtSpecAccess::GetFeature",
       [](M_& m, const Inputs& in) {
         ZYMBaseUnknown_var got(m.plain);
         return Code(A::GetFeature(in.Subject(m.pad), in.Text("Profile"), in.Out(got)));
       },
       With(Read(), [](Rule& r) { r.unboundOut = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::GetFeatureArr (element)",
       [](M_& m, const Inputs& in) {
         ZYMISpecObject_var got;
         return Code(A::GetFeatureArr(in.Subject(m.pad), in.Text("Inputs"), in.Index(0), in.Out(got)));
       },
       With(Read(), [](Rule& r) {
         r.unboundOut = Code(E_INVALIDARG);
         r.indexPlusOne = true;
       })},
      {"QORUtSpecAccess::GetFeatureArr (whole list)",
       [](M_& m, const Inputs& in) {
         ZYMListValZYMBaseUnknown_var list{ZYMBaseUnknown_var(m.plain)};
         return Code(A::GetFeatureArr(in.Subject(m.pad), in.Text("Inputs"), list));
       },
       Read()},

      // --- Feature references: writes and list edits. -------------------------------------------
      {"QORUtSpecAccess::SetFeature",
       [](M_& m, const Inputs& in) { return Code(A::SetFeature(in.Subject(m.pad), in.Text("Profile"), in.Value(m.body))); },
       Write(kFeatureWriteCodes)},
      {"QORUtSpecAccess::SetFeature (value already held)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetFeature(in.Subject(m.pad), in.Text("Profile"), in.Value(m.sketch)));
       },
       With(Write(kFeatureWriteCodes), [](Rule& r) { r.expected = Code(S_FALSE); })},
      {"QORUtSpecAccess::SetFeature (value of another model)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetFeature(in.Subject(m.pad), in.Text("Profile"), ZYMBaseUnknown_var(m.foreign)));
       },
       {.expected = Code(E_FAIL),
        .codes = kFeatureWriteCodes,
        .resultIgnoresFaults = true,
        .nullSubject = Code(E_INVALIDARG),
        .logsRefusal = true}},
      {"QORUtSpecAccess::SetFeature (shape modeler)",
       [](M_& m, const Inputs& in) { return Code(A::SetFeature(in.Subject(m.shape), in.Text("Profile"), in.Value(m.body))); },
       Write(kFeatureWriteCodes)},
      {"QORUtSpecAccess::SetFeatureArr (element)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetFeatureArr(in.Subject(m.pad), in.Text("Inputs"), in.Index(0), in.Value(m.loose)));
       },
       With(Write(kFeatureWriteCodes), [](Rule& r) { r.indexPlusOne = true; })},
      {"QORUtSpecAccess::SetFeatureArr (element, shape modeler)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetFeatureArr(in.Subject(m.shape), in.Text("Inputs"), in.Index(0), in.Value(m.loose)));
       },
       With(Write(kFeatureWriteCodes), [](Rule& r) { r.indexPlusOne = true; })},
      {"QORUtSpecAccess::SetFeatureArr (whole list)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetFeatureArr(in.Subject(m.pad), in.Text("Inputs"), in.List({m.body, m.foreign, m.sketch})));
       },
       {.expected = Code(S_OK),
        .codes = kFeatureWriteCodes,
        .platformCodes = true,
        .nullSubject = Code(E_INVALIDARG),
        .logsRefusal = true}},
      {"QORUtSpecAccess::SetFeatureArr (whole list, shape modeler)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetFeatureArr(in.Subject(m.shape), in.Text("Inputs"), in.List({m.body, m.loose})));
       },
       {.expected = Code(S_OK), .codes = kFeatureWriteCodes, .platformCodes = true, .nullSubject = Code(E_INVALIDARG)}},
      {"QORUtSpecAccess::SetFeatureArr (empty list, shape modeler)",
       [](M_& m, const Inputs& in) {
         return Code(A::SetFeatureArr(in.Subject(m.shape), in.Text("Inputs"), ZYMListValZYMBaseUnknown_var()));
       },
       {.expected = Code(S_OK), .codes = kFeatureWriteCodes, .platformCodes = true, .nullSubject = Code(E_INVALIDARG)}},
      {"QORUtSpecAccess::IsGSMAttribute (value)",
       [](M_& m, const Inputs& in) {
         return Answer(A::IsGSMAttribute(in.Subject(m.shape), in.Text("Inputs"), in.Value(m.pad), false));
       },
       Query(true)},
      {"QORUtSpecAccess::IsGSMAttribute (current value)",
       [](M_& m, const Inputs& in) {
         return Answer(A::IsGSMAttribute(in.Subject(m.shape), in.Text("Profile"), ZYMBaseUnknown_var(), false));
       },
       Query(true)},
      {"QORUtSpecAccess::IsGSMAttribute (list)",
       [](M_& m, const Inputs& in) {
         return Answer(A::IsGSMAttribute(in.Subject(m.shape), in.Text("Inputs"), in.List({m.pad, m.plain})));
       },
       Query(true)},
      {"QORUtSpecAccess::AppendFeature",
       [](M_& m, const Inputs& in) {
         return Code(A::AppendFeature(in.Subject(m.pad), in.Text("Inputs"), in.Value(m.loose)));
       },
       With(Write(kFeatureWriteCodes), [](Rule& r) { r.emptyValue = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::AppendFeature (shape modeler)",
       [](M_& m, const Inputs& in) {
         return Code(A::AppendFeature(in.Subject(m.shape), in.Text("Inputs"), in.Value(m.loose)));
       },
       With(Write(kFeatureWriteCodes), [](Rule& r) { r.emptyValue = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::RemoveFeature",
       [](M_& m, const Inputs& in) {
         return Code(A::RemoveFeature(in.Subject(m.pad), in.Text("Inputs"), in.Value(m.sketch)));
       },
       With(Write(kFeatureWriteCodes), [](Rule& r) { r.emptyValue = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::RemoveFeature (shape modeler)",
       [](M_& m, const Inputs& in) {
         return Code(A::RemoveFeature(in.Subject(m.shape), in.Text("Inputs"), in.Value(m.pad)));
       },
       With(Write(kFeatureWriteCodes), [](Rule& r) { r.emptyValue = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::InsertAtPositionInArr",
       [](M_& m, const Inputs& in) {
         return Code(A::InsertAtPositionInArr(in.Subject(m.pad), in.Text("Inputs"), in.Index(0), in.Value(m.loose)));
       },
       With(ElementWrite(), [](Rule& r) { r.emptyValue = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::ChangePositionInArr",
       [](M_& m, const Inputs& in) {
         return Code(A::ChangePositionInArr(in.Subject(m.pad), in.Text("Inputs"), in.Value(m.body), in.Index(0)));
       },
       With(ElementWrite(), [](Rule& r) {
         r.codes = {S_OK, E_FAIL, E_INVALIDARG};
         r.platformCodes = false;
         r.emptyValue = Code(E_INVALIDARG);
       })},

      // --- External objects. ---------------------------------------------------------------------
      {"QORUtSpecAccess::AppendExternalObject",
       [](M_& m, const Inputs& in) {
         return Code(A::AppendExternalObject(in.Subject(m.pad), in.Text("Tools"), in.Value(m.spare)));
       },
       With(Write(), [](Rule& r) {
         r.emptyValue = Code(E_INVALIDARG);
         r.keepsCounts = false;
       })},
      {"QORUtSpecAccess::SetExternalObject",
       [](M_& m, const Inputs& in) {
         return Code(A::SetExternalObject(in.Subject(m.pad), in.Text("Tools"), in.Value(m.spare), in.Index(1)));
       },
       With(Write(), [](Rule& r) {
         r.emptyValue = Code(E_INVALIDARG);
         r.keepsCounts = false;
       })},
      {"QORUtSpecAccess::SetExternalObjectArr",
       [](M_& m, const Inputs& in) {
         return Code(A::SetExternalObjectArr(in.Subject(m.pad), in.Text("Tools"), in.List({m.spare, m.tool})));
       },
       With(Write({S_OK, E_FAIL, E_INVALIDARG}, Code(E_FAIL)), [](Rule& r) { r.keepsCounts = false; })},
      {"QORUtSpecAccess::GetExternalObject",
       [](M_& m, const Inputs& in) {
         ZYMBaseUnknown_var got;
         return Code(A::GetExternalObject(in.Subject(m.pad), in.Text("Tools"), in.Out(got), in.Index(1)));
       },
       With(Write(), [](Rule& r) { r.codes = {S_OK, E_INVALIDARG}; })},
      {"QORUtSpecAccess::GetExternalObjectArr",
       [](M_& m, const Inputs& in) {
         ZYMListValZYMBaseUnknown_var objects{ZYMBaseUnknown_var(m.plain)};
         return Code(A::GetExternalObjectArr(in.Subject(m.pad), in.Text("Tools"), objects));
       },
       With(Read(Code(E_FAIL)), [](Rule& r) {
         r.codes = {S_OK, E_FAIL};
         r.resultIgnoresFaults = true;
       })},
      {"QORUtSpecAccess::RemoveExternalObject (object)",
       [](M_& m, const Inputs& in) {
         return Code(A::RemoveExternalObject(in.Subject(m.pad), in.Text("Tools"), in.Value(m.spare)));
       },
       With(Write(), [](Rule& r) {
         r.emptyValue = Code(E_INVALIDARG);
         r.keepsCounts = false;
       })},
      {"QORUtSpecAccess::RemoveExternalObject (index)",
       [](M_& m, const Inputs& in) {
         return Code(A::RemoveExternalObject(in.Subject(m.pad), in.Text("Tools"), in.Index(1)));
       },
       With(Write(), [](Rule& r) {
         r.badIndex = Code(E_INVALIDARG);
         r.keepsCounts = false;
       })},
      {"QORUtSpecAccess::UnsetExternalLink",
       [](M_& m, const Inputs& in) { return Code(A::UnsetExternalLink(in.Subject(m.pad), in.Text("Tool"))); },
       With(Write(), [](Rule& r) { r.keepsCounts = false; })},

      // --- Attribute references. -----------------------------------------------------------------
      {"QORUtSpecAccess::SetAttributeArr",
       [](M_& m, const Inputs& in) {
         return Code(
             A::SetAttributeArr(in.Subject(m.pad), in.Text("Refs"), in.Index(0), in.Value(m.body), in.Text("Length")));
       },
       With(ElementWrite(), [](Rule& r) { r.emptyValue = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::SetAttribute",
       [](M_& m, const Inputs& in) {
         return Code(A::SetAttribute(in.Subject(m.pad), in.Text("Ref"), in.Value(m.body), in.Text("Count")));
       },
       With(Write(), [](Rule& r) { r.emptyValue = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::AppendAttribute",
       [](M_& m, const Inputs& in) {
         return Code(A::AppendAttribute(in.Subject(m.pad), in.Text("Refs"), in.Value(m.body), in.Text("Count")));
       },
       With(Write(), [](Rule& r) { r.emptyValue = Code(E_INVALIDARG); })},
      {"QORUtSpecAccess::GetAttribute",
       [](M_& m, const Inputs& in) {
         ZYMBaseUnknown_var got;
         ZYMUnicodeString text("before");
         return Code(A::GetAttribute(in.Subject(m.pad), in.Text("Ref"), in.Out(got), in.OutPointer(&text), in.Index(-1)));
       },
       With(Write({S_OK, E_INVALIDARG, E_FAIL}), [](Rule& r) {
         r.platformCodes = false;
         r.nullOutPointer = Code(S_OK);
         r.indexPlusOne = true;
       })},

      // --- Creation and deletion. ----------------------------------------------------------------
      {"QORUtSpecManagement::CreateFeature",
       [](M_& m, const Inputs& in) {
         ZYMISpecObject_var created;
         return Code(M::CreateFeature(in.Subject(m.part.container), in.Text("RelPad"), in.Text(kServiceCatalog),
                                      in.Out(created)));
       },
       With(Write({S_OK, E_INVALIDARG, E_FAIL}), [](Rule& r) { r.keepsCounts = false; })},
      {"QORUtSpecManagement::CreateSubfeature",
       [](M_& m, const Inputs& in) {
         ZYMISpecObject_var created;
         return Code(M::CreateSubfeature(in.Subject(m.pad), in.Text("RelPad"), in.Text(kServiceCatalog),
                                         in.Text("Profile"), in.Out(created)));
       },
       With(Write(kFeatureWriteCodes), [](Rule& r) { r.keepsCounts = false; })},
      {"QORUtSpecManagement::AppendSubfeature",
       [](M_& m, const Inputs& in) {
         ZYMISpecObject_var created;
         return Code(M::AppendSubfeature(in.Subject(m.body), in.Text("RelPad"), in.Text(kServiceCatalog),
                                         in.Text("Children"), in.Out(created)));
       },
       With(Write(kFeatureWriteCodes), [](Rule& r) { r.keepsCounts = false; })},
      {"QORUtSpecManagement::DeleteFeature",
       [](M_& m, const Inputs& in) { return Code(M::DeleteFeature(in.Subject(m.loose))); },
       {.expected = Code(S_OK), .codes = {S_OK}, .resultIgnoresFaults = true, .nullSubject = Code(S_OK), .keepsCounts = false}},

      // --- Ownership, containers and identity. ---------------------------------------------------
      {"QORUtSpecManagement::GetContainer",
       [](M_& m, const Inputs& in) { return Answer(!!M::GetContainer(in.Subject(m.pad))); }, Query(true)},
      {"QORUtSpecManagement::GetOwner", [](M_& m, const Inputs& in) { return Answer(!!M::GetOwner(in.Subject(m.pad))); },
       Query(true)},
      {"QORUtSpecManagement::GetOwnerWithInterface",
       [](M_& m, const Inputs& in) {
         return Answer(!!M::GetOwnerWithInterface(in.Subject(m.pad), in.Interface(IID_ZYMIPrtPart)));
       },
       With(Query(true), [](Rule& r) { r.unknownInterface = Answer(false); })},
      {"QORUtSpecManagement::IsInContainer",
       [](M_& m, const Inputs& in) {
         return Answer(M::IsInContainer(in.SubjectHandle(m.pad), in.Container(m.part.container)));
       },
       With(Query(true), [](Rule& r) { r.raisesOnEmptyContainer = true; })},
      {"QORUtSpecManagement::GetFirstMatchingObject",
       [](M_& m, const Inputs& in) {
         return Answer(!!M::GetFirstMatchingObject(in.Subject(m.part.container), in.Interface(IID_ZYMIPrtPart)));
       },
       With(Query(true), [](Rule& r) { r.unknownInterface = Answer(false); })},
      {"QORUtSpecManagement::GetFeaturesHavingInterface",
       [](M_& m, const Inputs& in) {
         ZYMListValZYMBaseUnknown_var members{ZYMBaseUnknown_var(m.plain)};
         return Code(M::GetFeaturesHavingInterface(in.SubjectHandle(m.part.container), in.Text("ZYMISpecObject"), members));
       },
       With(Read(Code(E_FAIL)), [](Rule& r) { r.codes = {S_OK, E_FAIL}; })},
      {"QORUtSpecManagement::GetObjectUUID",
       [](M_& m, const Inputs& in) {
         ZYMUnicodeString uuid("before");
         return Code(M::GetObjectUUID(in.SubjectHandle(m.pad), uuid));
       },
       With(Read(Code(E_FAIL)), [](Rule& r) { r.codes = {S_OK, E_FAIL}; })},
      {"QORUtSpecManagement::IsNewExternalRef",
       [](M_& m, const Inputs& in) { return Answer(M::IsNewExternalRef(in.SubjectHandle(m.pad))); }, Query(true)},
      {"QORUtSpecManagement::IsPRTSketch",
       [](M_& m, const Inputs& in) { return Answer(M::IsPRTSketch(in.Subject(m.sketch))); }, Query(true)},

      // --- Descriptions and naming. --------------------------------------------------------------
      // An object that offers neither a name nor an alias is still described by its class.
      {"QORUtSpecManagement::Describe",
       [](M_& m, const Inputs& in) { return Answer(!M::Describe(in.SubjectHandle(m.pad)).IsEmpty()); },
       With(Query(true), [](Rule& r) { r.otherSubject = Answer(true); })},
      {"QORUtSpecManagement::Describe2",
       [](M_& m, const Inputs& in) {
         ZYMUnicodeString reported, implementation, name, alias;
         M::Describe2(in.SubjectHandle(m.pad), in.OutPointer(&reported), in.OutPointer(&implementation),
                      in.OutPointer(&name), in.OutPointer(&alias));
         return None();
       },
       {.expected = None(), .nullSubject = None(), .nullOutPointer = None()}},
      {"QORUtSpecManagement::Describe3",
       [](M_& m, const Inputs& in) { return Answer(!M::Describe3(in.SubjectHandle(m.pad)).IsEmpty()); },
       With(Query(true), [](Rule& r) { r.otherSubject = Answer(true); })},
      {"QORSpecDump",
       [](M_& m, const Inputs& in) {
         QORSpecDump(static_cast<long long>(reinterpret_cast<std::intptr_t>(in.Subject(m.pad))));
         return None();
       },
       {.expected = None(), .nullSubject = None()}},
      {"QORUtSpecManagement::GetDisplayName",
       [](M_& m, const Inputs& in) { return Answer(!M::GetDisplayName(in.SubjectHandle(m.pad)).IsEmpty()); },
       Query(true)},
      {"QORUtSpecManagement::GetAlias",
       [](M_& m, const Inputs& in) { return Answer(!M::GetAlias(in.SubjectHandle(m.pad)).IsEmpty()); }, Query(true)},
      {"QORUtSpecManagement::SetAlias",
       [](M_& m, const Inputs& in) { return Code(M::SetAlias(in.SubjectHandle(m.pad), in.Text("Drill"))); },
       {.expected = Code(S_OK), .codes = {S_OK, E_FAIL}, .nullSubject = Code(E_FAIL)}},
      {"QORUtSpecManagement::Disambiguate",
       [](M_& m, const Inputs& in) { return Code(M::Disambiguate(in.Value(m.body), in.SubjectHandle(m.pad))); },
       {.expected = Code(S_OK), .codes = {S_OK, E_FAIL}, .nullSubject = Code(E_FAIL), .emptyValue = Code(E_FAIL)}},

      // --- Fatherless features and update state. -------------------------------------------------
      {"QORUtSpecManagement::GetFatherlessFeatureCount",
       [](M_& m, const Inputs& in) {
         NameGatherer gatherer;
         const int count = M::GetFatherlessFeatureCount(in.Container(m.part.container), &gatherer);
         if (count != static_cast<int>(gatherer.names.size())) {
           ZYMThrowError("ReliabilityMismatch", "Gather was not called once per counted feature");
         }
         return Answer(count > 0);
       },
       {.expected = Answer(true), .emptyContainer = Answer(false)}},
      {"QORUtSpecManagement::IsUpToDate",
       [](M_& m, const Inputs& in) { return (void)M::IsUpToDate(in.Subject(m.pad)), None(); },
       {.expected = None(), .nullSubject = None()}},
      {"QORUtSpecManagement::SetUpToDate",
       [](M_& m, const Inputs& in) { return M::SetUpToDate(in.Subject(m.pad), true), None(); }, NoResult()},
      {"QORUtSpecManagement::SetOutOfDate",
       [](M_& m, const Inputs& in) { return M::SetOutOfDate(in.Subject(m.pad)), None(); }, NoResult()},
      {"QORUtSpecManagement::Update",
       [](M_& m, const Inputs& in) { return Code(M::Update(in.Subject(m.pad))); },
       {.expected = Code(S_OK),
        .codes = {S_OK, E_INVALIDARG, E_FAIL},
        .nullSubject = Code(E_INVALIDARG),
        .catchesPlatformErrors = true,
        .raisesAfterCompleting = true}},
      // An update request that raises a platform error gives E_FAIL, as a failure code does.
      {"QORUtSpecManagement::Update (update raises)",
       [](M_& m, const Inputs& in) { return Code(M::Update(in.Subject(m.body))); },
       {.expected = Code(E_FAIL),
        .codes = {S_OK, E_INVALIDARG, E_FAIL},
        .nullSubject = Code(E_INVALIDARG),
        .catchesPlatformErrors = true}},

      // --- Navigation tree. ----------------------------------------------------------------------
      {"QORUtNavigationServices::GetAllReference",
       [](M_& m, const Inputs&) {
         ZYMListValZYMBaseUnknown_var references{ZYMBaseUnknown_var(m.plain)};
         return Code(N::GetAllReference(references));
       },
       NavigationAction()},
      {"QORUtNavigationServices::GetAllTreeNodesForObject",
       [](M_& m, const Inputs& in) {
         ZYMListValZYMBaseUnknown_var nodes;
         return Code(N::GetAllTreeNodesForObject(in.SubjectHandle(m.pad), nodes));
       },
       NavigationAction()},
      {"QORUtNavigationServices::GetChildren",
       [](M_& m, const Inputs& in) {
         ZYMListValZYMBaseUnknown_var children{ZYMBaseUnknown_var(m.plain)};
         return Code(N::GetChildren(in.SubjectHandle(m.body), children));
       },
       NavigationAction()},
      {"QORUtNavigationServices::GetIdentificators",
       [](M_& m, const Inputs& in) {
         ZYMListValZYMUnicodeString identificators{"before"};
         return Code(N::GetIdentificators(in.SubjectHandle(m.pad), identificators));
       },
       NavigationAction()},
      {"QORUtNavigationServices::Expand",
       [](M_& m, const Inputs& in) { return Code(N::Expand(in.SubjectHandle(m.pad))); }, NavigationAction()},
      {"QORUtNavigationServices::Collapse",
       [](M_& m, const Inputs& in) { return Code(N::Collapse(in.SubjectHandle(m.body))); }, NavigationAction()},
      {"QORUtNavigationServices::Select",
       [](M_& m, const Inputs& in) { return Code(N::Select(in.SubjectHandle(m.pad), in.Index(1))); },
       With(NavigationAction(), [](Rule& r) { r.badIndex = Code(S_OK); })},
      {"QORUtNavigationServices::Redraw",
       [](M_& m, const Inputs& in) { return Code(N::Redraw(in.SubjectHandle(m.pad))); }, NavigationAction()},
      {"QORUtNavigationServices::RedrawParent",
       [](M_& m, const Inputs& in) { return Code(N::RedrawParent(in.SubjectHandle(m.pad))); }, NavigationAction()},
      {"QORUtNavigationServices::RedrawNodeVisu",
       [](M_& m, const Inputs& in) { return Code(N::RedrawNodeVisu(in.SubjectHandle(m.pad))); }, NavigationAction()},
      {"QORUtNavigationServices::RedrawChildren",
       [](M_& m, const Inputs& in) { return Code(N::RedrawChildren(in.SubjectHandle(m.body))); }, NavigationAction()},
      {"QORUtNavigationServices::RedrawChildrenVisu",
       [](M_& m, const Inputs& in) { return Code(N::RedrawChildrenVisu(in.SubjectHandle(m.body))); },
       NavigationAction()},
      {"QORUtNavigationServices::RedrawNodeAndChildrenVisu",
       [](M_& m, const Inputs& in) { return Code(N::RedrawNodeAndChildrenVisu(in.SubjectHandle(m.body))); },
       NavigationAction()},
      {"QORUtNavigationServices::UpdateAllTreeNodesForObject",
       [](M_& m, const Inputs& in) { return Code(N::UpdateAllTreeNodesForObject(in.SubjectHandle(m.body))); },
       With(NavigationAction(), [](Rule& r) {
         r.codes = {S_OK, E_FAIL};
         r.nullSubject = Code(E_FAIL);
         r.otherSubject = Code(S_OK);
       })},
  };
  return rows;
}

// One run of a service on a fresh model: what it answered or raised, how many platform operations
// it made and how many of them failed, and whether it left the references as it found them.
struct ServiceRunResult {
  std::optional<Outcome> outcome;  // empty when the service raised
  std::string raised;              // the platform error's id, or what else came out
  bool raisedPlatformError = false;
  long long operations = 0;
  long long faults = 0;
  ZYMRuntimeCounts callBefore{}, callAfter{};            // around the call, the model alive
  ZYMRuntimeCounts modelBefore{}, modelAfter{};          // before the model was built, after it was freed
  std::optional<ModelSnapshot> stateBefore, stateAfter;  // what the model held around the call (when read)
  std::string brokenAfter;  // the invariants the model breaks after the call (when read): none, if empty

  bool CallBalanced() const { return callBefore == callAfter; }
  bool ModelFreed() const { return modelBefore == modelAfter; }
  static std::string Counts(const ZYMRuntimeCounts& before, const ZYMRuntimeCounts& after) {
    return "live objects " + std::to_string(before.liveObjects) + " -> " + std::to_string(after.liveObjects) +
           ", references " + std::to_string(before.references) + " -> " + std::to_string(after.references);
  }
};

// Builds a model, lets prepare(model, inputs) choose the arguments, arms plan (failAt 0: counting
// only), runs the service, disarms, and frees the model. With readState, the model's state is read
// back before the call and after it (with the plan disarmed).
template <class Prepare>
ServiceRunResult RunOnFreshModel(const ServiceCall& call, Prepare&& prepare, const qor::embedded::FaultPlan& plan,
                                 bool readState = false) {
  ServiceRunResult run;
  run.modelBefore = ZYMGetRuntimeCounts();
  {
    ServiceModel model;
    Inputs inputs;
    prepare(model, inputs);
    if (readState) run.stateBefore = model.Snapshot();
    run.callBefore = ZYMGetRuntimeCounts();
    qor::embedded::InjectFault(plan);
    try {
      run.outcome = call.run(model, inputs);
    } catch (const ZYMError::ThrowSmartPtr& error) {
      run.raisedPlatformError = true;
      run.raised = error->GetId();
    } catch (const std::exception& error) {
      run.raised = std::string("a C++ exception: ") + error.what();
    } catch (...) {
      run.raised = "an exception of unknown type";
    }
    run.operations = qor::embedded::OperationsCounted();
    run.faults = qor::embedded::FaultsInjected();
    qor::embedded::ClearFault();
    run.callAfter = ZYMGetRuntimeCounts();
    if (readState) {
      const ModelState after = model.State();
      run.stateAfter = Render(after);
      run.brokenAfter = model.Broken(after);
    }
  }
  run.modelAfter = ZYMGetRuntimeCounts();
  return run;
}

// The codes a platform operation may answer: a run whose service passes platform codes on may
// see any of them.
inline bool IsKnownResultCode(HRESULT code) {
  for (HRESULT known : {S_OK, S_FALSE, E_NOTIMPL, E_NOINTERFACE, E_FAIL, E_UNEXPECTED, E_OUTOFMEMORY, E_INVALIDARG}) {
    if (code == known) return true;
  }
  return false;
}

// True when outcome is one that rule allows for some input: a code the service answers itself,
// or, when it passes platform codes on, a known code or extra (the code a test injected).
inline bool IsDefinedOutcome(const Rule& rule, const Outcome& outcome, std::optional<HRESULT> extra = std::nullopt) {
  if (outcome.kind != rule.expected.kind) return false;
  if (outcome.kind != Outcome::Kind::kCode) return true;
  for (HRESULT code : rule.codes) {
    if (outcome.code == code) return true;
  }
  if (rule.platformCodes && (IsKnownResultCode(outcome.code) || (extra && *extra == outcome.code))) return true;
  return false;
}

}  // namespace qor::test
