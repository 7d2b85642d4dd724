/*
 * Writes and reads single-value attributes, asks about their type and presence, and shows two ways
 * a call is turned down: an object that is not a feature, and a hole that vets its diameter.
 * Values go through the access library, and the codes and values read back are printed. The
 * assertion sink and the dragging flag are changed for their own steps and then reset, so later
 * sections start without them.
 */
#include "TourScalars.h"

#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TourOutput.h"

namespace tour {

void TourScalars(std::ostream& out, const Model& model) {
  Section(out, "Scalar attributes");

  Step(out, "Write the pad's length and direction, the sketch's plane, then read them back.");
  Show(out, "SetDouble(Pad, \"Length\", 20.0) -> " + Code(QORUtSpecAccess::SetDouble(model.pad, "Length", 20.0)));
  Show(out, "SetBool(Pad, \"Reversed\", true) -> " + Code(QORUtSpecAccess::SetBool(model.pad, "Reversed", true)));
  Show(out, "SetString(Sketch, \"Plane\", \"xy\") -> " + Code(QORUtSpecAccess::SetString(model.sketch, "Plane", "xy")));
  double length = 0;
  bool reversed = false;
  ZYMUnicodeString plane;
  QORUtSpecAccess::GetDouble(model.pad, "Length", &length);
  QORUtSpecAccess::GetBool(model.pad, "Reversed", &reversed);
  QORUtSpecAccess::GetString(model.sketch, "Plane", &plane);
  // std::to_string prints a double with six decimals, so a length of 20 appears as 20.000000.
  Show(out, "Length = " + std::to_string(length) + ", Reversed = " + (reversed ? "true" : "false") +
                ", Plane = " + plane.Str());

  Step(out, "Ask what the attributes are: their type, whether they exist, whether they hold a value.");
  Show(out, "GetAttributeType(Pad, \"Length\") = " + TypeName(QORUtSpecAccess::GetAttributeType(model.pad, "Length")));
  Show(out, "HasAttribute(Pad, \"Width\") = " +
                std::string(QORUtSpecAccess::HasAttribute(model.pad, "Width") ? "true" : "false"));
  Show(out, "HasValueAssigned(Sketch, \"Closed\") = " +
                std::string(QORUtSpecAccess::HasValueAssigned(model.sketch, "Closed") ? "true" : "false") +
                " (never written)");

  Step(out, "An object that is not a feature is refused, and the out value is cleared.");
  // Starts at a value that cannot be taken for a cleared one, so the line below shows that the
  // refused call changed it.
  int count = 99;
  const HRESULT refused = QORUtSpecAccess::GetInt(model.part.container, "Count", &count);
  Show(out, "GetInt(container, \"Count\") with the value at 99 -> " + Code(refused) + ", value now " +
                std::to_string(count));

  Step(out, "A hole vets its own diameter through QORIUtSpecAccessCheck: while it is locked, a write is refused.");
  // The sink keeps a reference to the stream, so it has to be removed before the stream ends. It
  // is installed here so that reports raised by the locked write show up among the steps.
  qor::embedded::SetAssertionSink([&out](const qor::embedded::AssertionReport& report) {
    out << "    report: " << report.message << " (" << report.expression << ", " << report.file << ":" << report.line
        << ")\n";
  });
  // HoleAccessCheck reads this flag when a kind-1 attribute is written, and "Diameter" is declared
  // with kind 1. Once the flag is true, its CheckSetting1 answers false.
  QORUtSpecAccess::SetBool(model.hole, "Locked", true);
  const HRESULT written = QORUtSpecAccess::SetDouble(model.hole, "Diameter", 8.5);
  Show(out, "SetDouble(Hole, \"Diameter\", 8.5) -> " + Code(written));
  // Starts at 0, so an 8.5 in the next line can only have come from the attribute.
  double diameter = 0;
  QORUtSpecAccess::GetDouble(model.hole, "Diameter", &diameter);
  Show(out, "the write was still made: Diameter = " + std::to_string(diameter));
  // Lifts the veto for the next write and leaves the hole unlocked for the rest of the tour.
  QORUtSpecAccess::SetBool(model.hole, "Locked", false);
  const HRESULT unlocked = QORUtSpecAccess::SetDouble(model.hole, "Diameter", 9.0);
  Show(out, "unlocked: SetDouble(Hole, \"Diameter\", 9.0) -> " + Code(unlocked) + ", no report");
  qor::embedded::SetAssertionSink({});

  Step(out, "The application publishes that a drag is under way; the setter answers the previous value.");
  const bool before = QORUtSpecAccess::SetDraggingUnderWay(true);
  Show(out, std::string("SetDraggingUnderWay(true) -> ") + (before ? "true" : "false") +
                ", GetDraggingUnderWay() = " + (QORUtSpecAccess::GetDraggingUnderWay() ? "true" : "false"));
  // The flag is set without naming any object, so it would stay on for the sections that follow.
  QORUtSpecAccess::SetDraggingUnderWay(false);
}

}  // namespace tour
