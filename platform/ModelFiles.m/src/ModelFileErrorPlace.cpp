// The line and column of a model file error, read from its location ("line L, column C"), so that
// a tool can print the place as FILE:LINE:COLUMN without parsing the message.
#include <cstdio>

#include "QOREmbeddedModelFiles.h"

namespace qor::embedded {
namespace {

// The line and column of a location of the form "line L, column C"; both 0 for any other form.
std::pair<int, int> LineAndColumn(const std::string& location) {
  int line = 0, column = 0;
  char rest = 0;
  if (std::sscanf(location.c_str(), "line %d, column %d%c", &line, &column, &rest) != 2 || line < 1 || column < 1) {
    return {0, 0};
  }
  return {line, column};
}

}  // namespace

int ModelFileError::Line() const noexcept { return LineAndColumn(location_).first; }
int ModelFileError::Column() const noexcept { return LineAndColumn(location_).second; }

}  // namespace qor::embedded
