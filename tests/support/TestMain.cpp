// The test runner of qor_tests. Reports of the platform go to sinks that tests install; without one
// they would go to standard error, so the runner leaves the defaults alone.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
