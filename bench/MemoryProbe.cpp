/*
 * Keeps a list of named probes, runs each in a forked child and hands the results to the
 * benchmarks by name. Registration has to come first, then the measuring, then the reports, since
 * a report only copies the figure that the measuring stored in the list.
 */
#include "MemoryProbe.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

namespace qor::bench {
namespace {

struct Probe {
  const char* name;
  int count;
  MakeObjects make;
  double bytesPerObject = 0;
};

// A function-local static is built on first use, so probes defined at namespace scope in other
// source files can register whatever the order of initialization.
std::vector<Probe>& Probes() {
  static std::vector<Probe> probes;
  return probes;
}

long ResidentBytes() {
  long pages = 0;
  long resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
  std::fclose(statm);
  // The second field of statm counts resident pages: 1000 pages of 4096 bytes give 4096000.
  return read ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// The child's growth of its resident set while making the objects, or a negative figure.
long MeasureInChild(const Probe& probe) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(channel[0]);
    malloc_trim(0);  // free pages of the parent's heap do not hide the objects' growth
    const long before = ResidentBytes();
    probe.make(probe.count);
    const long after = ResidentBytes();
    const long grown = before < 0 || after < 0 ? -1 : after - before;
    const bool written = write(channel[1], &grown, sizeof grown) == static_cast<ssize_t>(sizeof grown);
    // _exit skips the static destructors and exit handlers inherited from the parent, and does not
    // flush its stdio buffers a second time.
    _exit(written ? 0 : 1);
  }
  // With the parent's write end closed, read meets end of file if the child dies without writing,
  // instead of blocking forever.
  close(channel[1]);
  long grown = -1;
  if (read(channel[0], &grown, sizeof grown) != static_cast<ssize_t>(sizeof grown)) grown = -1;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? grown : -1;
}

}  // namespace

MemoryProbe::MemoryProbe(const char* name, int count, MakeObjects make) { Probes().push_back({name, count, make}); }

void MeasureMemoryProbes() {
  for (Probe& probe : Probes()) {
    const long grown = MeasureInChild(probe);
    // A growth of 8000000 bytes over 100000 objects gives 80.
    probe.bytesPerObject = grown < 0 ? 0 : static_cast<double>(grown) / probe.count;
  }
}

void ReportBytesPerObject(benchmark::State& state, const char* name) {
  for (const Probe& probe : Probes()) {
    if (std::string_view(probe.name) == name) state.counters["bytes_per_object"] = probe.bytesPerObject;
  }
}

}  // namespace qor::bench
