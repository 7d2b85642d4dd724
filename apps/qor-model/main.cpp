// qor-model: looks at model files of the embedded platform and imports FreeCAD documents.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "Commands.h"
#include "QOREmbeddedModelFiles.h"

namespace {

using namespace qor::model_tool;

constexpr const char* kUsage = R"(usage: qor-model COMMAND [ARGUMENTS]

Looks at model files of the embedded platform (docs/MODEL-FORMAT.md) and imports FreeCAD documents.

commands:
  show FILE                  the navigation tree of the document, as text
  dot FILE                   the document as a Graphviz graph
  stats FILE                 counts of features by type and of values by kind
  check FILE [--expect E]    the consistency check and every read service over every attribute
  import IN.FCStd -o OUT     a FreeCAD document as a model file

qor-model COMMAND --help tells more about each.
)";

struct Command {
  const char* name;
  int (*run)(const Arguments&);
  const char* const* help;
};

constexpr Command kCommands[] = {
    {"show", &Show, &kShowHelp},    {"dot", &Dot, &kDotHelp},          {"stats", &Stats, &kStatsHelp},
    {"check", &Check, &kCheckHelp}, {"import", &Import, &kImportHelp},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    std::cout << kUsage;
    return 0;
  }
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    Arguments arguments(argv + 2, argv + argc);
    for (const std::string& argument : arguments) {
      if (argument == "--help" || argument == "-h") {
        std::cout << *command.help;
        return 0;
      }
    }
    try {
      return command.run(arguments);
    } catch (const qor::embedded::ModelFileError& error) {
      std::cerr << "qor-model " << name << ": " << error.what() << "\n";
      return 1;
    } catch (const std::exception& error) {
      std::cerr << "qor-model " << name << ": " << error.what() << "\n";
      return 1;
    }
  }
  std::cerr << "qor-model: unknown command \"" << name << "\"\n\n" << kUsage;
  return 2;
}
