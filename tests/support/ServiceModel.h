// A small model on the embedded platform on which every public service of the library can run,
// and the process settings that make every service do its whole work (both guards report, the
// cross-model guard logs and reports, descriptions are on).
//
//   ServiceEnvironment environment;   // once per test: sinks, settings, a private event log
//   {
//     ServiceModel model;             // once per run: nothing a run changes reaches the next
//     QORUtSpecAccess::SetInt(model.pad, "Count", 7);
//   }                                 // every object of the model is gone again
//
// The model, in the document "RelPart" (catalog "Reliability", one attribute schema for all types):
//   featureSet.Features  = [body, shape]        (components: featureSet owns them)
//   body.Children        = [pad, sketch]        (components: body owns pad and sketch)
//   pad.Profile = sketch, sketch.Profile = pad  (they refer to each other)
//   pad.Inputs = [sketch, body], body.Inputs = [pad], shape.Inputs = [pad], shape.Profile = pad
//   pad.Tool = tool, pad.Tools = [tool, spare]  (linkable external objects)
//   pad.Ref = (sketch, "Length"), pad.Refs = [(sketch, "Count")]
//   loose: a feature that nothing refers to; pad is pointed at by foreign (one pointing record)
// and in the document "RelOther": foreign, whose Inputs hold pad (a link across documents).
// pad ("RelPad") refuses every access check; shape ("RelShape") is a shape-modeler feature;
// sketch is a "PRTSketch"; body's update raises a platform error. A navigation controller shows
// the part and is registered while the model lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AttributeKey.h"
#include "EventLogSandbox.h"
#include "ModelSnapshot.h"
#include "QOREmbeddedAccessCheck.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedNavigation.h"
#include "QOREmbeddedPlatform.h"
#include "QORIUtSpecAccessCheck.h"
#include "ZYMError.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

inline constexpr const char* kServiceCatalog = "Reliability";

// An object that offers nothing but the base operations: not a feature, not a container, not a
// linkable object.
class PlainObject final : public ZYMImplementation<ZYMBaseUnknown> {
 public:
  static ZYMBaseUnknown_var Make() {
    auto* object = new PlainObject();
    return ZYMBaseUnknown_var::Adopt(object->Identity());
  }

 private:
  PlainObject() : ZYMImplementation(ZYMImplementationMeta("ReliabilityPlainObject")) {}
};

// The access check of "RelPad": every read and every write is incorrect, so both guards report.
class RefusingAccessCheck final : public qor::embedded::AccessCheckExtension {
 public:
  explicit RefusingAccessCheck(ZYMBaseUnknown* feature)
      : AccessCheckExtension(feature, "ReliabilityRefusingAccessCheck") {}
  bool CheckSetting1() override { return false; }
  bool CheckGetting1() override { return false; }
  bool CheckSetting2() override { return false; }
  bool CheckGetting2() override { return false; }
};

// The attributes every feature type of the model starts with.
inline const std::vector<qor::embedded::AttributeSchema>& ServiceSchema() {
  static const std::vector<qor::embedded::AttributeSchema> schema = {
      {"Count", tk_long, tk_null, 1},      {"Flag", tk_boolean},
      {"Length", tk_double, tk_null, 2},   {"Label", tk_string},
      {"Ints", tk_list, tk_long},          {"Reals", tk_list, tk_double},
      {"Names", tk_list, tk_string},       {"Bytes", tk_octet},
      {"Profile", tk_specobject},          {"Inputs", tk_list, tk_specobject},
      {"Children", tk_list, tk_component}, {"Tool", tk_external},
      {"Tools", tk_list, tk_external},     {"Ref", tk_attrref},
      {"Refs", tk_list, tk_attrref},
  };
  return schema;
}

// Every attribute a feature of the model may have: the schema's, and the component lists of the
// part ("FeatureSets") and of the feature set ("Features").
inline const std::vector<std::string>& ServiceAttributeNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const qor::embedded::AttributeSchema& attribute : ServiceSchema()) all.push_back(attribute.name);
    all.emplace_back("FeatureSets");
    all.emplace_back("Features");
    return all;
  }();
  return names;
}

