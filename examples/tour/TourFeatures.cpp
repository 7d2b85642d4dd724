/*
 * Walks through attributes that hold other features: a single link, an ordered list, a link
 * written to a shape-modeler feature and a link into another document. The steps call the access
 * library on the shared model and print the result code or the value read back. They build on one
 * another: the list is edited in place from step to step, and the profile linked first is what the
 * refused link is compared with. The event log is read last, after the refusal.
 */
#include "TourFeatures.h"

#include <fstream>
#include <string>

#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "TourOutput.h"

namespace tour {
namespace {

// Builds a feature handle from the base handle and tests it, so an empty handle, or an object
// without that interface, gives "(none)" rather than a call through null.
std::string NameOf(const ZYMBaseUnknown_var& feature) {
  ZYMISpecObject_var spec(feature);
  return spec ? spec->GetDisplayName().Str() : std::string("(none)");
}

std::string ListText(ZYMBaseUnknown* owner, const char* name) {
  ZYMListValZYMBaseUnknown_var list;
  QORUtSpecAccess::GetFeatureArr(owner, name, list);
  std::string text = "[";
  // The platform's lists count from 1, so the loop includes Size(); an empty list gives "[]".
  for (int position = 1; position <= list.Size(); ++position) {
    if (position > 1) text += ", ";
    text += NameOf(list[position]);
  }
  return text + "]";
}

}  // namespace

void TourFeatures(std::ostream& out, const Model& model) {
  Section(out, "Feature-valued attributes");

  Step(out, "Link the sketch into the pad's profile; linking it again changes nothing.");
  Show(out, "SetFeature(Pad, \"Profile\", Sketch) -> " +
                Code(QORUtSpecAccess::SetFeature(model.pad, "Profile", model.sketch)));
  Show(out, "SetFeature(Pad, \"Profile\", Sketch) -> " +
                Code(QORUtSpecAccess::SetFeature(model.pad, "Profile", model.sketch)));
  ZYMBaseUnknown_var profile;
  QORUtSpecAccess::GetFeature(model.pad, "Profile", profile);
  Show(out, "GetFeature(Pad, \"Profile\") = " + NameOf(profile));

  Step(out, "Edit the pattern's list of instances: append, insert at a position, move, remove.");
  // Unlike the holes BuildModel makes, these two are not put in the part's feature set.
  ZYMISpecObject_var second = qor::embedded::CreateFeature(model.part, "TourHole", "", "Tour");
  ZYMISpecObject_var third = qor::embedded::CreateFeature(model.part, "TourHole", "", "Tour");
  QORUtSpecAccess::AppendFeature(model.pattern, "Instances", model.hole);
  QORUtSpecAccess::AppendFeature(model.pattern, "Instances", second);
  Show(out, "appended two holes: " + ListText(model.pattern, "Instances"));
  // From [hole, second] this gives [third, hole, second]. After the move and the removal below,
  // [hole, third] is left.
  QORUtSpecAccess::InsertAtPositionInArr(model.pattern, "Instances", 0, third);
  Show(out, "inserted the third at position 0: " + ListText(model.pattern, "Instances"));
  // The call stands in its own statement because the operands of + may be evaluated in either
  // order: inside the Show line, ListText could read the list before the move.
  const HRESULT moved = QORUtSpecAccess::ChangePositionInArr(model.pattern, "Instances", third, 2);
  Show(out, "moved it to position 2 -> " + Code(moved) + ": " + ListText(model.pattern, "Instances"));
  QORUtSpecAccess::RemoveFeature(model.pattern, "Instances", second);
  Show(out, "removed the second hole: " + ListText(model.pattern, "Instances"));
  ZYMListValZYMBaseUnknown_var same;
  QORUtSpecAccess::GetFeatureArr(model.pattern, "Instances", same);
  Show(out, "writing the same list again -> " + Code(QORUtSpecAccess::SetFeatureArr(model.pattern, "Instances", same)));

  Step(out, "The surface is a shape-modeler feature: a mechanical value goes through its own interface.");
  Show(out, std::string("IsGSMAttribute(Surface, \"Support\", Pad) = ") +
                (QORUtSpecAccess::IsGSMAttribute(model.surface, "Support", model.pad, false) ? "true" : "false"));
  Show(out, "SetFeature(Surface, \"Support\", Pad) -> " +
                Code(QORUtSpecAccess::SetFeature(model.surface, "Support", model.pad)));
  ZYMBaseUnknown_var support;
  QORUtSpecAccess::GetFeature(model.surface, "Support", support);
  Show(out, "GetFeature(Surface, \"Support\") = " + NameOf(support));

  Step(out, "A feature of another document is another model: the link is refused and logged.");
  const qor::embedded::Document other = qor::embedded::CreateDocument("Part2");
  ZYMISpecObject_var foreign = qor::embedded::CreateFeature(other, "TourSketch", "", "Tour");
  Show(out, "SetFeature(Pad, \"Profile\", Part2's sketch) -> " +
                Code(QORUtSpecAccess::SetFeature(model.pad, "Profile", foreign)));
  QORUtSpecAccess::GetFeature(model.pad, "Profile", profile);
  Show(out, "the profile is still " + NameOf(profile));
  const std::string logFile = qor::embedded::EventLogPath();
  // If the log cannot be opened, the first getline fails and no lines are shown.
  std::ifstream log(logFile);
  std::string line;
  Show(out, "event log: " + logFile);
  while (std::getline(log, line)) Show(out, "  " + line);
}

}  // namespace tour
