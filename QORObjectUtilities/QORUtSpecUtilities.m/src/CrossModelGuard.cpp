// The cross-model guard: a feature-valued attribute must not point into another model (the part
// of another document). A refusal appends one JSON line to the event log and, in a development
// stage, sends a report with the calling stack to the system log.
#include <string>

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

// Not inlined into the write services, so that the stack it captures always has the same frames
// below the write service's caller.
[[gnu::noinline]] bool IsCrossModelReference(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                             const ZYMBaseUnknown_var& value) {
  ZYMISpecObject_var target(feature);
  ZYMISpecObject_var stored(value);
  if (!target || !stored) return false;
  ZYMIPrtContainer_var targetContainer(target->GetFeatContainer());
  ZYMIPrtContainer_var storedContainer(stored->GetFeatContainer());
  if (!targetContainer || !storedContainer) return false;
  ZYMIPrtPart_var targetPart(targetContainer->GetPart());
  ZYMIPrtPart_var storedPart(storedContainer->GetPart());
  if (!targetPart || !storedPart) return false;
  if (ZYMBaseUnknown_var::equal_to(targetPart, storedPart)) return false;

  ZYMUnicodeString alias;
  if (ZYMIAlias_var aliased(feature); aliased) alias = aliased->GetAlias();
  AppendToEventLog(CrossModelEventLine(name.View(), alias.View()));
  if (QORGetZYMDevelopmentStage()) {
    ZYMStackTrace trace;
    trace.GetTrace();
    ReportToSystemLog(trace);
  }
  return true;
}

}  // namespace qor::spec
