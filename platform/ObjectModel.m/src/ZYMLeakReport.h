// The leak report: with QOR_LEAK_REPORT=1 the runtime keeps a list of its live objects and, when
// the process ends, prints those still alive and the references still held on them, by class.
// Off, an object's construction and destruction test one flag and record nothing.
#pragma once

#include <atomic>

class ZYMObjectCore;

namespace zym_detail {

// 0: not decided yet (the first object decides, from the environment); 1: off; 2: on.
extern constinit std::atomic<int> g_leakReportState;
// Reads QOR_LEAK_REPORT once; true when the report is on.
bool DecideLeakReport() noexcept;

inline bool LeakReportOn() noexcept {
  const int state = g_leakReportState.load(std::memory_order_relaxed);
  if (state == 0) [[unlikely]]
    return DecideLeakReport();
  return state == 2;
}

// An object begins or ends its life (called only while the report is on).
void RecordBirth(const ZYMObjectCore* object) noexcept;
void RecordDeath(const ZYMObjectCore* object) noexcept;

}  // namespace zym_detail
