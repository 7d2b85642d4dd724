// The floor for any store keyed by name: a standard hash map of the same attribute names, found by
// a string view of the name without building a string.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "AllocationCounter.h"
#include "BenchModel.h"

namespace qor::bench {
namespace {

// Lets the map be searched by std::string_view (heterogeneous lookup).
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>()(name); }
};

void NameLookupHashmap(benchmark::State& state) {
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> names;
  int position = 0;
  for (std::string_view name : kSchemaNames) names.emplace(std::string(name), position++);
  const std::string stored(kIntegerAttribute);
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    std::string_view key(stored);
    benchmark::DoNotOptimize(key);
    auto found = names.find(key);
    int value = found == names.end() ? 0 : found->second;
    benchmark::DoNotOptimize(value);
  }
  allocations.Report(state);
}

BENCHMARK(NameLookupHashmap)->Name("NameLookup/hashmap");

}  // namespace
}  // namespace qor::bench
