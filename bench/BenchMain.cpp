// The benchmark runner. The read-guard gate is computed by the first read of the process: the
// debugger answer and test mode are fixed first so that it is closed, whatever runs the process.
// The memory probes run next, before any benchmark has grown the heap.
#include <benchmark/benchmark.h>

#include "MemoryProbe.h"
#include "QOREmbeddedPlatform.h"

int main(int argc, char** argv) {
  qor::embedded::OverrideDebuggerPresent(0);
  qor::embedded::SetTestMode(false);
  // Before anything else has grown the heap: each probe forks from this small process.
  qor::bench::MeasureMemoryProbes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
