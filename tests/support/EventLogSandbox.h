// A fresh temporary folder for the event log of refused cross-model stores. While a sandbox lives,
// the variables that place the event log (VRN_ODT_OUT, QOR_TEST_NAME, ZYMTemp, and TMPDIR, the
// system temporary folder that stands in for an empty ZYMTemp) are the sandbox's; afterwards the
// environment is given back as it was and the folder is removed with everything in it.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace qor::test {

class EventLogSandbox {
 public:
  // The sandbox starts with VRN_ODT_OUT at <root>/out and QOR_TEST_NAME unset, so that the event
  // log is DefaultLog(); ZYMTemp and TMPDIR are left as they are.
  EventLogSandbox() {
    for (const char* name : kVariables) {
      const char* value = ::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "qor-event-log-XXXXXX").string();
    if (::mkdtemp(pattern.data())) root_ = pattern;
    Set("VRN_ODT_OUT", root_ + "/out");
    Set("QOR_TEST_NAME", std::nullopt);
  }
  ~EventLogSandbox() {
    for (std::size_t i = 0; i < std::size(kVariables); ++i) Set(kVariables[i], saved_[i]);
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  EventLogSandbox(const EventLogSandbox&) = delete;
  EventLogSandbox& operator=(const EventLogSandbox&) = delete;

  bool Ready() const { return !root_.empty(); }
  const std::string& Root() const { return root_; }
  std::string DefaultLog() const { return root_ + "/out/VelaMon_v2/evts.log"; }
  std::vector<std::string> DefaultLogLines() const { return ReadLines(DefaultLog()); }

  // Sets the variable, or unsets it for nullopt.
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  // Every file named "evts.log" below the root, as paths relative to it, sorted.
  std::vector<std::string> EventLogsFound() const {
    std::vector<std::string> found;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->path().filename() == "evts.log") {
        found.push_back(std::filesystem::relative(it->path(), root_).string());
      }
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // The lines of a file without their line feeds; whether the last line ended with one is told
  // by LastLineEnded.
  static std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  static bool LastLineEnded(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return !text.empty() && text.back() == '\n';
  }

 private:
  static constexpr const char* kVariables[] = {"VRN_ODT_OUT", "QOR_TEST_NAME", "ZYMTemp", "TMPDIR"};
  std::vector<std::optional<std::string>> saved_;
  std::string root_;
};

}  // namespace qor::test
