// The commands of qor-model. Each takes its arguments after the command name, writes its result to
// standard output and its errors to standard error, and returns the exit status.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "QOREmbeddedModelFiles.h"

namespace qor::model_tool {

using Arguments = std::vector<std::string>;

int Show(const Arguments& arguments);
int Dot(const Arguments& arguments);
int Stats(const Arguments& arguments);
int Check(const Arguments& arguments);
int Diff(const Arguments& arguments);
int Import(const Arguments& arguments);

// The help text of each command (qor-model COMMAND --help).
extern const char* const kShowHelp;
extern const char* const kDotHelp;
extern const char* const kStatsHelp;
extern const char* const kCheckHelp;
extern const char* const kDiffHelp;
extern const char* const kImportHelp;

// Exit statuses shared by every command: 2 for a command line that cannot be run.
inline constexpr int kUsageStatus = 2;

// A command line split into its operands (FILE arguments, "-" among them) and its options. An
// option of `flags` takes no value, one of `valued` takes the next argument.
struct CommandLine {
  std::vector<std::string> operands;
  std::map<std::string, std::string> options;  // flags hold ""
  bool ok = true;                              // false after the error was told
  bool Has(const std::string& option) const { return options.count(option) != 0; }
  std::string Value(const std::string& option, const std::string& fallback = "") const {
    auto found = options.find(option);
    return found == options.end() ? fallback : found->second;
  }
};
// Splits arguments; on an unknown option, a missing value or an operand count outside
// [minOperands, maxOperands] tells standard error (naming the command) and returns ok false.
CommandLine ParseCommandLine(const Arguments& arguments, const char* command, const std::vector<std::string>& flags,
                             const std::vector<std::string>& valued, std::size_t minOperands, std::size_t maxOperands);

// The name of an input in messages: the path, or "<stdin>" for "-".
std::string InputName(const std::string& path);
// The bytes of an input: the file at path, or standard input for "-". Raises ModelFileError.
std::string ReadInput(const std::string& path);
// The document of a model file given as a path or "-" (a file is read as it is loaded, standard
// input whole first). Raises ModelFileError.
qor::embedded::Document LoadInput(const std::string& path);

// Refuses, before anything is written, an output that cannot be written: a path in a folder that
// does not exist, or that names a folder. "-" (standard output) is always writable. Raises
// ModelFileError naming the path.
void CheckOutput(const std::string& path);
// Writes text to path ("-": standard output). Every output file of qor-model goes through here.
// Raises ModelFileError.
void WriteOutput(const std::string& path, const std::string& text);

// A model file error as one line: "FILE:LINE:COLUMN: reason" for text that is not JSON,
// "FILE: /json/pointer: reason" for a value at fault, "FILE: reason" for the file as a whole.
std::string ErrorLine(const qor::embedded::ModelFileError& error);

}  // namespace qor::model_tool
