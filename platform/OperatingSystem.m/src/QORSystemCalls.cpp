// The seam to the operating system, and the system-call failures that tests arm on it.
#include "QORSystemCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace qor::embedded {
namespace {

constexpr std::size_t kCallKinds = static_cast<std::size_t>(SystemCall::kReadLink) + 1;

struct ArmedFailure {
  int error = 0;     // the error to answer; 0 with shortTo < 0: nothing armed for this kind
  int shortTo = -1;  // a short read or write: at most this many bytes
  int skip = 0;
  int times = 0;
  bool Armed() const noexcept { return error != 0 || shortTo >= 0; }
};

// What the seam makes of one attempt: an error to answer, or a bound on the bytes it moves.
struct Injected {
  int error = 0;         // 0: the call goes to the system
  long long limit = -1;  // the most bytes a read or write may move; negative: no bound
};

// Disarmed, a call costs one relaxed increment and one load on top of the system's own work.
std::atomic<bool> g_anyArmed{false};
std::mutex g_failuresLock;
std::array<ArmedFailure, kCallKinds> g_failures;  // under g_failuresLock
std::array<std::atomic<long long>, kCallKinds> g_attempts{};

std::size_t IndexOf(SystemCall call) { return static_cast<std::size_t>(call); }

// What is armed for this attempt of call: nothing (the system answers), an error, or a bound.
Injected InjectedFor(SystemCall call) {
  g_attempts[IndexOf(call)].fetch_add(1, std::memory_order_relaxed);
  if (!g_anyArmed.load(std::memory_order_acquire)) [[likely]]
    return {};
  std::lock_guard<std::mutex> lock(g_failuresLock);
  ArmedFailure& failure = g_failures[IndexOf(call)];
  if (!failure.Armed()) return {};
  if (failure.skip > 0) {
    --failure.skip;
    return {};
  }
  const Injected injected = failure.error != 0 ? Injected{failure.error, -1} : Injected{0, failure.shortTo};
  if (--failure.times <= 0) failure = ArmedFailure{};
  return injected;
}

// Runs attempt until it answers something other than an interruption. attempt takes the most
// bytes it may move (negative: no bound) and returns a negative value with errno set on failure;
// an injected failure takes the system's place.
template <class Attempt>
auto Retrying(SystemCall call, Attempt&& attempt) -> decltype(attempt(-1)) {
  for (;;) {
    const Injected injected = InjectedFor(call);
    if (injected.error != 0) {
      errno = injected.error;
      if (injected.error == EINTR) continue;
      return -1;
    }
    const auto result = attempt(injected.limit);
    if (result < 0 && errno == EINTR) continue;
    return result;
  }
}

// The bytes a read or write may move: size, or less when the seam makes the call short.
std::size_t Bounded(std::size_t size, long long limit) {
  return limit >= 0 && static_cast<unsigned long long>(limit) < size ? static_cast<std::size_t>(limit) : size;
}

// A read or write of size bytes: the system's, or none when the seam bounds it to nothing (the
// answer then is 0, as at the end of a file or for a write that made no progress).
template <class Transfer>
long Moving(std::size_t size, long long limit, Transfer&& transfer) {
  const std::size_t bounded = Bounded(size, limit);
  if (bounded == 0 && size > 0) return 0;
  return static_cast<long>(transfer(bounded));
}

os::FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return os::FileKind::kRegular;
  if (S_ISDIR(mode)) return os::FileKind::kFolder;
  if (S_ISLNK(mode)) return os::FileKind::kSymbolicLink;
  if (S_ISFIFO(mode)) return os::FileKind::kFifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return os::FileKind::kDevice;
  return os::FileKind::kOther;
}

}  // namespace

void InjectSystemCallFailure(const SystemCallFailure& failure) {
  std::lock_guard<std::mutex> lock(g_failuresLock);
  const std::size_t index = IndexOf(failure.call);
  if (index >= kCallKinds) return;
  const bool transfers = failure.call == SystemCall::kRead || failure.call == SystemCall::kWrite;
  const int shortTo = failure.error == 0 && transfers && failure.shortTo >= 0 ? failure.shortTo : -1;
  g_failures[index] = (failure.error != 0 || shortTo >= 0) && failure.times > 0
                          ? ArmedFailure{failure.error, shortTo, failure.skip > 0 ? failure.skip : 0, failure.times}
                          : ArmedFailure{};
  g_anyArmed.store(true, std::memory_order_release);
}

