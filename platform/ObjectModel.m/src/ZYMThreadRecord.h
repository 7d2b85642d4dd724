// What the runtime keeps per thread, behind one thread-local pointer: what the runtime's own
// operations count or remember for that thread. Records are never freed; a thread that ends hands
// its record to the next new thread, counts included.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "ZYMLiveShard.h"
#include "ZYMObjectImpl.h"

namespace zym_detail {

// What a thread last found for an implementation class and an interface, valid while the
// extension registry keeps the generation it had then.
struct RememberedFactory {
  const ZYMMetaClass* meta;
  IID iid;
  std::uint64_t generation;  // 0: nothing remembered (generations start at 1)
  ZYMExtensionFactory factory;
};

// Aligned to a cache line: only the owning thread writes its record.
struct alignas(64) ThreadRecord {
  // Platform operations run by the thread while no fault is armed (see FaultInjection.cpp).
  std::atomic<long long> operations{0};
  static constexpr std::size_t kRememberedFactories = 16;
  RememberedFactory rememberedFactories[kRememberedFactories] = {};
  // The live objects made on the thread.
  LiveShard live;
};

// This thread's record; null until the thread needs one.
extern constinit thread_local ThreadRecord* t_threadRecord [[gnu::tls_model("initial-exec")]];
// Gives this thread a record of its own and returns it.
ThreadRecord* AttachThreadRecord() noexcept;

inline ThreadRecord& CurrentThreadRecord() noexcept {
  ThreadRecord* record = t_threadRecord;
  if (!record) [[unlikely]]
    record = AttachThreadRecord();
  return *record;
}

// Only the owning thread writes a record's counts, so a load and a store count exactly; the atomic
// type lets other threads read them meanwhile.
inline void Tally(std::atomic<long long>& count, long long delta) noexcept {
  count.store(count.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

// The operations counted by every thread record ever made.
long long SumOfThreadOperations() noexcept;
// Calls visit(record, context) for every thread record ever made, those of ended threads
// included, under the lock of the list of records (which visit must not take again).
void ForEachThreadRecord(void (*visit)(ThreadRecord& record, void* context), void* context) noexcept;

}  // namespace zym_detail
