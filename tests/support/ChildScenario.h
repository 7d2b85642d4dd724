// Running this test program again as a child process whose environment holds chosen variables from
// its start: for state that the platform reads once per process (environment settings), or that it
// shows only when the process ends (the leak report).
//
//   TEST(Parent, Case) { const ChildResult child = RunChildScenario("MyChild", "Leak", {"QOR_LEAK_REPORT=1"}); }
//   TEST(MyChild, DISABLED_Leak) {
//     if (!InChildScenario("Leak")) GTEST_SKIP() << "runs only in the child";
//     ...
//   }
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace qor::test {

inline constexpr const char* kChildScenarioVariable = "QOR_CHILD_SCENARIO";

// True in the child process that RunChildScenario started for scenario.
inline bool InChildScenario(const char* scenario) {
  const char* running = std::getenv(kChildScenarioVariable);
  return running && std::strcmp(running, scenario) == 0;
}

struct ChildResult {
  int exitCode = -1;   // -1 when the child did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs this program with only the test suite.DISABLED_<scenario>, in an environment without any
// QOR_ variable of the parent but with variables added, and waits for it to end.
inline ChildResult RunChildScenario(const std::string& suite, const std::string& scenario,
                                    const std::vector<std::string>& variables) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "QOR_", 4) != 0) environment.emplace_back(*entry);
  }
  environment.push_back(std::string(kChildScenarioVariable) + "=" + scenario);
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=" + suite + ".DISABLED_" + scenario;
  std::string alsoDisabled = "--gtest_also_run_disabled_tests";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), filter.data(), alsoDisabled.data(), nullptr};

  const std::string outputPath =
      (std::filesystem::temp_directory_path() / ("qor-child-" + std::to_string(getpid()) + "-" + scenario)).string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  ChildResult result;
  pid_t child = -1;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::stringstream output;
  output << std::ifstream(outputPath).rdbuf();
  result.output = output.str();
  std::filesystem::remove(outputPath);
  return result;
}

}  // namespace qor::test