// Defines the start-ups of the model and the access check of "RelPad", once per process.
inline void DefineServiceStartups() {
  static const bool defined = [] {
    using namespace qor::embedded;
    const std::vector<AttributeSchema>& schema = ServiceSchema();
    DefineStartup({.type = "MechanicalFeature", .catalog = kServiceCatalog, .attributes = schema});
    DefineStartup(
        {.type = "RelPad", .catalog = kServiceCatalog, .supertype = "MechanicalFeature", .attributes = schema});
    DefineStartup({.type = "RelShape",
                   .catalog = kServiceCatalog,
                   .supertype = "MechanicalFeature",
                   .attributes = schema,
                   .shapeModeler = true});
    DefineStartup({.type = "PRTSketch", .catalog = kServiceCatalog, .attributes = schema});
    DefineStartup(
        {.type = "RelBody", .catalog = kServiceCatalog, .attributes = schema, .update = [](ZYMISpecObject*) -> HRESULT {
           ZYMThrowError("RelUpdateFailed", "the body cannot be brought up to date");
         }});
    RegisterAccessCheck<RefusingAccessCheck>("RelPad");
    return true;
  }();
  (void)defined;
}

// What the services sent to the platform's reports while an environment lived.
struct ServiceReports {
  std::atomic<long long> assertions{0};
  std::atomic<long long> systemLog{0};
  std::atomic<long long> debugOutput{0};
};

// The process settings under which the model is used, for the life of the object: a development
// stage whose hard assertion reports without raising, both description switches on, reports
// counted instead of printed, the event log in a private folder. Everything is given back after.
class ServiceEnvironment {
 public:
  ServiceEnvironment() {
    using namespace qor::embedded;
    DefineServiceStartups();
    SetAssertionSink([this](const AssertionReport&) { reports_->assertions.fetch_add(1); });
    SetSystemLogSink([this](const std::string&) { reports_->systemLog.fetch_add(1); });
    SetDebugOutputSink([this](const std::string&) { reports_->debugOutput.fetch_add(1); });
    SetDevelopmentStage(1);
    SetHardAssertionRaises(false);
    SetDebugSwitch("Enable ::Describe", true);
    SetDebugSwitch("Enable SM Describe", true);
  }
  ~ServiceEnvironment() {
    using namespace qor::embedded;
    SetDebugSwitch("Enable SM Describe", false);
    SetDebugSwitch("Enable ::Describe", false);
    SetHardAssertionRaises(true);
    SetDevelopmentStage(0);
    SetDebugOutputSink({});
    SetSystemLogSink({});
    SetAssertionSink({});
  }
  ServiceEnvironment(const ServiceEnvironment&) = delete;
  ServiceEnvironment& operator=(const ServiceEnvironment&) = delete;

  const ServiceReports& Reports() const { return *reports_; }
  const EventLogSandbox& EventLog() const { return eventLog_; }

 private:
  EventLogSandbox eventLog_;
  std::unique_ptr<ServiceReports> reports_ = std::make_unique<ServiceReports>();
};

