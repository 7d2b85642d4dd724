// Writing a whole buffer to a file descriptor.
#include "QORWholeWrite.h"

#include <unistd.h>

#include <cerrno>

namespace qor::embedded::detail {

bool WriteWhole(int descriptor, std::string_view bytes) noexcept {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write of zero bytes to a non-empty request makes no progress: treat it as a failure
    // rather than loop for ever.
    if (written == 0) return false;
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

void WriteToStandardError(std::string_view text) noexcept { (void)WriteWhole(STDERR_FILENO, text); }

}  // namespace qor::embedded::detail
