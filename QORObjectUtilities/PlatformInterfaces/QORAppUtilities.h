// The application utility library: out-handlers, the application environment, assertion reports,
// debug switches, text files, debug output and profiler comments.
#pragma once

#include <cstddef>
#include <cstdio>

#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

// Designates a caller's handle so that a service can store an object into it. It holds the
// address of the handle and the assignment that stores into it; it is bound when both are present.
// For a handle of a specific interface the assignment casts, so the handle may end up empty.
class QORUtHandlerOut {
 public:
  // Stores value into the handle at target, cast to that handle's interface.
  using Assignment = void (*)(void* target, const ZYMBaseUnknown_var& value);

  QORUtHandlerOut() noexcept = default;  // designates nothing
  // Designates the handle at target, stored into by assignment; GetHandler reads that handle back.
  template <class I>
  QORUtHandlerOut(ZYMVar<I>* target, Assignment assignment) noexcept
      : target_(target), assignment_(assignment), reader_(target ? &ReadFrom<I> : nullptr) {}
  // Designates no handle, with an assignment only (not bound: nothing can be stored or read back).
  QORUtHandlerOut(std::nullptr_t, Assignment assignment) noexcept : assignment_(assignment) {}
  // Designates the caller's handle: what is stored is cast to I (so the handle may end up empty),
  // and GetHandler reads the handle back.
  template <class I>
  QORUtHandlerOut(ZYMVar<I>& handle) noexcept  // NOLINT: any handle of the caller's
      : target_(&handle), assignment_(&AssignTo<I>), reader_(&ReadFrom<I>) {}

  // True when there is both a handle and an assignment, so a store reaches the caller.
  bool IsBound() const noexcept { return target_ != nullptr && assignment_ != nullptr; }
  // The address of the designated handle, or null.
  void* GetTarget() const noexcept { return target_; }
  // The assignment that stores into the handle, or null.
  Assignment GetAssignment() const noexcept { return assignment_; }

  // Stores value into the designated handle and returns a copy of value. Does nothing but return
  // the copy when the out-handler is not bound.
  ZYMBaseUnknown_var operator=(const ZYMBaseUnknown_var& value) const {  // NOLINT: platform convention
    if (IsBound()) assignment_(target_, value);
    return value;
  }
  // The handle that the out-handler designates now, or an empty handle.
  ZYMBaseUnknown_var GetHandler() const {
    if (!target_ || !reader_) return ZYMBaseUnknown_var();
    return reader_(target_);
  }

 private:
  using Reader = ZYMBaseUnknown_var (*)(void* target);
  template <class I>
  static void AssignTo(void* target, const ZYMBaseUnknown_var& value) {
    *static_cast<ZYMVar<I>*>(target) = value;
  }
  template <class I>
  static ZYMBaseUnknown_var ReadFrom(void* target) {
    const ZYMVar<I>& handle = *static_cast<ZYMVar<I>*>(target);
    return ZYMBaseUnknown_var(handle.get() ? static_cast<ZYMBaseUnknown*>(handle.get()) : nullptr);
  }

  void* target_ = nullptr;
  Assignment assignment_ = nullptr;
  Reader reader_ = nullptr;
};

// True when a debugger is attached to the process (asked of the operating system).
bool QORUtIsDebuggerPresent();

// The running application.
class QORAppEnvironment {
 public:
  // The process's one environment object; never null.
  static QORAppEnvironment* Get();
  // True when the application runs in test mode.
  bool IsRunningInTestMode() const;
};

// Reports a failed check: the expression, a message, the source file and line. Returns.
void QORUtAssertFailure(bool condition, const ZYMUnicodeString& expression, const ZYMUnicodeString& message,
                        const char* file, int line);

// Nonzero in a development stage of the application.
int QORGetZYMDevelopmentStage();

// The runtime's standard assertion failure (the hard assertion). It reports the expression and
// then raises the platform error "ZYMAssertionFailure", or returns when the platform is set not to
// raise. The library takes either: a raise passes to the service's caller before the guarded
// access is made, with every handle released.
void ZYMAssertionFailure(const char* expression, const char* file, int line);

// A named debug switch of the application. Its value can be read at once; it changes only through
// the utility library's own settings.
class QORUtDebugVariableBool {
 public:
  // Makes the switch known by name (declared at file and line); its value is defaultValue until
  // the switch is set by name.
  QORUtDebugVariableBool(const char* name, bool defaultValue, const char* file, int line);
  ~QORUtDebugVariableBool();
  QORUtDebugVariableBool(const QORUtDebugVariableBool&) = delete;
  QORUtDebugVariableBool& operator=(const QORUtDebugVariableBool&) = delete;
  // The switch's value at the moment of the call.
  operator bool() const noexcept;  // NOLINT: platform convention
  // The name given to the constructor; valid while the object lives.
  const char* GetName() const noexcept;

 private:
  struct Slot;
  Slot* slot_;
};

// A text file. Each WriteLine appends its line and the line feed with one write, so lines of
// concurrent appenders never interleave. Only a regular file opens, and Open never waits (on a
// FIFO without a reader, say): it fails instead. The object holds only a handle on the platform's
// own state of the file.
class QORUtTextFile {
 public:
  QORUtTextFile();  // not open
  ~QORUtTextFile();
  QORUtTextFile(const QORUtTextFile&) = delete;
  QORUtTextFile& operator=(const QORUtTextFile&) = delete;
  // mode as for fopen; "a" or "ab" appends. True when the file is open.
  bool Open(const ZYMUnicodeString& path, const char* mode);
  // Appends line and a line feed in one write; false when the file is not open or the write failed.
  bool WriteLine(const ZYMUnicodeString& line);
  // Closes the file; nothing when it is not open. The destructor closes it too.
  void Close();
  // True from a successful Open until Close.
  bool IsOpen() const noexcept;
  // Why the last Open or WriteLine failed, in words ("Permission denied", "not a regular file");
  // empty after one that succeeded.
  ZYMUnicodeString GetLastError() const;

 private:
  struct State;  // the platform's
  State* state_;
};

// Writes text to the debug output.
void QORUtOutputDebugString(const char* text);

// A profiler comment range, open while the object lives.
class QORUtVsProfileCommentHelper {
 public:
  // Opens the range named comment; the destructor closes it. comment must outlive the object.
  explicit QORUtVsProfileCommentHelper(const char* comment);
  ~QORUtVsProfileCommentHelper();
  QORUtVsProfileCommentHelper(const QORUtVsProfileCommentHelper&) = delete;
  QORUtVsProfileCommentHelper& operator=(const QORUtVsProfileCommentHelper&) = delete;

 private:
  const char* comment_;
};
