// Saving and loading model files of n features, each with an integer, a real and a link to the
// feature made before it (the model of the creation rows), beside OCAF's XmlOcaf and BinOcaf
// drivers on the same model (bench/peer/OcafFileBenchmarks.cpp):
//
//   ModelFile/Load/n, ModelFile/Save/n      OCAF/XmlOcaf/Load/n, .../Save/n, OCAF/BinOcaf/...
//
// The load rows also give, from child processes of their own, the peak of the resident set during
// one load over the resident memory of the same model made directly ("peak_over_model"): what a
// load costs in memory beyond the model itself.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "BenchModel.h"
#include "FileBenchmarks.h"
#include "QOREmbeddedModelFiles.h"

namespace qor::bench {
namespace {

std::string FileOf(int count) {
  return (std::filesystem::temp_directory_path() / ("qor-bench-model-" + std::to_string(count) + ".json")).string();
}

// The file of count features, written once per process.
const std::string& SavedModel(int count) {
  static std::map<int, std::string> saved;
  auto found = saved.find(count);
  if (found == saved.end()) {
    const embedded::Document document = embedded::CreateDocument("BenchPart");
    CreateTripleFeatures(document, count);
    embedded::SaveDocument(document, FileOf(count));
    found = saved.emplace(count, FileOf(count)).first;
  }
  return found->second;
}

void Load(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& path = SavedModel(count);
  for (auto _ : state) {
    {
      const embedded::Document document = embedded::LoadDocument(path);
      benchmark::DoNotOptimize(document.part.get());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  // Kept: the child exits.
  ReportLoadMemory(
      state, [&] { new embedded::Document(embedded::LoadDocument(path)); },
      [&] { CreateTripleFeatures(*new embedded::Document(embedded::CreateDocument("BenchPart")), count); });
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void Save(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const embedded::Document document = embedded::CreateDocument("BenchPart");
  CreateTripleFeatures(document, count);
  const std::string path = FileOf(count) + ".saved";
  for (auto _ : state) embedded::SaveDocument(document, path);
  std::filesystem::remove(path);
}

BENCHMARK(Load)->Name("ModelFile/Load")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Name("ModelFile/Save")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor::bench
