// Writing an output file whole: a regular file is replaced by a new file renamed over it, after
// both are synced to disk; a symbolic link is followed to its target; a FIFO or a device is
// written in place. Every call to the system goes through the platform's seam, so that a test can
// make each one fail.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "ModelFileFormat.h"
#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QOREmbeddedModelFiles.h"

namespace qor::embedded {
namespace {

namespace fs = std::filesystem;

// Symbolic links followed before the path is taken for a loop (the system's own limit on Linux).
constexpr int kMostLinksFollowed = 40;
// Names tried for a partial file before a save gives up (each one a file left by another save).
constexpr int kMostPartialNames = 100;

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
  throw ModelFileError(path, "", what + ": " + os::ErrorText(error));
}

// The folder a path's entry is in, for the partial file and the folder's sync.
std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// A partial file of its own in the target's folder, created exclusively so that no other save
// (of this process or another) writes to it: "<target>.<process>.<n>.saving".
int CreatePartial(const std::string& target, std::string& partial) {
  static std::atomic<unsigned long> next{0};
  for (int attempt = 0; attempt < kMostPartialNames; ++attempt) {
    partial = target + "." + std::to_string(::getpid()) + "." +
              std::to_string(next.fetch_add(1, std::memory_order_relaxed)) + ".saving";
    const int descriptor = os::Open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

using Produce = std::function<void(const detail::TextSink&)>;

// A fault of the output found before any byte is written is told after produce has run, as if
// the whole text had been made first: a document that cannot be written is told as such first.
[[noreturn]] void FailAfter(const Produce& produce, const std::function<void()>& fail) {
  produce([](std::string_view) {});
  fail();
  std::abort();  // fail raises
}

// Replaces the regular file (or the missing entry) at target whole, with the pieces written as
// they come. path names it in errors.
void ReplaceWhole(const std::string& path, const std::string& target, const Produce& produce) {
  std::string partial;
  const int descriptor = CreatePartial(target, partial);
  if (descriptor < 0) {
    const int error = errno;
    FailAfter(produce, [&] { Fail(path, "cannot be written", error); });
  }
  auto abandon = [&](const char* what) {
    const int error = errno;
    os::Close(descriptor);
    os::Remove(partial.c_str());
    Fail(path, what, error);
  };
  try {
    produce([&](std::string_view piece) {
      if (!os::WriteAll(descriptor, piece)) Fail(path, "cannot be written", errno);
    });
  } catch (...) {
    os::Close(descriptor);
    os::Remove(partial.c_str());
    throw;
  }
  // The data reaches the disk before the rename, so that a crash cannot leave an empty file
  // where a whole one was.
  if (!os::Sync(descriptor)) abandon("cannot be written to disk");
  os::Close(descriptor);
  if (!os::Rename(partial.c_str(), target.c_str())) {
    const int error = errno;
    os::Remove(partial.c_str());
    Fail(path, "cannot be replaced", error);
  }
  // The rename itself reaches the disk with the folder's entries.
  const int folder = os::Open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0 || !os::Sync(folder)) {
    const int error = errno;
    os::Close(folder);
    Fail(path, "was replaced, but its folder could not be written to disk", error);
  }
  os::Close(folder);
}

// Writes a FIFO or a device in place, as a shell's redirection does (a FIFO's open waits for its
// reader), once the whole text is made: a refusal writes nothing there.
void WriteInPlace(const std::string& path, const std::string& target, const Produce& produce) {
  std::string bytes;
  produce([&](std::string_view piece) { bytes += piece; });
  const int descriptor = os::Open(target.c_str(), O_WRONLY | O_NOCTTY);
  if (descriptor < 0) Fail(path, "cannot be written", errno);
  const std::optional<os::FileKind> kind = os::KindOf(descriptor);
  if (kind != os::FileKind::kFifo && kind != os::FileKind::kDevice) {
    const int error = kind ? EINVAL : errno;
    os::Close(descriptor);
    if (kind) throw ModelFileError(path, "", "changed while it was opened; nothing was written");
    Fail(path, "cannot be written", error);
  }
  if (!os::WriteAll(descriptor, bytes)) {
    const int error = errno;
    os::Close(descriptor);
    Fail(path, "cannot be written", error);
  }
  os::Close(descriptor);
}

}  // namespace

void WriteOutputFile(const std::string& path, std::string_view bytes) {
  detail::WriteOutputPieces(path, [&](const detail::TextSink& sink) { sink(bytes); });
}

namespace detail {

void WriteOutputPieces(const std::string& path, const Produce& produce) {
  if (path.empty()) FailAfter(produce, [&] { throw ModelFileError(path, "", "no file is named"); });
  std::string target = path;
  for (int followed = 0;; ++followed) {
    const std::optional<os::FileKind> kind = os::KindOfEntry(target.c_str());
    if (!kind) {
      const int error = errno;
      if (error != ENOENT) FailAfter(produce, [&] { Fail(path, "cannot be written", error); });
      return ReplaceWhole(path, target, produce);  // a new file (a link may name one not made yet)
    }
    switch (*kind) {
      case os::FileKind::kRegular:
        return ReplaceWhole(path, target, produce);
      case os::FileKind::kFifo:
      case os::FileKind::kDevice:
        return WriteInPlace(path, target, produce);
      case os::FileKind::kFolder:
        FailAfter(produce, [&] { throw ModelFileError(path, "", "is a folder, not a file"); });
      case os::FileKind::kOther:
        FailAfter(produce, [&] {
          throw ModelFileError(path, "", "is not a regular file, a FIFO or a device, and is not written");
        });
      case os::FileKind::kSymbolicLink:
        break;
    }
    if (followed == kMostLinksFollowed) FailAfter(produce, [&] { Fail(path, "cannot be written", ELOOP); });
    const std::optional<std::string> link = os::ReadLink(target.c_str());
    if (!link) {
      const int error = errno;
      FailAfter(produce, [&] { Fail(path, "cannot be written", error); });
    }
    // A relative link is read from the folder the link is in.
    const fs::path folder = fs::path(target).parent_path();
    target = fs::path(*link).is_absolute() || folder.empty() ? *link : (folder / *link).string();
  }
}

}  // namespace detail
}  // namespace qor::embedded
