// RealModel/Import/<document>: the FreeCAD import of each zip document of Debian's freecad-common
// (the archive read and checked, Document.xml parsed, the document made), one document per row.
// Rows are registered only when the package is installed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "QOREmbeddedFreeCadImport.h"

namespace {

void ImportDocument(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    qor::embedded::Document document = qor::embedded::ImportFreeCad(path);
    benchmark::DoNotOptimize(document.part.operator->());
  }
}

bool IsZip(const std::filesystem::path& path) {
  char magic[2] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const bool zip = std::fread(magic, 1, 2, file) == 2 && magic[0] == 'P' && magic[1] == 'K';
  std::fclose(file);
  return zip;
}

const bool kRegistered = [] {
  const std::filesystem::path corpus = "/usr/share/freecad";
  std::error_code error;
  if (!std::filesystem::exists(corpus, error)) return false;
  std::vector<std::filesystem::path> documents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus, error)) {
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".fcstd" && IsZip(entry.path())) documents.push_back(entry.path());
  }
  std::sort(documents.begin(), documents.end());
  for (const auto& path : documents) {
    benchmark::RegisterBenchmark(("RealModel/Import/" + path.lexically_relative(corpus).string()).c_str(),
                                 ImportDocument, path.string())
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
