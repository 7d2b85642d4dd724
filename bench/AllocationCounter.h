// Heap allocations of the whole process, counted by the global operator new that this executable
// replaces. The libraries resolve operator new to the executable's, so their allocations count too.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace qor::bench {

// Allocations made since the process started.
std::uint64_t AllocationCount() noexcept;

// Counts the allocations of a benchmark's timed loop: construct it just before the loop, call
// Report just after; the counter "allocs_per_iter" is the count divided by the iterations.
class AllocationsPerIteration {
 public:
  AllocationsPerIteration() noexcept : start_(AllocationCount()) {}
  void Report(benchmark::State& state) const {
    const auto made = static_cast<double>(AllocationCount() - start_);
    state.counters["allocs_per_iter"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
  }

 private:
  std::uint64_t start_;
};

}  // namespace qor::bench
