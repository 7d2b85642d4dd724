// File-system paths. Both '/' and '\' separate folders; the path is kept with '/' so that the
// system reads every separator as one. Nothing else in the path is interpreted.
#include <string>
#include <string_view>

#include "OperatingSystem.m/src/QORSystemCalls.h"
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

}  // namespace

ZYMFilePath::ZYMFilePath(const ZYMUnicodeString& path) : path_(WithForwardSeparators(path.View())) {}

HRESULT ZYMFilePath::CreateRecursiveDirectory() const {
  if (const HRESULT injected = qor::embedded::FaultPoint(true); ZYMFailed(injected)) return injected;
  const std::string& path = path_.Str();
  if (path.empty()) return E_FAIL;
  // A folder that exists is fine (also one that another process creates meanwhile); whether the
  // whole path is a folder at the end decides the result.
  (void)qor::embedded::os::CreateFolders(path);
  return qor::embedded::os::KindOfPath(path.c_str()) == qor::embedded::os::FileKind::kFolder ? S_OK : E_FAIL;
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
