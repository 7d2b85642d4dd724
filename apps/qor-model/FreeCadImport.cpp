// import: a FreeCAD document (.FCStd) as a model file, through the platform's FreeCAD import
// (QOREmbeddedFreeCadImport.h), and beside it the expectation list for `check --expect`.
#include <cstdio>
#include <iostream>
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
               the number of fatherless features (those no link designates, the part
               included when nothing designates it).

IN may be "-" (standard input), OUT or EXPECTATIONS "-" (standard output). Every output is checked
before any is written.

Prints one summary line: objects, properties, attributes, links (those of the model file
written, counted as check and stats count them), skipped; on standard error when an output is
"-". Nothing is written when the document is refused.
)";

#if !QOR_MODEL_FREECAD_IMPORT

int Import(const Arguments&) {
  std::cerr << "qor-model import: this qor-model was built without the FreeCAD import; install Debian's "
               "libzip-dev and libpugixml-dev and build again\n";
  return 1;
}

#else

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
  qor::embedded::FreeCadImportReport report;
  const qor::embedded::FreeCadImportOptions options{.expectations = !expectations.empty()};
  const qor::embedded::Document document =
      input == "-" ? qor::embedded::ImportFreeCadBytes(ReadInput(input), InputName(input), &report, options)
                   : qor::embedded::ImportFreeCad(input, &report, options);
  const std::string text = qor::embedded::WriteModelText(document);
  // Links as every command counts them: those of the model file written.
  report.links = CountLinks(ParseModelJson(text));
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
