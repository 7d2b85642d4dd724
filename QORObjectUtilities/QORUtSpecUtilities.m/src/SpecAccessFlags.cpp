// The two process flags that the application publishes through the library. Plain booleans: the
// library never consults them, and their users read and write them from the interactive thread.
#include <utility>

#include "QORUtSpecAccess.h"

namespace {
bool g_draggingUnderWay = false;
bool g_motionSimulationUnderWay = false;
}  // namespace

bool QORUtSpecAccess::GetDraggingUnderWay() { return g_draggingUnderWay; }
bool QORUtSpecAccess::SetDraggingUnderWay(bool underWay) { return std::exchange(g_draggingUnderWay, underWay); }
bool QORUtSpecAccess::GetMotionSimulationUnderWay() { return g_motionSimulationUnderWay; }
bool QORUtSpecAccess::SetMotionSimulationUnderWay(bool underWay) {
  return std::exchange(g_motionSimulationUnderWay, underWay);
}
