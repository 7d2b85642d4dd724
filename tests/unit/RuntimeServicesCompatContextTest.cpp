// The geometric modeler's compatibility context: counted while it lives, and raising a caught
// platform error again.
#include "TestSupport.h"
#include "ZYMError.h"

namespace {

using namespace qor::embedded;

TEST(CompatContextTest, ContextsAreCountedWhileTheyLive) {
  // Both counters are compared with readings taken at the start, because contexts made earlier in
  // the same process may already be counted.
  const int created = CompatContextsCreated();
  const int alive = CompatContextsAlive();
  {
    const KEPTkCompatCtx outer;
    const KEPTkCompatCtx inner;
    EXPECT_EQ(CompatContextsAlive(), alive + 2);
  }
  // The created count is a running total that destruction does not lower, while the alive count
  // falls back once the block ends.
  EXPECT_EQ(CompatContextsCreated(), created + 2);
  EXPECT_EQ(CompatContextsAlive(), alive);
}

TEST(CompatContextTest, RethrowRaisesTheVeryErrorThatWasCaught) {
  const int alive = CompatContextsAlive();
  ZYMError* original = nullptr;
  try {
    try {
      // Unwinding destroys this context before the inner catch block runs, so the final count also
      // covers a context left by an exception.
      const KEPTkCompatCtx context;
      ZYMThrowError("ZYMUpdateError", "update failed");
    } catch (ZYMError::ThrowSmartPtr& caught) {
      // The raw pointer is kept only to compare addresses and is not dereferenced.
      original = caught.get();
      KEPTkCompatCtx::Rethrow(caught);
    }
    FAIL() << "Rethrow returned";
  } catch (const ZYMError::ThrowSmartPtr& again) {
    EXPECT_EQ(again.get(), original);
    EXPECT_STREQ(again->GetId(), "ZYMUpdateError");
  }
  EXPECT_EQ(CompatContextsAlive(), alive);
}

}  // namespace
