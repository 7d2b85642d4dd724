// Text files. Each line is handed to the system in one write() on a descriptor opened with
// O_APPEND for the append modes, so the lines of concurrent appenders, in threads or processes,
// never interleave. Only regular files are text files, and opening one never blocks.
#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QORAppUtilities.h"
#include "QOREmbeddedFaults.h"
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

// Records reason as the last error; answers false.
bool Fail(ZYMUnicodeString& lastError, const char* reason) {
  lastError = ZYMUnicodeString(reason);
  return false;
}

}  // namespace

struct QORUtTextFile::State {
  int descriptor = -1;
  ZYMUnicodeString lastError;
};

QORUtTextFile::QORUtTextFile() : state_(new State) {}

QORUtTextFile::~QORUtTextFile() {
  Close();
  delete state_;
}

bool QORUtTextFile::IsOpen() const noexcept { return state_->descriptor >= 0; }

ZYMUnicodeString QORUtTextFile::GetLastError() const { return state_->lastError; }

bool QORUtTextFile::Open(const ZYMUnicodeString& path, const char* mode) {
  namespace os = qor::embedded::os;
  Close();
  ZYMUnicodeString& lastError = state_->lastError;
  lastError = ZYMUnicodeString();
  if (ZYMFailed(qor::embedded::FaultPoint(true))) return Fail(lastError, "a fault injected by the test");
  const std::optional<int> flags = OpenFlagsOf(mode);
  if (!flags) return Fail(lastError, "not a mode of fopen");
  const ZYMFilePath filePath(path);
  if (filePath.GetPath().IsEmpty()) return Fail(lastError, "no path");
  // Non-blocking, so that a FIFO or a device never holds the caller in open(); no terminal
  // becomes the process's controlling terminal.
  const int descriptor = os::Open(filePath.ConvertToChar(), *flags | O_NONBLOCK | O_NOCTTY, 0644);
  if (descriptor < 0) {
    // A FIFO without a reader refuses a non-blocking open for writing with ENXIO.
    return Fail(lastError,
                errno == ENXIO ? "not a regular file (a FIFO or a device without a reader)" : os::ErrorText(errno));
  }
  // Only a regular file is a text file: a folder opens for reading, a FIFO with a reader opens
  // for writing, and neither may be read or written as one. A regular file ignores O_NONBLOCK.
  const std::optional<os::FileKind> kind = os::KindOf(descriptor);
  if (kind != os::FileKind::kRegular) {
    const int error = errno;
    os::Close(descriptor);
    if (!kind) return Fail(lastError, os::ErrorText(error));
    return Fail(lastError, *kind == os::FileKind::kFolder ? "a folder, not a file" : "not a regular file");
  }
  state_->descriptor = descriptor;
  return true;
}

bool QORUtTextFile::WriteLine(const ZYMUnicodeString& line) {
  ZYMUnicodeString& lastError = state_->lastError;
  lastError = ZYMUnicodeString();
  if (ZYMFailed(qor::embedded::FaultPoint(true))) return Fail(lastError, "a fault injected by the test");
  if (state_->descriptor < 0) return Fail(lastError, "the file is not open");
  // The line and its line feed go out together: one buffer, one write.
  std::string buffer;
  buffer.reserve(line.Str().size() + 1);
  buffer.append(line.View());
  buffer.push_back('\n');
  if (!qor::embedded::os::WriteAll(state_->descriptor, buffer)) {
    return Fail(lastError, qor::embedded::os::ErrorText(errno));
  }
  return true;
}

void QORUtTextFile::Close() {
  if (state_->descriptor < 0) return;
  qor::embedded::os::Close(state_->descriptor);
  state_->descriptor = -1;
}
