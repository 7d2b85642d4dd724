// Making a part of 100 000 features, each with an integer, a real and a reference to the feature
// made before it, through the platform's own operations; the document and its features are given
// back outside the timed part. The probe measures the resident memory per feature.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchModel.h"
#include "MemoryProbe.h"

namespace qor::bench {
namespace {

constexpr int kFeatures = 100000;

void MakeAndKeep(int count) {
  auto* document = new embedded::Document(embedded::CreateDocument("BenchPart"));  // kept: the child exits
  CreateTripleFeatures(*document, count);
}
const MemoryProbe kProbe("Create/100000", kFeatures, &MakeAndKeep);

void Create(benchmark::State& state) {
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    {
      const embedded::Document document = embedded::CreateDocument("BenchPart");
      CreateTripleFeatures(document, kFeatures);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  allocations.Report(state);
  ReportBytesPerObject(state, "Create/100000");
}

BENCHMARK(Create)->Name("Create/100000")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor::bench
