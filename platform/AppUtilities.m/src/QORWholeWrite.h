// Writing a whole buffer to a file descriptor. Every output of the application utilities goes
// through this one function, so each line or report reaches the descriptor in as few writes as the
// system allows (one, for a regular file or a pipe up to its atomic size).
#pragma once

#include <string_view>

namespace qor::embedded::detail {

// Writes every byte of bytes to descriptor, retrying on EINTR and after a short write. True when
// all bytes were written; false on the first error (errno tells which).
bool WriteWhole(int descriptor, std::string_view bytes) noexcept;

// Writes text to standard error with WriteWhole; errors are ignored (there is nowhere to report
// them).
void WriteToStandardError(std::string_view text) noexcept;

}  // namespace qor::embedded::detail
