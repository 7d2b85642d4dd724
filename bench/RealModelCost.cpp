// Reads every attribute of the largest real model COUNT times, for counting instructions under
// callgrind (the total at two counts, the difference divided by the difference of the counts):
//
//   qor_real_model_cost library|direct COUNT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "QOREmbeddedPlatform.h"
#include "RealModelReads.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "library") != 0 && std::strcmp(argv[1], "direct") != 0)) {
    std::fprintf(stderr, "usage: qor_real_model_cost library|direct COUNT\n");
    return 2;
  }
  // The read-guard gate closed, as in the benchmarks.
  qor::embedded::OverrideDebuggerPresent(0);
  qor::embedded::SetTestMode(false);
  const std::string path = qor::bench::RealModelPath();
  if (!std::filesystem::exists(path)) {
    std::fprintf(stderr, "qor_real_model_cost: no model file %s\n", path.c_str());
    return 1;
  }
  const auto model = qor::bench::LoadRealModel(path);
  const bool library = std::strcmp(argv[1], "library") == 0;
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    if (library) {
      qor::bench::ReadAllThroughLibrary(*model);
    } else {
      qor::bench::ReadAllThroughHeldInterfaces(*model);
    }
  }
  std::printf("%zu attributes read %d times\n", model->reads.size(), count);
  return 0;
}
