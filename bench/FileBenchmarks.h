// What the file rows of ours and of the peer share: the memory a load takes at its peak.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace qor::bench {

// Runs load once in a child process forked now, and make once in another, and sets the counters
// "peak_over_model" (the peak of the first child's resident set during the load over what the
// second child's resident set grew by to make the same model directly, both above the child's
// start) and "model_bytes" (the second figure). Both must keep what they make: each child exits
// without tearing it down.
void ReportLoadMemory(benchmark::State& state, const std::function<void()>& load, const std::function<void()>& make);

}  // namespace qor::bench
