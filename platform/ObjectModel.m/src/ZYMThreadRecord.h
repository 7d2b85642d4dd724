// What the runtime keeps per thread, behind the one thread-local pointer of ZYMObjectImpl.h: the
// audit tally (first, so that the tally's address is the record's), and what the runtime's own
// operations count or remember for that thread. Records are never freed; a thread that ends hands
// its record to the next new thread, counts included.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

struct ThreadRecord {
  AuditTally tally;
  // Platform operations run by the thread while no fault is armed (see FaultInjection.cpp).
  std::atomic<long long> operations{0};
  static constexpr std::size_t kRememberedFactories = 16;
  RememberedFactory rememberedFactories[kRememberedFactories] = {};
};

static_assert(std::is_standard_layout_v<ThreadRecord>, "the tally must share the record's address");

inline ThreadRecord& CurrentThreadRecord() noexcept {
  // The tally is the record's first member, so the two share an address.
  return *reinterpret_cast<ThreadRecord*>(&ThreadTally());
}

// The operations counted by every thread record ever made.
long long SumOfThreadOperations() noexcept;

}  // namespace zym_detail
