/*
 * Exercises two process-wide flags through their setters and getters: a setter hands back the
 * value it replaces, and changing one flag leaves the other as it was. The steps build on one
 * another, so their order matters, and both flags end false.
 */
#include <gtest/gtest.h>

#include "QORUtSpecAccess.h"

namespace {

// Both flags start false in a fresh process; this binary never sets them elsewhere.
TEST(SpecAccessFlags, SettersReturnThePreviousValueAndTheFlagsAreIndependent) {
  EXPECT_FALSE(QORUtSpecAccess::GetDraggingUnderWay());
  EXPECT_FALSE(QORUtSpecAccess::SetDraggingUnderWay(true));
  EXPECT_TRUE(QORUtSpecAccess::SetDraggingUnderWay(true));
  EXPECT_TRUE(QORUtSpecAccess::GetDraggingUnderWay());
  EXPECT_FALSE(QORUtSpecAccess::GetMotionSimulationUnderWay());

  EXPECT_FALSE(QORUtSpecAccess::SetMotionSimulationUnderWay(true));
  EXPECT_TRUE(QORUtSpecAccess::SetMotionSimulationUnderWay(false));
  EXPECT_FALSE(QORUtSpecAccess::GetMotionSimulationUnderWay());
  EXPECT_TRUE(QORUtSpecAccess::SetDraggingUnderWay(false));
  EXPECT_FALSE(QORUtSpecAccess::GetDraggingUnderWay());
}

}  // namespace
