// The fault-injection seam. Disarmed, an operation pays one relaxed atomic load and one increment.
#include <atomic>
#include <mutex>

#include "QOREmbeddedFaults.h"
#include "ZYMError.h"

namespace qor::embedded {
namespace {

std::atomic<bool> g_armed{false};
std::atomic<long long> g_operations{0};
std::atomic<long long> g_injected{0};
std::mutex g_planLock;
FaultPlan g_plan;

}  // namespace

void InjectFault(const FaultPlan& plan) {
  std::lock_guard<std::mutex> lock(g_planLock);
  g_plan = plan;
  g_operations.store(0, std::memory_order_relaxed);
  g_injected.store(0, std::memory_order_relaxed);
  g_armed.store(plan.failAt > 0, std::memory_order_release);
}

void ClearFault() { g_armed.store(false, std::memory_order_release); }

long long OperationsCounted() { return g_operations.load(std::memory_order_relaxed); }
long long FaultsInjected() { return g_injected.load(std::memory_order_relaxed); }

HRESULT FaultPoint(bool answersCode) {
  const long long operation = g_operations.fetch_add(1, std::memory_order_relaxed) + 1;
  if (!g_armed.load(std::memory_order_acquire)) return S_OK;
  FaultPlan plan;
  {
    std::lock_guard<std::mutex> lock(g_planLock);
    plan = g_plan;
  }
  const bool due = plan.fromThenOn ? operation >= plan.failAt : operation == plan.failAt;
  if (!due) return S_OK;
  if (plan.kind == FaultKind::kThrow) {
    g_injected.fetch_add(1, std::memory_order_relaxed);
    ZYMThrowError("ZYMInjectedFault", "a fault injected by the test");
  }
  if (!answersCode) return S_OK;
  g_injected.fetch_add(1, std::memory_order_relaxed);
  return plan.code;
}

}  // namespace qor::embedded
