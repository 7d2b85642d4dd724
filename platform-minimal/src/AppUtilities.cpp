// The application utility library: debugger test, environment, assertion reports, debug switches,
// text files, debug output and profiler comments. Settings come from the process environment:
// QOR_MINIMAL_TEST_MODE=1 (test mode), QOR_MINIMAL_DEVELOPMENT_STAGE=1 (a development stage) and
// QOR_MINIMAL_DEBUG_SWITCHES (names of switches turned on, separated by commas).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "Damage.h"
#include "QORAppUtilities.h"
#include "QORMinimalPlatform.h"

using qor::minimal::Damaged;

namespace {

std::atomic<int> g_assertionReports{0};

bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

bool QORUtIsDebuggerPresent() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  }
  return false;
}

QORAppEnvironment* QORAppEnvironment::Get() {
  static QORAppEnvironment environment;
  return &environment;
}

bool QORAppEnvironment::IsRunningInTestMode() const { return EnvironmentFlag("QOR_MINIMAL_TEST_MODE"); }

void QORUtAssertFailure(bool condition, const ZYMUnicodeString& expression, const ZYMUnicodeString& message,
                        const char* file, int line) {
  if (condition) return;
  g_assertionReports.fetch_add(1, std::memory_order_relaxed);
  std::fprintf(stderr, "[assertion] %s:%d: %s (%s)\n", file ? file : "?", line, message.ConvertToChar(),
               expression.ConvertToChar());
}

int QORGetZYMDevelopmentStage() { return EnvironmentFlag("QOR_MINIMAL_DEVELOPMENT_STAGE") ? 1 : 0; }

void ZYMAssertionFailure(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "[hard assertion] %s:%d: %s\n", file ? file : "?", line, expression ? expression : "");
  ZYMThrowError("ZYMAssertionFailure", expression ? expression : "");
}

int qor::minimal::AssertionReports() { return g_assertionReports.load(std::memory_order_relaxed); }

// --- Debug switches. ------------------------------------------------------------------------------------

struct QORUtDebugVariableBool::Slot {
  std::string name;
  bool value;
};

QORUtDebugVariableBool::QORUtDebugVariableBool(const char* name, bool defaultValue, const char*, int)
    : slot_(new Slot{name ? name : "", defaultValue}) {
  if (const char* on = std::getenv("QOR_MINIMAL_DEBUG_SWITCHES")) {
    const std::string list = std::string(",") + on + ",";
    if (list.find("," + slot_->name + ",") != std::string::npos) slot_->value = true;
  }
  if (Damaged("switch-default-lost")) slot_->value = false;
}
QORUtDebugVariableBool::~QORUtDebugVariableBool() { delete slot_; }
QORUtDebugVariableBool::operator bool() const noexcept { return slot_->value; }
const char* QORUtDebugVariableBool::GetName() const noexcept { return slot_->name.c_str(); }

// --- Text files. ------------------------------------------------------------------------------------------

struct QORUtTextFile::State {
  int descriptor = -1;
  ZYMUnicodeString lastError;
  // Records reason as the last error; answers false.
  bool Fail(const char* reason) {
    lastError = ZYMUnicodeString(reason);
    return false;
  }
};

QORUtTextFile::QORUtTextFile() : state_(new State) {}
QORUtTextFile::~QORUtTextFile() {
  Close();
  delete state_;
}
bool QORUtTextFile::IsOpen() const noexcept { return state_->descriptor >= 0; }
ZYMUnicodeString QORUtTextFile::GetLastError() const { return state_->lastError; }

bool QORUtTextFile::Open(const ZYMUnicodeString& path, const char* mode) {
  Close();
  const bool append = mode && std::strchr(mode, 'a');
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
  if (Damaged("text-file-truncates")) flags = (flags & ~O_APPEND) | O_TRUNC;
  const int descriptor = ::open(path.ConvertToChar(), flags, 0644);
  if (descriptor < 0) return state_->Fail(std::strerror(errno));
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return state_->Fail("not a regular file");
  }
  state_->descriptor = descriptor;
  state_->lastError = ZYMUnicodeString();
  return true;
}

bool QORUtTextFile::WriteLine(const ZYMUnicodeString& line) {
  if (state_->descriptor < 0) return state_->Fail("the file is not open");
  std::string text = line.Str();
  text += '\n';
  if (Damaged("text-file-split-writes")) {
    const std::size_t half = text.size() / 2;
    if (::write(state_->descriptor, text.data(), half) < 0) return state_->Fail(std::strerror(errno));
    usleep(50);
    if (::write(state_->descriptor, text.data() + half, text.size() - half) < 0)
      return state_->Fail(std::strerror(errno));
    return true;
  }
  const ssize_t written = ::write(state_->descriptor, text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size()))
    return state_->Fail(written < 0 ? std::strerror(errno) : "short write");
  state_->lastError = ZYMUnicodeString();
  return true;
}

void QORUtTextFile::Close() {
  if (state_->descriptor >= 0) ::close(state_->descriptor);
  state_->descriptor = -1;
}

// --- Debug output and profiler comments. -----------------------------------------------------------------

void QORUtOutputDebugString(const char* text) { std::fputs(text ? text : "", stderr); }

QORUtVsProfileCommentHelper::QORUtVsProfileCommentHelper(const char* comment) : comment_(comment) {}
QORUtVsProfileCommentHelper::~QORUtVsProfileCommentHelper() = default;
