// import: a FreeCAD document (.FCStd) as a model file, through the platform's FreeCAD import
// (QOREmbeddedFreeCadImport.h), and beside it the expectation list for `check --expect`.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "ModelJson.h"
#include "QOREmbeddedModelFiles.h"
#if QOR_MODEL_FREECAD_IMPORT
#include "QOREmbeddedFreeCadImport.h"
#endif

namespace qor::model_tool {

const char* const kImportHelp = R"(usage: qor-model import IN.FCStd -o OUT.json [--expect EXPECTATIONS.json]

Reads the FreeCAD document IN.FCStd (a zip archive holding Document.xml; every entry read is
checked against its CRC-32) and writes it as a model file OUT.json: objects as features (FreeCAD
type in the catalog "FreeCAD", Name, Label as alias) under the object FreeCAD shows them under,
the others in the part's feature set; properties as attributes of their feature (strings,
booleans, integers, enumerations with their names, reals and their unit kinds, lists, placements
as position and quaternion, vectors, links, sub-element links with "<name>.Sub", maps with
"<name>.Values", expressions with "<name>.Expressions", Python proxies by class, result lists
kept in the archive). Shapes, meshes, sketch geometry and what does not fit are skipped and
counted. docs/REAL-MODELS.md gives every mapping.

--expect FILE  also writes the expectation list for `qor-model check OUT.json --expect FILE`: every
               imported value as Document.xml writes it, links by the Name of their object, and
               the number of features that nothing links to.

Prints one summary line: objects, properties, attributes, links, skipped. Nothing is written when
the document is refused.
)";

#if !QOR_MODEL_FREECAD_IMPORT

int Import(const Arguments&) {
  std::cerr << "qor-model import: this qor-model was built without the FreeCAD import; install Debian's "
               "libzip-dev and libpugixml-dev and build again\n";
  return 1;
}

#else

namespace {

// Standard input as a file the archive reader can open, removed when this goes.
class StandardInputCopy {
 public:
  StandardInputCopy() {
    std::string folder = std::filesystem::temp_directory_path().string();
    path_ = folder + "/qor-model-import.XXXXXX";
    const int descriptor = ::mkstemp(path_.data());
    if (descriptor < 0) throw std::runtime_error("<stdin>: cannot be copied to a temporary file");
    ::close(descriptor);
    WriteOutput(path_, ReadInput("-"));
  }
  ~StandardInputCopy() { std::remove(path_.c_str()); }
  StandardInputCopy(const StandardInputCopy&) = delete;
  StandardInputCopy& operator=(const StandardInputCopy&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int Import(const Arguments& arguments) {
  const CommandLine line = ParseCommandLine(arguments, "import", {}, {"-o", "--expect"}, 1, 1);
  if (!line.ok) return kUsageStatus;
  const std::string& input = line.operands[0];
  const std::string output = line.Value("-o");
  const std::string expectations = line.Value("--expect");
  if (output.empty() || (output == "-" && expectations == "-")) {
    std::cerr << "qor-model import: expected IN.FCStd -o OUT.json, at most one of them \"-\" (qor-model import "
                 "--help)\n";
    return kUsageStatus;
  }
  // Every output is checked before any is written, so a bad one leaves nothing half made.
  CheckOutput(output);
  if (!expectations.empty()) CheckOutput(expectations);
  std::unique_ptr<StandardInputCopy> copy;
  if (input == "-") copy = std::make_unique<StandardInputCopy>();
  qor::embedded::FreeCadImportReport report;
  const qor::embedded::Document document =
      qor::embedded::ImportFreeCad(copy ? copy->Path() : input, &report, {.expectations = !expectations.empty()});
  const std::string text = qor::embedded::WriteModelText(document);
  // The expectation list first: when the model file then cannot be written, it goes again, so a
  // failed import leaves neither.
  if (!expectations.empty()) WriteOutput(expectations, report.expectations);
  try {
    WriteOutput(output, text);
  } catch (...) {
    if (!expectations.empty() && expectations != "-") std::remove(expectations.c_str());
    throw;
  }
  // The summary goes to standard error when the model file goes to standard output.
  (output == "-" || expectations == "-" ? std::cerr : std::cout)
      << qor::embedded::DescribeImport(input, report) << "\n";
  return 0;
}

#endif

}  // namespace qor::model_tool
