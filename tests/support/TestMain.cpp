// The test runner of qor_tests. Reports of the platform go to sinks that tests install; without one
// they would go to standard error, so the runner leaves the defaults alone.
//
// --without-contract-extension: the platform withholds its contract extension before any test
// runs, so the library's services take the contract's steps alone (ctest runs the service suites
// both ways).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "QOREmbeddedTestHooks.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--without-contract-extension") == 0) {
      qor::embedded::hooks::WithholdContractExtension();
    } else {
      std::fprintf(stderr, "qor_tests: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
