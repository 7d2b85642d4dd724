// qor-model: looks at model files of the embedded platform and imports FreeCAD documents.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "Commands.h"
#include "QOREmbeddedModelFiles.h"
#include "QORSpecUtilitiesVersion.h"

namespace {

using namespace qor::model_tool;

constexpr const char* kUsage = R"(usage: qor-model COMMAND [ARGUMENTS]
       qor-model --version

Looks at model files of the embedded platform (docs/MODEL-FORMAT.md) and imports FreeCAD documents.

commands:
  show FILE                       the navigation tree of the document, as text
  dot FILE [--focus F] ...        the document as a Graphviz graph
  stats FILE [--json]             counts of features by type and of values by kind
  check FILE [--expect E] [--json]
                                  the consistency check and every read service over every attribute
  diff A B [--json]               the differences between two models (exit 0 same, 1 different)
  import IN.FCStd -o OUT [--expect E]
                                  a FreeCAD document as a model file

FILE, A, B and IN may be "-" for standard input, OUT and E "-" for standard output.
Links, wherever a command counts them: the features that the model's feature links, link-list
elements, component elements and attribute references designate, one per value (empty positions
are not links).
Errors go to standard error, one line each: FILE:LINE:COLUMN: reason for text that is not JSON,
FILE: /json/pointer: reason for a value at fault. Exit status: 0 done, 1 failed (or, for check,
mismatches; for diff, differences), 2 a command line that cannot be run (and, for diff, errors).

qor-model COMMAND --help tells more about each.
)";

struct Command {
  const char* name;
  int (*run)(const Arguments&);
  const char* const* help;
  int errorStatus;  // the exit status of a failure the command raises
};

constexpr Command kCommands[] = {
    {"show", &Show, &kShowHelp, 1},    {"dot", &Dot, &kDotHelp, 1},    {"stats", &Stats, &kStatsHelp, 1},
    {"check", &Check, &kCheckHelp, 1}, {"diff", &Diff, &kDiffHelp, 2}, {"import", &Import, &kImportHelp, 1},
};

// Standard output written whole: a failed write (a full disk, a closed pipe) is an error too.
bool StandardOutputWritten() {
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written) std::cerr << "qor-model: standard output: cannot be written: " << std::strerror(errno) << "\n";
  return written;
}

int Run(const Command& command, const Arguments& arguments) {
  try {
    return command.run(arguments);
  } catch (const qor::embedded::ModelFileError& error) {
    std::cerr << ErrorLine(error) << "\n";
  } catch (const std::exception& error) {
    std::cerr << "qor-model " << command.name << ": " << error.what() << "\n";
  }
  return command.errorStatus;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return kUsageStatus;
  }
  const std::string name = argv[1];
  int status = -1;
  if (name == "--help" || name == "-h" || name == "help") {
    std::cout << kUsage;
    status = 0;
  } else if (name == "--version") {
    std::cout << "qor-model " << QOR_SPEC_UTILITIES_VERSION << "\n";
    status = 0;
  }
  for (const Command& command : kCommands) {
    if (status >= 0 || name != command.name) continue;
    const Arguments arguments(argv + 2, argv + argc);
    for (const std::string& argument : arguments) {
      if (argument == "--help" || argument == "-h") {
        std::cout << *command.help;
        status = 0;
        break;
      }
    }
    if (status < 0) status = Run(command, arguments);
  }
  if (status < 0) {
    std::cerr << "qor-model: unknown command \"" << name << "\"\n\n" << kUsage;
    return kUsageStatus;
  }
  if (!StandardOutputWritten()) return status == 0 ? 1 : status;
  return status;
}
