// What every command of qor-model shares: the command line, inputs ("-" is standard input),
// outputs ("-" is standard output, every file through one function), and the one-line form of
// a model file error.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "Commands.h"

namespace qor::model_tool {

using qor::embedded::ModelFileError;

CommandLine ParseCommandLine(const Arguments& arguments, const char* command, const std::vector<std::string>& flags,
                             const std::vector<std::string>& valued, std::size_t minOperands, std::size_t maxOperands) {
  CommandLine line;
  auto fail = [&](const std::string& what) {
    std::cerr << "qor-model " << command << ": " << what << " (qor-model " << command << " --help)\n";
    line.ok = false;
    return line;
  };
  auto listed = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-" || argument.empty() || argument[0] != '-') {
      line.operands.push_back(argument);
    } else if (listed(flags, argument)) {
      line.options[argument] = "";
    } else if (listed(valued, argument)) {
      if (i + 1 >= arguments.size()) return fail("option " + argument + " needs a value");
      line.options[argument] = arguments[++i];
    } else {
      return fail("unknown option \"" + argument + "\"");
    }
  }
  if (line.operands.size() < minOperands || line.operands.size() > maxOperands) {
    const std::string expected = minOperands == maxOperands
                                     ? std::to_string(minOperands)
                                     : std::to_string(minOperands) + " to " + std::to_string(maxOperands);
    return fail("expected " + expected + " FILE argument" + (maxOperands == 1 ? "" : "s") + ", got " +
                std::to_string(line.operands.size()));
  }
  return line;
}

std::string InputName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

namespace {

// Refuses an input path that names a folder (which opens as a stream on Linux and reads as
// nothing) or that cannot be opened, saying what it is.
void CheckInput(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw ModelFileError(path, "", "is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelFileError(path, "", std::string("cannot be read: ") + std::strerror(errno));
}

}  // namespace

std::string ReadInput(const std::string& path) {
  if (path == "-") {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (std::cin.bad())
      throw ModelFileError(InputName(path), "", std::string("cannot be read: ") + std::strerror(errno));
    return text;
  }
  CheckInput(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelFileError(path, "", std::string("cannot be read: ") + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ModelFileError(path, "", std::string("cannot be read: ") + std::strerror(errno));
  return text.str();
}

qor::embedded::Document LoadInput(const std::string& path) {
  if (path == "-") return qor::embedded::ReadModelText(ReadInput(path), InputName(path));
  CheckInput(path);
  return qor::embedded::LoadDocument(path);  // read as it is loaded: the text is never held whole
}

void CheckOutput(const std::string& path) {
  if (path == "-") return;
  if (path.empty()) throw ModelFileError(path, "", "an empty output path");
  const std::filesystem::path target(path);
  std::error_code error;
  if (std::filesystem::is_directory(target, error)) throw ModelFileError(path, "", "is a folder, not a file");
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  if (!std::filesystem::is_directory(folder, error)) {
    throw ModelFileError(path, "", "cannot be written: the folder " + folder.string() + " does not exist");
  }
}

void WriteOutput(const std::string& path, const std::string& text) {
  if (path == "-") {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    return;  // main checks standard output once, after the command
  }
  CheckOutput(path);
  // Through a symbolic link to its target, a FIFO or a device directly, a regular file replaced
  // whole; anything else refused.
  qor::embedded::WriteOutputFile(path, text);
}

std::string ErrorLine(const ModelFileError& error) {
  const std::string file = error.File().empty() ? "model file" : error.File();
  if (error.Line() > 0) {
    return file + ":" + std::to_string(error.Line()) + ":" + std::to_string(error.Column()) + ": " + error.Reason();
  }
  if (!error.Pointer().empty()) return file + ": " + error.Pointer() + ": " + error.Reason();
  return file + ": " + error.Reason();
}

}  // namespace qor::model_tool
