// The fault-injection seam. Until the first InjectFault an operation only tests one flag. From then
// on, disarmed, an operation adds one to its thread's count (a plain load and store, no locked
// instruction and no cache line shared between threads); armed, it takes its place in one sequence
// shared by every thread, so that "the n-th operation" is exact.
#include <atomic>
#include <mutex>

#include "QOREmbeddedFaults.h"
#include "ZYMError.h"
#include "ZYMThreadRecord.h"

namespace qor::embedded {

std::atomic<bool> detail::g_faultSeamInUse{false};

namespace {

std::atomic<bool> g_armed{false};
// Operations since the last InjectFault, counted while armed.
std::atomic<long long> g_armedOperations{0};
std::atomic<long long> g_injected{0};
std::mutex g_planLock;
FaultPlan g_plan;
// The sum of the threads' disarmed counts at the last InjectFault (under g_planLock).
long long g_disarmedBase = 0;

}  // namespace

void InjectFault(const FaultPlan& plan) {
  std::lock_guard<std::mutex> lock(g_planLock);
  g_plan = plan;
  g_disarmedBase = zym_detail::SumOfThreadOperations();
  g_armedOperations.store(0, std::memory_order_relaxed);
  g_injected.store(0, std::memory_order_relaxed);
  g_armed.store(plan.failAt > 0, std::memory_order_release);
  detail::g_faultSeamInUse.store(true, std::memory_order_release);
}

void ClearFault() { g_armed.store(false, std::memory_order_release); }

long long OperationsCounted() {
  std::lock_guard<std::mutex> lock(g_planLock);
  return zym_detail::SumOfThreadOperations() - g_disarmedBase + g_armedOperations.load(std::memory_order_acquire);
}

long long FaultsInjected() { return g_injected.load(std::memory_order_relaxed); }

namespace {

// An operation while a plan is armed: its place in the shared sequence decides whether it fails.
[[gnu::noinline]] HRESULT ArmedFaultPoint(bool answersCode) {
  const long long operation = g_armedOperations.fetch_add(1, std::memory_order_relaxed) + 1;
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

}  // namespace

HRESULT detail::CountedFaultPoint(bool answersCode) {
  if (g_armed.load(std::memory_order_acquire)) [[unlikely]]
    return ArmedFaultPoint(answersCode);
  zym_detail::Tally(zym_detail::CurrentThreadRecord().operations, 1);
  return S_OK;
}

}  // namespace qor::embedded
