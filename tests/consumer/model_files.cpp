// Uses the embedded platform's model files as a user's tool would: writes a small part as model
// text, reads it back into a new document and writes that again. Exits nonzero when the second
// text differs from the first or lacks the value written.
#include <cstdio>
#include <string>

#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "QORUtSpecAccess.h"

int main() {
  using namespace qor::embedded;
  DefineStartup(
      {.type = "ModelFilesPad", .catalog = "Consumer", .attributes = {{.name = "Length", .type = tk_double}}});
  Document part = CreateDocument("ModelFilesPart");
  ZYMISpecObject_var pad = CreateFeature(part, "ModelFilesPad", "Pad", "Consumer");
  if (QORUtSpecAccess::SetDouble(pad, "Length", 12.5) != S_OK) return 1;

  const std::string text = WriteModelText(part);
  const std::string again = WriteModelText(ReadModelText(text));
  if (again != text || text.find("12.5") == std::string::npos) {
    std::fprintf(stderr, "model files consumer: the model text did not come back as written\n");
    return 1;
  }
  std::printf("model files consumer: the model text keeps the part\n");
  return 0;
}