class ServiceModel {
 public:
  ServiceModel() {
    using namespace qor::embedded;
    DefineServiceStartups();
    part = CreateDocument("RelPart");
    other = CreateDocument("RelOther");
    featureSet = ZYMISpecObject_var(GetComponentChildren(part.part)[1]);
    body = CreateFeature(part, "RelBody", "Body", kServiceCatalog);
    pad = CreateFeature(part, "RelPad", "Pad", kServiceCatalog);
    sketch = CreateFeature(part, "PRTSketch", "Sketch", kServiceCatalog);
    shape = CreateFeature(part, "RelShape", "Shape", kServiceCatalog);
    loose = CreateFeature(part, "RelPad", "Loose", kServiceCatalog);
    foreign = CreateFeature(other, "RelPad", "Foreign", kServiceCatalog);
    tool = CreateExternalObject("tool");
    spare = CreateExternalObject("spare");
    plain = PlainObject::Make();

    Link(featureSet, "Features", body);
    Link(featureSet, "Features", shape);
    Link(body, "Children", pad);
    Link(body, "Children", sketch);
    Link(pad, "Profile", sketch);
    Link(sketch, "Profile", pad);
    Link(pad, "Inputs", sketch);
    Link(pad, "Inputs", body);
    Link(body, "Inputs", pad);
    Link(shape, "Inputs", pad);
    Link(shape, "Profile", pad);
    Link(foreign, "Inputs", pad);

    ZYMISpecAttrAccess_var values(pad);
    Check(values->SetInteger("Count", 3, 0));
    Check(values->SetInteger("Flag", 1, 0));
    Check(values->SetReal("Length", 2.5, 0));
    Check(values->SetString("Label", "pad", 0));
    for (int i = 1; i <= 3; ++i) Check(values->SetInteger("Ints", i, 0));
    Check(values->SetReal("Reals", 0.5, 0));
    Check(values->SetString("Names", "first", 0));
    Check(values->SetString("Names", "second", 0));
    {
      ZYMISpecAttrKey_var bytes = KeyOf(values, "Bytes");
      Check(values->SetListOctet(bytes, _SEQUENCE_octet{1, 2, 3}));
    }
    Check(values->SetExternalObject("Tool", tool, 0, false));
    Check(values->SetExternalObject("Tools", tool, 0, false));
    Check(values->SetExternalObject("Tools", spare, 0, false));
    Check(values->SetAttributeReference("Ref", sketch, "Length", 0));
    Check(values->SetAttributeReference("Refs", sketch, "Count", 0));
    ZYMIAlias_var(pad)->SetAlias("Pad");
    ZYMIAlias_var(sketch)->SetAlias("Sketch");
    ZYMIAlias_var(body)->SetAlias("Body");
    Check(AddPointingRecord(pad, foreign));

    tree = CreateNavigController(part.part);
    shown = std::make_unique<ScopedNavigRegistration>(tree);
  }
  ServiceModel(const ServiceModel&) = delete;
  ServiceModel& operator=(const ServiceModel&) = delete;

  ZYMBaseUnknown_var Handle(const ZYMISpecObject_var& feature) const { return ZYMBaseUnknown_var(feature); }
  // What a user can read back from both documents (take it with no fault armed).
  // `handles`, when given, receives each feature by its label.
  ModelState State(ObjectLabels* labels = nullptr, std::map<std::string, ZYMISpecObject*>* handles = nullptr) const {
    return ReadModelState({part, other}, ServiceAttributeNames(), labels, handles);
  }
  ModelSnapshot Snapshot() const { return Render(State()); }
  // Every invariant the model breaks, one line each, read from the state `read` of the model and
  // from the modeler's own consistency check of both documents: empty when it is sound.
  std::string Broken(const ModelState& read) const {
    std::string broken = LinkBookkeepingDifference(read);
    for (const qor::embedded::Document* document : {&part, &other}) {
      for (const std::string& line : qor::embedded::CheckConsistency(*document)) broken += line + "\n";
    }
    return broken;
  }
  // Every object of the model that a service may be given, features first.
  std::vector<ZYMBaseUnknown*> Objects() const {
    return {part.part,      featureSet,      body, pad,   sketch, shape, loose, foreign, other.part,
            part.container, other.container, tool, spare, plain};
  }

  qor::embedded::Document part;
  qor::embedded::Document other;
  ZYMISpecObject_var featureSet, body, pad, sketch, shape, loose, foreign;
  ZYMILinkableObject_var tool, spare;
  ZYMBaseUnknown_var plain;
  // Declared last, so that the tree goes first.
  ZYMVar<ZYMNavigController> tree;
  std::unique_ptr<qor::embedded::ScopedNavigRegistration> shown;

 private:
  static void Check(HRESULT built) {
    if (ZYMFailed(built)) ZYMThrowError("ReliabilityModel", "the service model could not be built");
  }
  static void Link(const ZYMISpecObject_var& from, const char* attribute, const ZYMISpecObject_var& to) {
    Check(ZYMISpecAttrAccess_var(from)->SetSpecObject(attribute, to, 0, false));
  }
};

}  // namespace qor::test
