// Environment variables as the object-model runtime offers them.
#include <cstring>

#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QOREmbeddedFaults.h"
#include "ZYMRuntimeServices.h"

namespace {

// The system's temporary folder: TMPDIR when set and not empty, else "/tmp".
const char* SystemTemporaryFolder() {
  const char* folder = qor::embedded::os::GetEnvironment("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

}  // namespace

ZYMUnicodeString ZYMGetEnv(const char* name) {
  qor::embedded::FaultPoint(false);
  if (!name || !*name) return ZYMUnicodeString();
  const char* value = qor::embedded::os::GetEnvironment(name);
  if (value && *value) return ZYMUnicodeString(value);
  // A host launcher always defines the platform's temporary folder; off-host the runtime stands
  // in for it, so that nothing built on ZYMTemp lands at the file-system root.
  if (std::strcmp(name, "ZYMTemp") == 0) return ZYMUnicodeString(SystemTemporaryFolder());
  return ZYMUnicodeString();
}
