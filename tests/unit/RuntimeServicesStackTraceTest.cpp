// Stack traces: the frames of the calling stack, and the text of each frame.
#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "ZYMRuntimeServices.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Captures the stack below levels nested calls of its own. Not inlined and not a tail call, so
// that each level is one frame.
[[gnu::noinline]] int DepthBelow(int levels) {
  if (levels == 0) {
    ZYMStackTrace trace;
    trace.GetTrace();
    return trace.GetDepth();
  }
  const int depth = DepthBelow(levels - 1);
  asm volatile("" ::: "memory");
  return depth;
}

std::string FrameText(const ZYMBasicStackTrace& trace, int index) {
  char buffer[1024];
  std::memset(buffer, 'x', sizeof buffer);
  trace.Read(index, buffer, sizeof buffer);
  return buffer;
}

TEST(StackTraceTest, DepthCountsTheFramesOfTheCallingStack) {
  qor::test::ReferenceAudit audit;
  const int shallow = DepthBelow(0);
  const int deep = DepthBelow(5);
  EXPECT_GT(shallow, 2);  // GetTrace, DepthBelow, this test and the test runner
  EXPECT_EQ(deep - shallow, 5);
  EXPECT_EQ(ZYMStackTrace().GetDepth(), 0);  // nothing captured yet
  EXPECT_TRUE(audit.Balanced());
}

TEST(StackTraceTest, FrameZeroIsGetTraceAndEachFrameNamesItsModule) {
  ZYMStackTrace trace;
  trace.GetTrace();
  ASSERT_GT(trace.GetDepth(), 1);
  const std::string capturing = FrameText(trace, 0);
  EXPECT_THAT(capturing, StartsWith("ZYMStackTrace::GetTrace()+0x"));
  EXPECT_THAT(capturing, HasSubstr("libQOREmbeddedPlatform"));
  for (int index = 1; index < trace.GetDepth(); ++index) {
    SCOPED_TRACE(index);
    const std::string text = FrameText(trace, index);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
  // The caller's frame lies in the test program, whatever its symbols.
  EXPECT_THAT(FrameText(trace, 1), HasSubstr("qor_tests"));
}

TEST(StackTraceTest, FrameTextIsTruncatedToTheBufferAndTerminated) {
  ZYMStackTrace trace;
  trace.GetTrace();
  const std::string full = FrameText(trace, 0);
  ASSERT_GT(full.size(), 8u);
  char small[8];
  trace.Read(0, small, sizeof small);
  EXPECT_EQ(std::string(small), full.substr(0, 7));
  char one[1] = {'x'};
  trace.Read(0, one, 1);
  EXPECT_EQ(one[0], '\0');
  trace.Read(0, nullptr, 10);  // nothing to write into
  char untouched[4] = {'x', 'x', 'x', 'x'};
  trace.Read(0, untouched, 0);
  EXPECT_EQ(untouched[0], 'x');
}

TEST(StackTraceTest, IndexOutsideTheTraceReadsEmpty) {
  ZYMStackTrace trace;
  trace.GetTrace();
  for (const int index : {-1, trace.GetDepth(), trace.GetDepth() + 10}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(FrameText(trace, index), "");
  }
  EXPECT_EQ(FrameText(ZYMStackTrace(), 0), "");
}

}  // namespace
