// A model-file step (a load, an import, a save, a comparison) that must be refused: it raises a
// ModelFileError, which check then examines. No error at all, or another exception, fails the test.
#pragma once

#include <gtest/gtest.h>

#include "QOREmbeddedModelFiles.h"

namespace qor::test {

template <typename Step, typename Check>
void ExpectModelFileError(Step step, Check check) {
  try {
    step();
    ADD_FAILURE() << "the step was not refused";
  } catch (const qor::embedded::ModelFileError& error) {
    check(error);
  }
}

}  // namespace qor::test
