// Services of the object-model runtime: environment, file paths, stack traces, the system log.
#pragma once

#include "ZYMTypes.h"
#include "ZYMUnicodeString.h"

// The value of an environment variable, empty when it is unset. The runtime defines ZYMTemp as the
// system's temporary folder when the process environment lacks it or has it empty.
ZYMUnicodeString ZYMGetEnv(const char* name);

// A file-system path. Both '/' and '\' separate folders.
class ZYMFilePath {
 public:
  ZYMFilePath() = default;
  // The path as given, either separator included.
  explicit ZYMFilePath(const ZYMUnicodeString& path);
  // Creates the folder and its missing parents. S_OK when the folder exists afterwards.
  HRESULT CreateRecursiveDirectory() const;
  // The path of name inside this folder.
  ZYMFilePath operator+(const char* name) const;
  // The path as text.
  const ZYMUnicodeString& GetPath() const noexcept { return path_; }
  // The path as narrow text, valid while the path is unchanged.
  const char* ConvertToChar() const noexcept { return path_.ConvertToChar(); }
  // The path as text, where a string is taken.
  operator const ZYMUnicodeString&() const noexcept { return path_; }  // NOLINT: platform convention

 private:
  ZYMUnicodeString path_;
};

// A captured call stack: frame 0 is the capturing function. The object holds only a handle on
// the platform's record of the frames.
class ZYMBasicStackTrace {
 public:
  ZYMBasicStackTrace();  // no frames
  virtual ~ZYMBasicStackTrace();
  ZYMBasicStackTrace(const ZYMBasicStackTrace&) = delete;
  ZYMBasicStackTrace& operator=(const ZYMBasicStackTrace&) = delete;
  // The number of frames captured; 0 before a capture.
  int GetDepth() const noexcept;
  // Writes the text of frame index, zero-terminated, into buffer of size bytes (truncated).
  void Read(int index, char* buffer, int size) const;

 protected:
  struct Frames;  // the platform's
  Frames* frames_;
};

// A stack trace that captures when asked (GetTrace).
class ZYMStackTrace : public ZYMBasicStackTrace {
 public:
  ZYMStackTrace() = default;
  // Captures the calling stack.
  void GetTrace();
};

// Records a report in the system log; returns.
void ZYMSysLogAbend(const char* report);
