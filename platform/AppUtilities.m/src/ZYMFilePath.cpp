// File-system paths. Both '/' and '\' separate folders; the path is kept with '/' so that the
// system reads every separator as one. Nothing else in the path is interpreted.
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "QOREmbeddedFaults.h"
#include "ZYMRuntimeServices.h"

namespace {

std::string WithForwardSeparators(std::string_view path) {
  std::string converted(path);
  for (char& c : converted) {
    if (c == '\\') c = '/';
  }
  return converted;
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

ZYMFilePath::ZYMFilePath(const ZYMUnicodeString& path) : path_(WithForwardSeparators(path.View())) {}

HRESULT ZYMFilePath::CreateRecursiveDirectory() const {
  if (const HRESULT injected = qor::embedded::FaultPoint(true); ZYMFailed(injected)) return injected;
  const std::string& path = path_.Str();
  if (path.empty()) return E_FAIL;
  // Create each ancestor from the top down, then the folder itself. A folder that exists is fine
  // (also one that another process creates meanwhile); whether the whole path is a folder at the
  // end decides the result.
  for (std::size_t separator = path.find('/', 1); separator != std::string::npos;
       separator = path.find('/', separator + 1)) {
    if (path[separator - 1] == '/') continue;  // "a//b": "a/" names "a", already made
    (void)::mkdir(path.substr(0, separator).c_str(), 0755);
  }
  (void)::mkdir(path.c_str(), 0755);
  return IsFolder(path) ? S_OK : E_FAIL;
}

ZYMFilePath ZYMFilePath::operator+(const char* name) const {
  qor::embedded::FaultPoint(false);
  std::string_view tail = name ? name : "";
  if (tail.empty()) return *this;
  if (path_.IsEmpty()) return ZYMFilePath(ZYMUnicodeString(tail));
  // Exactly one separator between the folder and the name.
  while (!tail.empty() && (tail.front() == '/' || tail.front() == '\\')) tail.remove_prefix(1);
  std::string joined = path_.Str();
  if (joined.back() != '/') joined += '/';
  joined += tail;
  return ZYMFilePath(ZYMUnicodeString(std::move(joined)));
}
