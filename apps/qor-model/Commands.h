// The commands of qor-model. Each takes its arguments after the command name, writes its result to
// standard output and its errors to standard error, and returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace qor::model_tool {

using Arguments = std::vector<std::string>;

int Show(const Arguments& arguments);
int Dot(const Arguments& arguments);
int Stats(const Arguments& arguments);
int Check(const Arguments& arguments);
int Import(const Arguments& arguments);

// The help text of each command (qor-model COMMAND --help).
extern const char* const kShowHelp;
extern const char* const kDotHelp;
extern const char* const kStatsHelp;
extern const char* const kCheckHelp;
extern const char* const kImportHelp;

// The one FILE argument of a command that takes nothing else, or "" after telling standard error.
std::string SingleFile(const Arguments& arguments, const char* command);

}  // namespace qor::model_tool
