// One document per thread, all threads at once: how the embedded platform and the library scale
// with the threads that use them. Each row is run with 1, 4, 8 and 16 threads; items_per_second
// is what all threads do together.
//
//   Parallel/Create/T     each thread makes kFeaturesPerThread features through the services
//                         (CreateFeature, SetInt, SetDouble, SetFeature to the feature made before)
//   Parallel/ReadWrite/T  each thread reads and writes a feature of its own document through the
//                         services: GetInt, SetInt and GetFeature, kCallsPerThread calls in all
#include <benchmark/benchmark.h>

#include "BenchModel.h"
#include "ParallelRun.h"
#include "QORAppUtilities.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"

namespace qor::bench {
namespace {

constexpr int kFeaturesPerThread = 100000;
constexpr int kCallsPerThread = 3 * 200000;

class CreateJob {
 public:
  void Run() {
    const ZYMUnicodeString type(kTripleType);
    const ZYMUnicodeString catalog(kBenchCatalog);
    const ZYMUnicodeString integer(kIntegerAttribute);
    const ZYMUnicodeString real(kRealAttribute);
    const ZYMUnicodeString link(kFeatureAttribute);
    ZYMBaseUnknown_var previous;
    HRESULT result = S_OK;
    for (int i = 0; i < kFeaturesPerThread; ++i) {
      ZYMBaseUnknown_var feature;
      result |= QORUtSpecManagement::CreateFeature(document_.container, type, catalog, QORUtHandlerOut(feature));
      result |= QORUtSpecAccess::SetInt(feature, integer, i);
      result |= QORUtSpecAccess::SetDouble(feature, real, 0.5 * i);
      result |= QORUtSpecAccess::SetFeature(feature, link, previous ? previous : feature);
      previous = std::move(feature);
    }
    benchmark::DoNotOptimize(result);
  }

 private:
  embedded::Document document_ = embedded::CreateDocument("BenchPart");
};

class ReadWriteJob {
 public:
  void Run() {
    ZYMBaseUnknown* const feature = model_.feature.get();
    ZYMBaseUnknown_var read;
    const QORUtHandlerOut out(read);
    int value = 0;
    for (int i = 0; i < kCallsPerThread / 3; ++i) {
      QORUtSpecAccess::GetInt(feature, model_.integerName, &value);
      QORUtSpecAccess::SetInt(feature, model_.integerName, value + 1);
      QORUtSpecAccess::GetFeature(feature, model_.featureName, out);
    }
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(read.get());
  }

 private:
  ScalarModel model_;
};

void ParallelCreate(benchmark::State& state) {
  DefineTripleType();  // before the threads: they only instantiate it
  RunJobsInParallel<CreateJob>(state, kFeaturesPerThread);
}
void ParallelReadWrite(benchmark::State& state) {
  DefineBenchType();
  RunJobsInParallel<ReadWriteJob>(state, kCallsPerThread);
}

BENCHMARK(ParallelCreate)->Name("Parallel/Create")->Apply(ParallelThreadCounts);
BENCHMARK(ParallelReadWrite)->Name("Parallel/ReadWrite")->Apply(ParallelThreadCounts);

}  // namespace
}  // namespace qor::bench
