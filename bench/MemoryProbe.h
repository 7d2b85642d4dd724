// Resident memory per object: a probe makes `count` objects in a child process forked before any
// benchmark runs, so that every probe starts from the same small heap and the growth of the
// child's resident set is what the objects take (allocator overhead and page rounding included).
//
//   const MemoryProbe kProbe("Create/100000", 100000, &MakeFeatures);   // at namespace scope
//   ... in the benchmark: ReportBytesPerObject(state, "Create/100000");
#pragma once

#include <benchmark/benchmark.h>

namespace qor::bench {

// Makes count objects and keeps them: the child exits right after measuring, without tearing down.
using MakeObjects = void (*)(int count);

// Registers a probe under the name of the benchmark that reports it.
class MemoryProbe {
 public:
  MemoryProbe(const char* name, int count, MakeObjects make);
};

// Runs every registered probe, each in a child process of its own; main calls it first.
void MeasureMemoryProbes();

// Sets the counter "bytes_per_object" of state to what the named probe measured (0 when it failed).
void ReportBytesPerObject(benchmark::State& state, const char* name);

}  // namespace qor::bench
