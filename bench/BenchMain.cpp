// The benchmark runner. The read-guard gate is computed by the first read of the process: the
// debugger answer and test mode are fixed first so that it is closed, whatever runs the process.
#include <benchmark/benchmark.h>

#include "QOREmbeddedPlatform.h"

int main(int argc, char** argv) {
  qor::embedded::OverrideDebuggerPresent(0);
  qor::embedded::SetTestMode(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
