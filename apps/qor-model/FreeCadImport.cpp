// import: a FreeCAD document (.FCStd) as a model file, through the platform's FreeCAD import
// (QOREmbeddedFreeCadImport.h), and beside it the expectation list for `check --expect`.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "Commands.h"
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

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  if (!out) throw qor::embedded::ModelFileError(path, "", "cannot be written");
}

}  // namespace

int Import(const Arguments& arguments) {
  std::string input, output, expectations;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "-o" && i + 1 < arguments.size()) {
      output = arguments[++i];
    } else if (arguments[i] == "--expect" && i + 1 < arguments.size()) {
      expectations = arguments[++i];
    } else if (input.empty() && !arguments[i].empty() && arguments[i][0] != '-') {
      input = arguments[i];
    } else {
      std::cerr << "qor-model import: unexpected argument \"" << arguments[i] << "\" (qor-model import --help)\n";
      return 2;
    }
  }
  if (input.empty() || output.empty()) {
    std::cerr << "qor-model import: expected IN.FCStd -o OUT.json (qor-model import --help)\n";
    return 2;
  }
  qor::embedded::FreeCadImportReport report;
  const qor::embedded::Document document =
      qor::embedded::ImportFreeCad(input, &report, {.expectations = !expectations.empty()});
  // The expectation list first: when the model file then cannot be saved, it goes again, so a
  // failed import leaves neither.
  if (!expectations.empty()) WriteText(expectations, report.expectations);
  try {
    qor::embedded::SaveDocument(document, output);
  } catch (...) {
    if (!expectations.empty()) std::remove(expectations.c_str());
    throw;
  }
  std::cout << qor::embedded::DescribeImport(input, report) << "\n";
  return 0;
}

#endif

}  // namespace qor::model_tool
