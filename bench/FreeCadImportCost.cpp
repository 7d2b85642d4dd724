// Imports one FreeCAD document COUNT times, each document dropped before the next, for counting
// the import's instructions under callgrind (the total at two counts, the difference divided by
// the difference of the counts, so that the process's start-up and the first import's start-up
// definitions fall out):
//
//   qor_freecad_import_cost FILE.FCStd COUNT
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "QOREmbeddedFreeCadImport.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qor_freecad_import_cost FILE.FCStd COUNT\n");
    return 2;
  }
  const int count = std::atoi(argv[2]);
  try {
    for (int i = 0; i < count; ++i) qor::embedded::ImportFreeCad(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qor_freecad_import_cost: %s\n", error.what());
    return 1;
  }
  std::printf("%s imported %d times\n", argv[1], count);
  return 0;
}
