// RealModel/ReadAll/library and RealModel/ReadAll/direct: every attribute of the largest real
// model read once per iteration, through the library's services and through held interfaces.
// The rows are there when the imported model is: the build imports it when freecad-common is
// installed, or QOR_REAL_MODEL names another model file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "RealModelReads.h"

namespace qor::bench {
namespace {

template <void (*ReadAll)(const RealModel&)>
void ReadAllRow(benchmark::State& state, const RealModel* model) {
  for (auto _ : state) ReadAll(*model);
  state.counters["attributes"] = static_cast<double>(model->reads.size());
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(model->reads.size()));
}

// Registered only when the model file is there: without freecad-common there is no real model.
const bool kRegistered = [] {
  const std::string path = RealModelPath();
  if (!std::filesystem::exists(path)) return false;
  // The model lives as long as the process: the benchmarks run after registration.
  static std::unique_ptr<RealModel> model = LoadRealModel(path);
  benchmark::RegisterBenchmark("RealModel/ReadAll/library", ReadAllRow<ReadAllThroughLibrary>, model.get());
  benchmark::RegisterBenchmark("RealModel/ReadAll/direct", ReadAllRow<ReadAllThroughHeldInterfaces>, model.get());
  return true;
}();

}  // namespace
}  // namespace qor::bench
