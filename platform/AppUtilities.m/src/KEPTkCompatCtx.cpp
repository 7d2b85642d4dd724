// The geometric modeler's compatibility context. The embedded platform has no geometric modeler
// whose behaviour it changes; it keeps count of the contexts so that callers can be checked to
// open one where they must, and to close every one they open.
#include <atomic>
#include <exception>

#include "QOREmbeddedFaults.h"
#include "QOREmbeddedPlatform.h"
#include "ZYMError.h"

namespace {

std::atomic<int> g_contextsCreated{0};
std::atomic<int> g_contextsAlive{0};

}  // namespace

KEPTkCompatCtx::KEPTkCompatCtx() {
  qor::embedded::FaultPoint(false);
  g_contextsCreated.fetch_add(1, std::memory_order_relaxed);
  g_contextsAlive.fetch_add(1, std::memory_order_relaxed);
}

KEPTkCompatCtx::~KEPTkCompatCtx() noexcept(false) {
  g_contextsAlive.fetch_sub(1, std::memory_order_relaxed);
  // Leaving the context is an operation that may fail, as the geometric modeler's may; while
  // another error unwinds the stack it must not raise, or the process would end.
  if (std::uncaught_exceptions() == 0) qor::embedded::FaultPoint(false);
}

void KEPTkCompatCtx::Rethrow(ZYMError::ThrowSmartPtr& caught) {
  throw caught;  // the same error: the copy shares it
}

namespace qor::embedded {

int CompatContextsCreated() { return g_contextsCreated.load(std::memory_order_relaxed); }
int CompatContextsAlive() { return g_contextsAlive.load(std::memory_order_relaxed); }

}  // namespace qor::embedded
