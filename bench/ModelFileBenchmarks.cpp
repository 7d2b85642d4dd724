// Saving and loading model files of n features, each with an integer, a real and a link to the
// feature made before it (the model of the creation rows), beside OCAF's XmlOcaf and BinOcaf
// drivers on the same model (bench/peer/OcafFileBenchmarks.cpp):
//
//   ModelFile/Load/n, ModelFile/Save/n      OCAF/XmlOcaf/Load/n, .../Save/n, OCAF/BinOcaf/...
//   ModelFile/LoadOwnTypes/n                the same file, of a type the catalog lacks (the file
//                                           defines it), as a fresh process meets every file
//
// The load rows also give, from child processes of their own, the peak of the resident set during
// one load over the resident memory of the same model made directly ("peak_over_model"): what a
// load costs in memory beyond the model itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// The file of count features with its type given a name the catalog has never held, of the same
// length (the same bytes otherwise); written anew for each use, outside the timing.
std::string OwnTypesFile(int count) {
  static int next = 0;
  char fresh[16];
  std::snprintf(fresh, sizeof fresh, "\"OwnTy%06d\"", ++next);  // as long as the type name
  std::ostringstream read;
  read << std::ifstream(SavedModel(count), std::ios::binary).rdbuf();
  std::string text = read.str();
  const std::string type = std::string("\"") + kTripleType + "\"";
  for (std::size_t at = text.find(type); at != std::string::npos; at = text.find(type, at + 1)) {
    text.replace(at, type.size(), fresh);
  }
  const std::string path = FileOf(count) + ".own";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

void LoadOwnTypes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = OwnTypesFile(count);
    state.ResumeTiming();
    {
      const embedded::Document document = embedded::LoadDocument(path);
      benchmark::DoNotOptimize(document.part.get());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  const std::string path = OwnTypesFile(count);  // the child's catalog lacks its type too
  ReportLoadMemory(
      state, [&] { new embedded::Document(embedded::LoadDocument(path)); },
      [&] { CreateTripleFeatures(*new embedded::Document(embedded::CreateDocument("BenchPart")), count); });
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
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
BENCHMARK(LoadOwnTypes)->Name("ModelFile/LoadOwnTypes")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Name("ModelFile/Save")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor::bench
