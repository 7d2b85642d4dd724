// The embedded platform's one seam to the operating system: files, folders and the environment.
// Every other part of the platform reaches the system through these functions, so that a test can
// make any single call fail with the error number of its choice (InjectSystemCallFailure of
// QOREmbeddedFaults.h) and see what the platform does then.
//
// Each call is retried while the system (or the seam) answers EINTR, so an interrupted call is
// never mistaken for a failure. On any other failure the call answers its failure value and errno
// holds the reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "QOREmbeddedFaults.h"

namespace qor::embedded::os {

// Opens path as open() does, close-on-exec always. A descriptor, or -1.
int Open(const char* path, int flags, unsigned int mode = 0);
// Reads at most size bytes. The count read (0 at the end of the file), or -1.
long Read(int descriptor, char* buffer, std::size_t size);
// Writes every byte, continuing after a short write. False on the first failure; a write that
// makes no progress fails with EIO rather than looping for ever.
bool WriteAll(int descriptor, std::string_view bytes);
// Closes the descriptor. Never retried: on Linux the descriptor is gone even when close() is
// interrupted.
void Close(int descriptor);

// Writes the file's data (or a folder's entries) to disk: fsync(). False on failure.
bool Sync(int descriptor);
// Renames from over to, atomically: rename(). False on failure.
bool Rename(const char* from, const char* to);
// Removes a file: unlink(). False on failure.
bool Remove(const char* path);
// The text of the symbolic link at path (its target, as written, relative or not), or nothing.
std::optional<std::string> ReadLink(const char* path);

// What a path or a descriptor designates.
enum class FileKind { kRegular, kFolder, kSymbolicLink, kFifo, kDevice, kOther };
// The kind of file open at descriptor, or nothing (errno tells why).
std::optional<FileKind> KindOf(int descriptor);
// The size in bytes of the file open at descriptor, or nothing (errno tells why).
std::optional<long long> SizeOf(int descriptor);
// The kind of file at path, symbolic links followed, or nothing (errno tells why).
std::optional<FileKind> KindOfPath(const char* path);
// The kind of file at path itself, a symbolic link not followed (lstat()), or nothing.
std::optional<FileKind> KindOfEntry(const char* path);

// Creates the folder and its missing parents (std::filesystem::create_directories). No error
// when the folder is there afterwards, whoever made it.
std::error_code CreateFolders(const std::string& path);

// The value of an environment variable, or null when it is unset.
const char* GetEnvironment(const char* name);

// The system's text for an error number ("No space left on device"), valid until the thread's
// next call.
const char* ErrorText(int error);

// Writes text to standard error; errors are ignored (there is nowhere to report them).
void WriteToStandardError(std::string_view text) noexcept;

}  // namespace qor::embedded::os
