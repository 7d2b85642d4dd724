// What the library adds to the platform call it wraps: each service against the same platform
// operation called through an interface pointer that the caller already holds. The read-guard
// gate is closed (see BenchMain.cpp), as it is in a user's session without a debugger.
//
// The */floor benchmarks make, by hand and inline, exactly the platform calls that the service
// must make (cast, guard steps, operation, out-handler store, releases) and nothing else: the
// least any implementation of the service can cost on this platform. library / floor is what
// the library's own code adds; floor / direct is what the service's required steps cost.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchModel.h"
#include "QORAppUtilities.h"
#include "QORIUtSpecAccessCheck.h"
#include "QORUtSpecAccess.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::bench {
namespace {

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

// The integer read's required steps: cast to attribute access, read, release.
void GetIntFloor(benchmark::State& state) {
  const ScalarModel model;
  ZYMBaseUnknown* const feature = model.feature.get();
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    const ZYMISpecAttrAccess_var attributes(feature);
    int value = attributes->GetInteger(model.integerName.ConvertToChar(), 0);
    benchmark::DoNotOptimize(value);
  }
  allocations.Report(state);
}

// The integer write's required steps: the write guard (cast, key lookup, kind query, cast to the
// check interface, which the bench feature does not offer), then cast, write, release.
void SetIntFloor(benchmark::State& state) {
  const ScalarModel model;
  ZYMBaseUnknown* const feature = model.feature.get();
  int value = 0;
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    {
      const ZYMISpecAttrAccess_var attributes(feature);
      const auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(model.integerName.ConvertToChar()));
      int kind = attributes->GetAttrKind(key);
      benchmark::DoNotOptimize(kind);
      const QORIUtSpecAccessCheck_var check(feature);
      benchmark::DoNotOptimize(check.get());
    }
    const ZYMISpecAttrAccess_var attributes(feature);
    HRESULT result = attributes->SetInteger(model.integerName.ConvertToChar(), ++value, 0);
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}

// The feature read's required steps: cast, read (its reference taken over by a handle), store
// through the out-handler and release the handle that the store returns, release the rest.
void GetFeatureFloor(benchmark::State& state) {
  const ScalarModel model;
  ZYMBaseUnknown* const feature = model.feature.get();
  ZYMBaseUnknown_var read;
  const QORUtHandlerOut out(read);
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    const ZYMISpecAttrAccess_var attributes(feature);
    const auto wrapped = ZYMBaseUnknown_var::Adopt(attributes->GetSpecObject(model.featureName.ConvertToChar(), 0));
    const ZYMBaseUnknown_var stored = (out = wrapped);
    benchmark::DoNotOptimize(read.get());
  }
  allocations.Report(state);
}

// One reference taken and given back through an interface pointer already held: the part of
// every cast-and-release that no implementation of a service can leave out.
void AddRefRelease(benchmark::State& state) {
  const ScalarModel model;
  ZYMISpecAttrAccess* const attributes = model.attributes.get();
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    attributes->AddRef();
    ULONG left = attributes->Release();
    benchmark::DoNotOptimize(left);
  }
  allocations.Report(state);
}

BENCHMARK(GetIntLibrary)->Name("GetInt/library");
BENCHMARK(GetIntDirect)->Name("GetInt/direct");
BENCHMARK(SetIntLibrary)->Name("SetInt/library");
BENCHMARK(SetIntDirect)->Name("SetInt/direct");
BENCHMARK(GetFeatureLibrary)->Name("GetFeature/library");
BENCHMARK(GetFeatureDirect)->Name("GetFeature/direct");
BENCHMARK(GetIntFloor)->Name("GetInt/floor");
BENCHMARK(SetIntFloor)->Name("SetInt/floor");
BENCHMARK(GetFeatureFloor)->Name("GetFeature/floor");
BENCHMARK(AddRefRelease)->Name("AddRefRelease/feature");

}  // namespace
}  // namespace qor::bench