void ClearSystemCallFailures() {
  std::lock_guard<std::mutex> lock(g_failuresLock);
  g_failures.fill(ArmedFailure{});
  g_anyArmed.store(false, std::memory_order_release);
}

long long SystemCallsAttempted(SystemCall call) {
  const std::size_t index = IndexOf(call);
  return index < kCallKinds ? g_attempts[index].load(std::memory_order_relaxed) : 0;
}

namespace os {

int Open(const char* path, int flags, unsigned int mode) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return Retrying(SystemCall::kOpen,
                  [&](long long) { return ::open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode)); });
}

long Read(int descriptor, char* buffer, std::size_t size) {
  return Retrying(SystemCall::kRead, [&](long long limit) {
    return Moving(size, limit, [&](std::size_t bounded) { return ::read(descriptor, buffer, bounded); });
  });
}

bool WriteAll(int descriptor, std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const long written = Retrying(SystemCall::kWrite, [&](long long limit) {
      return Moving(left, limit, [&](std::size_t bounded) { return ::write(descriptor, next, bounded); });
    });
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

void Close(int descriptor) {
  if (descriptor >= 0) ::close(descriptor);
}

bool Sync(int descriptor) {
  return Retrying(SystemCall::kSync, [&](long long) { return ::fsync(descriptor); }) == 0;
}

bool Rename(const char* from, const char* to) {
  if (!from || !to) {
    errno = EINVAL;
    return false;
  }
  return Retrying(SystemCall::kRename, [&](long long) { return ::rename(from, to); }) == 0;
}

bool Remove(const char* path) {
  if (!path) {
    errno = EINVAL;
    return false;
  }
  return Retrying(SystemCall::kRemove, [&](long long) { return ::unlink(path); }) == 0;
}

std::optional<std::string> ReadLink(const char* path) {
  if (!path) {
    errno = EINVAL;
    return std::nullopt;
  }
  // A link's text has no size limit of its own but the path limit; grow the buffer until it fits.
  std::string text(256, '\0');
  for (;;) {
    const long length = Retrying(SystemCall::kReadLink, [&](long long) {
      return static_cast<long>(::readlink(path, text.data(), text.size()));
    });
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

std::optional<FileKind> KindOf(int descriptor) {
  struct stat status {};
  if (Retrying(SystemCall::kFileStatus, [&](long long) { return ::fstat(descriptor, &status); }) != 0)
    return std::nullopt;
  return KindOfMode(status.st_mode);
}

std::optional<long long> SizeOf(int descriptor) {
  struct stat status {};
  if (Retrying(SystemCall::kFileStatus, [&](long long) { return ::fstat(descriptor, &status); }) != 0) {
    return std::nullopt;
  }
  return static_cast<long long>(status.st_size);
}

std::optional<FileKind> KindOfPath(const char* path) {
  struct stat status {};
  if (!path || Retrying(SystemCall::kFileStatus, [&](long long) { return ::stat(path, &status); }) != 0)
    return std::nullopt;
  return KindOfMode(status.st_mode);
}

std::optional<FileKind> KindOfEntry(const char* path) {
  struct stat status {};
  if (!path || Retrying(SystemCall::kFileStatus, [&](long long) { return ::lstat(path, &status); }) != 0)
    return std::nullopt;
  return KindOfMode(status.st_mode);
}

std::error_code CreateFolders(const std::string& path) {
  std::error_code error;
  const int result = Retrying(SystemCall::kCreateFolder, [&](long long) {
    std::filesystem::create_directories(path, error);
    if (!error) return 0;
    errno = error.value();
    return -1;
  });
  if (result < 0 && !error) error.assign(errno, std::generic_category());  // an injected failure
  return error;
}

const char* GetEnvironment(const char* name) {
  if (!name) return nullptr;
  int injected = 0;
  while ((injected = InjectedFor(SystemCall::kGetEnvironment).error) == EINTR) {
  }
  return injected == 0 ? std::getenv(name) : nullptr;
}

const char* ErrorText(int error) {
  thread_local char text[256];
  // The GNU strerror_r may answer a static text instead of filling the buffer.
  return ::strerror_r(error, text, sizeof text);
}

void WriteToStandardError(std::string_view text) noexcept {
  const int saved = errno;
  (void)WriteAll(STDERR_FILENO, text);
  errno = saved;
}

}  // namespace os
}  // namespace qor::embedded
