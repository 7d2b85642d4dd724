// Runtime services: platform errors, result names, the environment, file paths, stack traces and
// the system log.
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Damage.h"
#include "ZYMError.h"
#include "ZYMLists.h"
#include "ZYMRuntimeServices.h"

using qor::minimal::Damaged;

// --- Errors. ------------------------------------------------------------------------------------------

struct ZYMError::State {
  std::string id;
  std::string message;
  std::string description;
  bool flushed = false;
};

ZYMError::ZYMError(std::string id, std::string message) : state_(std::make_unique<State>()) {
  state_->description = message.empty() ? id : id + ": " + message;
  state_->id = std::move(id);
  state_->message = std::move(message);
}
ZYMError::~ZYMError() = default;
const char* ZYMError::GetId() const noexcept { return state_->id.c_str(); }
const char* ZYMError::GetMessage() const noexcept { return state_->message.c_str(); }
const char* ZYMError::Description() const noexcept { return state_->description.c_str(); }
bool ZYMError::IsFlushed() const noexcept { return state_->flushed; }
void ZYMError::MarkFlushed() noexcept { state_->flushed = true; }

const char* ZYMError::ThrowSmartPtr::what() const noexcept {
  return error_ ? error_->Description() : "ZYMError: no error";
}

void ZYMThrowError(const char* id, const char* message) {
  if (Damaged("errors-not-platform-class")) throw std::runtime_error(message ? message : "");
  throw ZYMError::ThrowSmartPtr(std::make_shared<ZYMError>(id ? id : "ZYMError", message ? message : ""));
}

void ZYMThrowErrorNullVar(const char* interfaceName) {
  ZYMThrowError(Damaged("null-handle-error-id") ? "ZYMError" : "ZYMErrorNullVar",
                (std::string("call through an empty ") + (interfaceName ? interfaceName : "") + "_var handle").c_str());
}

void ZYMThrowErrorBadPosition(int position, int size) {
  ZYMThrowError(Damaged("bad-position-id") ? "ZYMError" : "ZYMErrorBadPosition",
                ("position " + std::to_string(position) + " outside a list of " + std::to_string(size)).c_str());
}

ZYMError* ZYMXHContextCxx::CatchBlockProlog(ZYMXHContextCxx*, int, ZYMError::ThrowSmartPtr& caught) {
  return caught.get();
}

void Flush(ZYMError* error) {
  if (error && !Damaged("flush-forgets")) error->MarkFlushed();
}

KEPTkCompatCtx::KEPTkCompatCtx() = default;
KEPTkCompatCtx::~KEPTkCompatCtx() noexcept(false) = default;
void KEPTkCompatCtx::Rethrow(ZYMError::ThrowSmartPtr& caught) {
  if (Damaged("rethrow-copies")) {
    throw ZYMError::ThrowSmartPtr(std::make_shared<ZYMError>(caught->GetId(), caught->GetMessage()));
  }
  throw caught;
}

const char* ZYMResultName(HRESULT hr) noexcept {
  switch (hr) {
    case S_OK:
      return "S_OK";
    case S_FALSE:
      return "S_FALSE";
    case E_INVALIDARG:
      return "E_INVALIDARG";
    case E_FAIL:
      return "E_FAIL";
    case E_NOTIMPL:
      return "E_NOTIMPL";
    case E_NOINTERFACE:
      return "E_NOINTERFACE";
    case E_UNEXPECTED:
      return "E_UNEXPECTED";
    case E_OUTOFMEMORY:
      return "E_OUTOFMEMORY";
    default:
      break;
  }
  thread_local char texts[16][11];
  thread_local int next = 0;
  char* text = texts[next];
  next = (next + 1) % 16;
  std::snprintf(text, sizeof texts[0], Damaged("result-name-decimal") ? "%u" : "0x%08X", static_cast<unsigned int>(hr));
  return text;
}

// --- Environment and paths. ------------------------------------------------------------------------

ZYMUnicodeString ZYMGetEnv(const char* name) {
  const char* value = name ? std::getenv(name) : nullptr;
  if ((!value || !*value) && name && std::strcmp(name, "ZYMTemp") == 0 && !Damaged("no-temp-folder")) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    return ZYMUnicodeString(error ? std::string("/tmp") : temp.string());
  }
  return ZYMUnicodeString(value ? value : "");
}

// The path is kept with '/' only: a '\' separates folders as '/' does.
ZYMFilePath::ZYMFilePath(const ZYMUnicodeString& path) {
  std::string text = path.Str();
  if (!Damaged("backslash-not-separator")) {
    for (char& c : text) c = c == '\\' ? '/' : c;
  }
  path_ = ZYMUnicodeString(std::move(text));
}

HRESULT ZYMFilePath::CreateRecursiveDirectory() const {
  std::error_code error;
  std::filesystem::create_directories(path_.Str(), error);
  return std::filesystem::is_directory(path_.Str(), error) ? S_OK : E_FAIL;
}

ZYMFilePath ZYMFilePath::operator+(const char* name) const {
  std::string joined = path_.Str();
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name ? name : "";
  return ZYMFilePath(ZYMUnicodeString(std::move(joined)));
}

// --- Stack traces and the system log. --------------------------------------------------------------

struct ZYMBasicStackTrace::Frames {
  static constexpr int kMax = 64;  // the most frames a trace keeps
  void* addresses[kMax] = {};
  int depth = 0;
};

ZYMBasicStackTrace::ZYMBasicStackTrace() : frames_(new Frames) {}
ZYMBasicStackTrace::~ZYMBasicStackTrace() { delete frames_; }
int ZYMBasicStackTrace::GetDepth() const noexcept { return frames_->depth; }

void ZYMBasicStackTrace::Read(int index, char* buffer, int size) const {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (index < 0 || index >= frames_->depth) return;
  void* address = frames_->addresses[index];
  Dl_info info{};
  const char* symbol = dladdr(address, &info) && info.dli_sname ? info.dli_sname : "?";
  const int written = std::snprintf(buffer, static_cast<std::size_t>(size), "#%d %p %s", index, address, symbol);
  if (Damaged("trace-unterminated") && written >= size) buffer[size - 1] = 'x';
}

void ZYMStackTrace::GetTrace() { frames_->depth = backtrace(frames_->addresses, Frames::kMax); }

void ZYMSysLogAbend(const char* report) { std::fprintf(stderr, "[system log] %s\n", report ? report : ""); }
