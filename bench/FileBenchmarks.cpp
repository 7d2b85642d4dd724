#include "FileBenchmarks.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace qor::bench {
namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size())) * 1024;
  }
  return -1;
}

// The growth of a child's resident set while run runs: at its peak, and at the end.
bool MeasureInChild(const std::function<void()>& run, long (&figures)[2]) {
  int channel[2];
  if (pipe(channel) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(channel[0]);
    malloc_trim(0);
    {
      std::ofstream clear("/proc/self/clear_refs");  // "5": the peak starts again from here
      clear << "5";
    }
    const long before = StatusBytes("VmRSS");
    run();
    const long measured[2] = {StatusBytes("VmHWM") - before, StatusBytes("VmRSS") - before};
    const bool written = write(channel[1], measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  const bool read = ::read(channel[0], figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void ReportLoadMemory(benchmark::State& state, const std::function<void()>& load, const std::function<void()>& make) {
  long loaded[2] = {0, 0}, made[2] = {0, 0};
  if (!MeasureInChild(load, loaded) || !MeasureInChild(make, made) || made[1] <= 0) return;
  state.counters["peak_over_model"] = static_cast<double>(loaded[0]) / static_cast<double>(made[1]);
  state.counters["model_bytes"] = static_cast<double>(made[1]);
}

}  // namespace qor::bench
