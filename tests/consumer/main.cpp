// Uses the library as an application module would: builds a part on the embedded
// platform, writes attributes through the library and reads them back. Exits nonzero when a
// result is wrong or a reference is left behind.
#include <cstdio>

#include "QOREmbeddedModel.h"
#include "QOREmbeddedPlatform.h"
#include "QORSpecUtilitiesVersion.h"
#include "QORUtSpecAccess.h"
#include "ZYMError.h"

namespace {

// Counts failed expectations instead of stopping at the first, so one run reports every mismatch
// it reaches; main turns a nonzero count into exit status 1.
int failures = 0;

void Expect(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "consumer: %s\n", what);
    ++failures;
  }
}

void WriteAndReadBack() {
  using namespace qor::embedded;
  // The feature type must be defined before CreateFeature asks for it, and the catalog named there
  // has to be the same "Consumer".
  DefineStartup({.type = "ConsumerPad",
                 .catalog = "Consumer",
                 .attributes = {{.name = "Length", .type = tk_double}, {.name = "Label", .type = tk_string}}});
  Document part = CreateDocument("ConsumerPart");
  ZYMISpecObject_var pad = CreateFeature(part, "ConsumerPad", "", "Consumer");
  Expect(!!pad, "the feature was not created");

  Expect(QORUtSpecAccess::SetDouble(pad, "Length", 20.5) == S_OK, "SetDouble did not succeed");
  double length = 0.0;
  // Starting from 0.0 means a read that leaves the output untouched fails the comparison below.
  // 20.5 has an exact binary form, so comparing with == is sound.
  Expect(QORUtSpecAccess::GetDouble(pad, "Length", &length) == S_OK, "GetDouble did not succeed");
  Expect(length == 20.5, "the length read back is not the one written");

  Expect(QORUtSpecAccess::SetString(pad, "Label", "front") == S_OK, "SetString did not succeed");
  ZYMUnicodeString label;
  Expect(QORUtSpecAccess::GetString(pad, "Label", &label) == S_OK, "GetString did not succeed");
  Expect(label == "front", "the label read back is not the one written");

  Expect(QORUtSpecAccess::HasAttribute(pad, "Length"), "HasAttribute misses a schema attribute");
  Expect(!QORUtSpecAccess::HasAttribute(pad, "Width"), "HasAttribute sees an attribute that is not there");
}

}  // namespace

int main() {
  // The baseline is taken before any document or feature exists. WriteAndReadBack keeps its
  // handles in local variables, so they are gone, by return or by unwinding, before the counts are
  // compared.
  const ZYMRuntimeCounts before = qor::embedded::Counts();
  try {
    WriteAndReadBack();
  } catch (const ZYMError::ThrowSmartPtr& error) {
    // The exception ends here, so this failed expectation is what makes the exit status nonzero.
    Expect(false, "a platform error was raised");
    std::fprintf(stderr, "consumer: %s: %s\n", error->GetId(), error->GetMessage());
  }
  Expect(qor::embedded::Counts() == before, "objects or references were left behind");
  if (failures == 0) std::printf("consumer: QORSpecUtilities %s works\n", QOR_SPEC_UTILITIES_VERSION);
  return failures == 0 ? 0 : 1;
}
