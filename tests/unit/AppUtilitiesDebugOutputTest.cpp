// Debug output and profiler comments.
#include <string>
#include <utility>
#include <vector>

#include "QORAppUtilities.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;

// Checks the text that debug output and profiler comments hand to their sinks, and what shows on
// standard error without one. Each test installs its own sink over local variables, and the
// fixture clears both channels before it audits the counts.
class DebugOutputTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetDebugOutputSink({});
    SetProfilerSink({});
    EXPECT_TRUE(audit_.Balanced());
  }
  qor::test::ReferenceAudit audit_;
};

TEST_F(DebugOutputTest, EachCallReachesTheSinkAsOnePiece) {
  std::vector<std::string> pieces;
  SetDebugOutputSink([&pieces](const std::string& text) { pieces.push_back(text); });
  QORUtOutputDebugString("FeatureImpl: Hole.2--Drill");
  QORUtOutputDebugString("\n");
  QORUtOutputDebugString(nullptr);  // nothing to write
  // Two calls give two pieces, not one joined line, and the null call adds no empty piece.
  EXPECT_EQ(pieces, (std::vector<std::string>{"FeatureImpl: Hole.2--Drill", "\n"}));
}

TEST_F(DebugOutputTest, WithoutSinkTextGoesToStandardErrorUnchanged) {
  ::testing::internal::CaptureStderr();
  QORUtOutputDebugString("FeatureImpl: Hole.2");
  QORUtOutputDebugString("\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "FeatureImpl: Hole.2\n");
}

TEST_F(DebugOutputTest, ProfilerCommentRangeOpensAndClosesWithTheHelper) {
  std::vector<std::pair<std::string, bool>> events;
  SetProfilerSink([&events](const std::string& comment, bool open) { events.emplace_back(comment, open); });
  {
    const QORUtVsProfileCommentHelper outer("QORUtSpecManagementUpdate");
    const QORUtVsProfileCommentHelper inner(nullptr);
    // Both helpers are still alive here, so just their opening events have arrived; the closing
    // ones come from the destructors.
    EXPECT_EQ(events.size(), 2u);
  }
  // The inner helper is destroyed first, so its closing event precedes the outer one. Its null
  // comment arrives as empty text.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"QORUtSpecManagementUpdate", true}, {"", true}, {"", false}, {"QORUtSpecManagementUpdate", false}};
  EXPECT_EQ(events, expected);
}

TEST_F(DebugOutputTest, ProfilerCommentsWithoutSinkAreNotRecordedAnywhere) {
  ::testing::internal::CaptureStderr();
  { const QORUtVsProfileCommentHelper helper("QORUtSpecManagementUpdate"); }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
