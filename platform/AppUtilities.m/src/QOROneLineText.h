// Text that must stay on one line of standard error (an assertion report, a warning).
#pragma once

#include <string>
#include <string_view>

namespace qor::embedded::detail {

// Appends text to line with its control characters escaped (\n, \r, \t, and \xHH for the
// others), so that whatever text a caller passes, the report stays one line.
void AppendOnOneLine(std::string& line, std::string_view text);

}  // namespace qor::embedded::detail
