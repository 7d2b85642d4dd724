// The cross-model guard: a feature-valued attribute must not point into another model (another
// document: its part, or its container when a part cannot be found). A refusal appends one JSON line to the event log
// and, in a development stage, sends a report with the calling stack to the system log.
#include <string>

#include "CallAttributes.h"
#include "EventLogLine.h"
#include "FeatureSteps.h"
#include "QORAppUtilities.h"
#include "ZYMRuntimeServices.h"

namespace qor::spec {
namespace {

// The trace is captured by the guard itself: its frames 0 to 2 are the capture, the guard and the
// write service, so the report starts at the write service's caller.
void ReportToSystemLog(const ZYMStackTrace& trace) {
  ZYMUnicodeString report;
  report.Append("Feature from different model is not allowed in attribute setting\n");
  report.Append("Here is the stack trace:\n");
  const int depth = trace.GetDepth();
  for (int frame = 3; frame < depth; ++frame) {
    char buffer[1024];
    buffer[0] = '\0';
    trace.Read(frame, buffer, sizeof buffer);
    report.Append(buffer);
    report.Append("\n");
  }
  ZYMSysLogAbend(report.ConvertToChar());
}

}  // namespace

// Inline into the guard, which derives a model for every element of a whole-list write.
[[gnu::always_inline]] inline ModelOfFeature::ModelOfFeature(ZYMBaseUnknown* feature) {
  if (!feature) return;
  ZYMContractExtension* extension = ContractExtension();
  if (extension) specObject_ = extension->SpecObjectOf(feature);
  if (specObject_) {
    container_ = extension->PeekContainer(specObject_);
    return;
  }
  cast_ = ZYMISpecObject_var(feature);
  specObject_ = cast_.get();
  if (!specObject_) return;
  heldContainer_ = specObject_->GetFeatContainer();
  container_ = heldContainer_.get();
}

const ZYMIPrtPart_var& ModelOfFeature::Part() {
  if (!partAsked_) {
    partAsked_ = true;
    if (ZYMIPrtContainer_var partContainer(container_); partContainer)
      part_ = ZYMIPrtPart_var(partContainer->GetPart());
  }
  return part_;
}

// One container is one model (its features share its part), without asking for the parts. Between
// two containers: both parts found, the parts decide; otherwise the documents do, by their
// containers: the part of a document can be gone (deleted) while its features still link, and a
// link into that document must stay refused.
[[gnu::always_inline]] inline bool ModelOfFeature::IsOtherThan(ModelOfFeature& other) {
  if (!container_ || !other.container_) return false;
  if (container_ == other.container_) return false;
  if (Part() && other.Part()) return !ZYMBaseUnknown_var::equal_to(part_, other.part_);
  return !ZYMBaseUnknown_var::equal_to(container_, other.container_);
}

CrossModelGuard::CrossModelGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name)
    : feature_(feature), name_(name) {}

// Not inlined into the write services, so that the stack it captures always has the same frames
// below the write service's caller.
[[gnu::noinline]] bool CrossModelGuard::IsCrossModelReference(const ZYMBaseUnknown_var& value, ZYMISpecObject** castOut,
                                                              bool* inNoDocument) {
  if (inNoDocument) *inNoDocument = false;
  if (!value) return false;
  ModelOfFeature valueModel(value);
  if (inNoDocument) *inNoDocument = valueModel.IsFeature() && !valueModel.IsKnown();
  if (castOut) *castOut = valueModel.SpecObject();
  if (!valueModel.IsKnown()) return false;
  if (!owner_) owner_.emplace(feature_);
  if (!owner_->IsOtherThan(valueModel)) return false;

  ZYMUnicodeString alias;
  if (ZYMIAlias_var aliased(feature_); aliased) alias = aliased->GetAlias();
  AppendToEventLog(CrossModelEventLine(name_.View(), alias.View()));
  if (QORGetZYMDevelopmentStage()) {
    ZYMStackTrace trace;
    trace.GetTrace();
    ReportToSystemLog(trace);
  }
  return true;
}

}  // namespace qor::spec
