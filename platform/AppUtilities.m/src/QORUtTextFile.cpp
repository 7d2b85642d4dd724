// Text files opened with POSIX open(). Each line is handed to the system in one write() on a
// descriptor opened with O_APPEND for the append modes, so the lines of concurrent appenders, in
// threads or processes, never interleave.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "QORAppUtilities.h"
#include "QOREmbeddedFaults.h"
#include "QORWholeWrite.h"
#include "ZYMRuntimeServices.h"

namespace {

// The open() flags of an fopen mode: "r", "w" or "a", then any of "b", "t", "+", "x" (with "w"),
// "e". Nothing for a mode that fopen would not take.
std::optional<int> OpenFlagsOf(const char* mode) {
  if (!mode || !*mode) return std::nullopt;
  int access = 0;
  int extra = 0;
  switch (mode[0]) {
    case 'r':
      access = O_RDONLY;
      break;
    case 'w':
      access = O_WRONLY;
      extra = O_CREAT | O_TRUNC;
      break;
    case 'a':
      access = O_WRONLY;
      extra = O_CREAT | O_APPEND;
      break;
    default:
      return std::nullopt;
  }
  for (const char* flag = mode + 1; *flag; ++flag) {
    switch (*flag) {
      case 'b':
      case 't':
      case 'e':
        break;  // no text translation here; close-on-exec always
      case '+':
        access = O_RDWR;
        break;
      case 'x':
        if (mode[0] != 'w') return std::nullopt;
        extra |= O_EXCL;
        break;
      default:
        return std::nullopt;
    }
  }
  return access | extra;
}

}  // namespace

QORUtTextFile::~QORUtTextFile() { Close(); }

bool QORUtTextFile::Open(const ZYMUnicodeString& path, const char* mode) {
  Close();
  if (ZYMFailed(qor::embedded::FaultPoint(true))) return false;
  const std::optional<int> flags = OpenFlagsOf(mode);
  const ZYMFilePath filePath(path);
  if (!flags || filePath.GetPath().IsEmpty()) return false;
  int descriptor;
  do {
    descriptor = ::open(filePath.ConvertToChar(), *flags | O_CLOEXEC, 0644);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return false;
  // A folder opens for reading, but it is not a text file.
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  return true;
}

bool QORUtTextFile::WriteLine(const ZYMUnicodeString& line) {
  if (ZYMFailed(qor::embedded::FaultPoint(true))) return false;
  if (descriptor_ < 0) return false;
  // The line and its line feed go out together: one buffer, one write.
  std::string buffer;
  buffer.reserve(line.Str().size() + 1);
  buffer.append(line.View());
  buffer.push_back('\n');
  return qor::embedded::detail::WriteWhole(descriptor_, buffer);
}

void QORUtTextFile::Close() {
  if (descriptor_ < 0) return;
  // On Linux the descriptor is released even when close() is interrupted: never retry.
  ::close(descriptor_);
  descriptor_ = -1;
}
