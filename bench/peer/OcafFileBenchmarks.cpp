// Open CASCADE's document files beside ours (bench/ModelFileBenchmarks.cpp): n labels, each with
// an integer, a real and a reference to the label made before it, saved and opened through a
// TDocStd_Application with the standard XmlOcaf and BinOcaf drivers.
//
//   OCAF/XmlOcaf/Load/n, OCAF/XmlOcaf/Save/n     ModelFile/Load/n, ModelFile/Save/n
//   OCAF/BinOcaf/Load/n, OCAF/BinOcaf/Save/n
#include <benchmark/benchmark.h>

#include <BinDrivers.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDocStd_Application.hxx>
#include <TDocStd_Document.hxx>
#include <XmlDrivers.hxx>
#include <filesystem>
#include <map>
#include <string>

#include "FileBenchmarks.h"
#include "OcafLabels.h"

namespace qor::bench {
namespace {

// One application serves every benchmark in the process. The static is built on the first call,
// and both formats are registered before the handle is returned, so a document can't be made,
// saved or opened ahead of its drivers.
Handle(TDocStd_Application) Application() {
  static const Handle(TDocStd_Application) application = [] {
    Handle(TDocStd_Application) made = new TDocStd_Application();
    XmlDrivers::DefineFormat(made);
    BinDrivers::DefineFormat(made);
    return made;
  }();
  return application;
}

// The format has to be a name that Application() registers. The new document is open in that
// application, so a caller that is done with it closes it there.
Handle(TDocStd_Document) MakeDocument(const char* format, int count) {
  Handle(TDocStd_Document) document;
  Application()->NewDocument(format, document);
  MakeLabels(document->Main(), count);
  return document;
}

// Count and format are both in the name, so the rows don't share a file: 10000 with "BinOcaf"
// gives qor-bench-ocaf-10000-BinOcaf.cbf in the temporary directory.
std::string FileOf(const char* format, int count) {
  const char* extension = std::string(format) == "XmlOcaf" ? ".xml" : ".cbf";
  return (std::filesystem::temp_directory_path() /
          ("qor-bench-ocaf-" + std::to_string(count) + "-" + format + extension))
      .string();
}

// Saves a document on the first request for its path and answers from the map afterwards. Only the
// map is consulted, so a file left by an earlier run is written again. The returned reference
// stays valid because later insertions don't move a map's elements.
const std::string& SavedDocument(const char* format, int count) {
  static std::map<std::string, std::string> saved;
  const std::string path = FileOf(format, count);
  auto found = saved.find(path);
  if (found == saved.end()) {
    Handle(TDocStd_Document) document = MakeDocument(format, count);
    Application()->SaveAs(document, TCollection_ExtendedString(path.c_str()));
    Application()->Close(document);
    found = saved.emplace(path, path).first;
  }
  return found->second;
}

void Load(benchmark::State& state, const char* format) {
  const int count = static_cast<int>(state.range(0));
  // Fetching the path here makes the file, if need be, before the timed loop starts.
  const TCollection_ExtendedString path(SavedDocument(format, count).c_str());
  for (auto _ : state) {
    Handle(TDocStd_Document) document;
    if (Application()->Open(path, document) != PCDM_RS_OK) {
      state.SkipWithError("the document cannot be opened");
      break;
    }
    // Closing and releasing stay outside the timing. Without Nullify, the handle would let go only
    // at the end of the loop body, after the clock has resumed.
    state.PauseTiming();
    Application()->Close(document);
    document.Nullify();
    state.ResumeTiming();
  }
  ReportLoadMemory(
      state,
      [&] {
        auto* document = new Handle(TDocStd_Document)();  // kept: the child exits
        Application()->Open(path, *document);
      },
      [&] { new Handle(TDocStd_Document)(MakeDocument(format, count)); });
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(SavedDocument(format, count)));
}

void Save(benchmark::State& state, const char* format) {
  const int count = static_cast<int>(state.range(0));
  Handle(TDocStd_Document) document = MakeDocument(format, count);
  // The suffix keeps this output apart from the file that Load reads, so the removal below can't
  // take away a path that SavedDocument still remembers.
  const std::string path = FileOf(format, count) + ".saved";
  const TCollection_ExtendedString name(path.c_str());
  for (auto _ : state) {
    if (Application()->SaveAs(document, name) != PCDM_SS_OK) {
      state.SkipWithError("the document cannot be saved");
      break;
    }
  }
  // Also reached after a failed save; remove just returns false when there is no file.
  Application()->Close(document);
  std::filesystem::remove(path);
}

// The string is passed as the format, and each Arg arrives as state.range(0), the number of
// labels.
BENCHMARK_CAPTURE(Load, XmlOcaf, "XmlOcaf")
    ->Name("OCAF/XmlOcaf/Load")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, XmlOcaf, "XmlOcaf")
    ->Name("OCAF/XmlOcaf/Save")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, BinOcaf, "BinOcaf")
    ->Name("OCAF/BinOcaf/Load")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, BinOcaf, "BinOcaf")
    ->Name("OCAF/BinOcaf/Save")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor::bench
