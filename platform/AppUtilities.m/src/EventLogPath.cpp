// Where the library logs a refused cross-model link now. The library places the log from the
// environment at each refusal; this answers the same question for tools and tests, from the same
// variables read the same way (ZYMGetEnv) and joined as the platform's file paths join them.
#include <string>

#include "QOREmbeddedPlatform.h"
#include "ZYMRuntimeServices.h"

namespace qor::embedded {

std::string EventLogPath() {
  const ZYMUnicodeString testOutput = ZYMGetEnv("VRN_ODT_OUT");
  std::string folder;
  if (testOutput.IsEmpty()) {
    folder = ZYMGetEnv("ZYMTemp").Str();
  } else {
    folder = testOutput.Str();
    if (const ZYMUnicodeString testName = ZYMGetEnv("QOR_TEST_NAME"); !testName.IsEmpty()) {
      folder += '/';
      folder += testName.Str();
    }
  }
  folder += "/VelaMon_v2";
  return (ZYMFilePath(ZYMUnicodeString(std::move(folder))) + "evts.log").GetPath().Str();
}

}  // namespace qor::embedded
