// What the library adds to the platform call it wraps: each service against the same platform
// operation called through an interface pointer that the caller already holds. The read-guard
// gate is closed (see BenchMain.cpp), as it is in a user's session without a debugger.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchModel.h"
#include "QORAppUtilities.h"
#include "QORUtSpecAccess.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::bench {
namespace {

constexpr int kStoredInteger = 42;

// One feature whose integer holds kStoredInteger and whose feature reference holds another
// feature of the same part.
struct ScalarModel {
  ScalarModel() {
    DefineBenchType();
    std::vector<ZYMISpecObject_var> made = CreateBenchFeatures(document, 2);
    feature = made[0];
    referenced = made[1];
    attributes = ZYMISpecAttrAccess_var(feature.get());
    attributes->SetInteger(kIntegerAttribute, kStoredInteger, 0);
    attributes->SetSpecObject(kFeatureAttribute, referenced, 0, false);
  }

  embedded::Document document = embedded::CreateDocument("BenchPart");
  ZYMISpecObject_var feature;
  ZYMISpecObject_var referenced;
  ZYMISpecAttrAccess_var attributes;
  const ZYMUnicodeString integerName{kIntegerAttribute};
  const ZYMUnicodeString featureName{kFeatureAttribute};
};

void GetIntLibrary(benchmark::State& state) {
  const ScalarModel model;
  ZYMBaseUnknown* const feature = model.feature.get();
  int value = 0;
  if (QORUtSpecAccess::GetInt(feature, model.integerName, &value) != S_OK || value != kStoredInteger) {
    state.SkipWithError("GetInt does not read the stored integer");
    return;
  }
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    QORUtSpecAccess::GetInt(feature, model.integerName, &value);
    benchmark::DoNotOptimize(value);
  }
  allocations.Report(state);
}

void GetIntDirect(benchmark::State& state) {
  const ScalarModel model;
  ZYMISpecAttrAccess* const attributes = model.attributes.get();
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    int value = attributes->GetInteger(model.integerName.ConvertToChar(), 0);
    benchmark::DoNotOptimize(value);
  }
  allocations.Report(state);
}

void SetIntLibrary(benchmark::State& state) {
  const ScalarModel model;
  ZYMBaseUnknown* const feature = model.feature.get();
  if (QORUtSpecAccess::SetInt(feature, model.integerName, kStoredInteger) != S_OK) {
    state.SkipWithError("SetInt does not write the integer");
    return;
  }
  int value = 0;
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    HRESULT result = QORUtSpecAccess::SetInt(feature, model.integerName, ++value);
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}

void SetIntDirect(benchmark::State& state) {
  const ScalarModel model;
  ZYMISpecAttrAccess* const attributes = model.attributes.get();
  int value = 0;
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    HRESULT result = attributes->SetInteger(model.integerName.ConvertToChar(), ++value, 0);
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}

void GetFeatureLibrary(benchmark::State& state) {
  const ScalarModel model;
  ZYMBaseUnknown* const feature = model.feature.get();
  ZYMBaseUnknown_var read;
  const QORUtHandlerOut out(read);
  if (QORUtSpecAccess::GetFeature(feature, model.featureName, out) != S_OK ||
      !ZYMBaseUnknown_var::equal_to(read, model.referenced)) {
    state.SkipWithError("GetFeature does not read the referenced feature");
    return;
  }
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    QORUtSpecAccess::GetFeature(feature, model.featureName, out);
    benchmark::DoNotOptimize(read.get());
  }
  allocations.Report(state);
}

// The feature read hands over a reference; the caller's handle takes it and gives back the one
// it held, as a caller that keeps the result does.
void GetFeatureDirect(benchmark::State& state) {
  const ScalarModel model;
  ZYMISpecAttrAccess* const attributes = model.attributes.get();
  ZYMISpecObject_var read;
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    read = ZYMISpecObject_var::Adopt(attributes->GetSpecObject(model.featureName.ConvertToChar(), 0));
    benchmark::DoNotOptimize(read.get());
  }
  allocations.Report(state);
}

BENCHMARK(GetIntLibrary)->Name("GetInt/library");
BENCHMARK(GetIntDirect)->Name("GetInt/direct");
BENCHMARK(SetIntLibrary)->Name("SetInt/library");
BENCHMARK(SetIntDirect)->Name("SetInt/direct");
BENCHMARK(GetFeatureLibrary)->Name("GetFeature/library");
BENCHMARK(GetFeatureDirect)->Name("GetFeature/direct");

}  // namespace
}  // namespace qor::bench
