// libFuzzer harness on the model-file reader: any bytes as the text of a model file.
//
// The oracle: a text that does not load raises ModelFileError, and nothing else, naming the file
// ("<file>: <place>: <reason>"), and leaves no object alive; a text that loads makes a document
// that passes the consistency check and can be written again, and that writing loads and writes
// to the same bytes (nothing lost on the way). After each input every object and reference the
// load made must be gone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModelFiles.h"
#include "CountsLeft.h"
#include "QOREmbeddedPlatform.h"

namespace {

using qor::embedded::Document;
using qor::embedded::ModelFileError;

constexpr const char* kFile = "fuzzed.json";

[[noreturn]] void Fail(const std::string& what, const std::string& text) {
  std::fprintf(stderr, "[model-file fuzzer] %s\n(input of %zu bytes)\n", what.c_str(), text.size());
  std::abort();
}

// A refusal must say which file and where, as the header promises.
void CheckRefusal(const ModelFileError& error, const std::string& file, const std::string& text) {
  const std::string what = error.what();
  if (error.File() != file) Fail("a refusal names the file \"" + error.File() + "\": " + what, text);
  if (error.Reason().empty()) Fail("a refusal gives no reason: " + what, text);
  if (what.rfind(file + ": ", 0) != 0) Fail("a refusal's message does not start with the file: " + what, text);
  if (error.Location().empty()) Fail("a refusal names no place in the file: " + what, text);
}

// Loads `text`; a refusal is checked and gives nothing.
std::optional<Document> Load(const std::string& text, const std::string& file, const std::string& input) {
  try {
    return qor::embedded::ReadModelText(text, file);
  } catch (const ModelFileError& error) {
    CheckRefusal(error, file, input);
  } catch (const std::exception& error) {
    Fail(std::string("the load raised ") + typeid(error).name() + " and not ModelFileError: " + error.what(), input);
  } catch (...) {
    Fail("the load raised something that is not an exception", input);
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  {
    std::optional<Document> loaded = Load(text, kFile, text);
    if (loaded) {
      const std::vector<std::string> broken = qor::embedded::CheckConsistency(*loaded);
      if (!broken.empty()) Fail("a loaded document is inconsistent: " + broken.front(), text);
      std::string written;
      try {
        written = qor::embedded::WriteModelText(*loaded);
      } catch (const std::exception& error) {
        Fail(std::string("a loaded document cannot be written: ") + error.what(), text);
      }
      std::optional<Document> again = Load(written, "written.json", text);
      if (!again) Fail("what the writer wrote does not load", text);
      if (qor::embedded::WriteModelText(*again) != written) Fail("save, load and save give other bytes", text);
    }
  }
  if (const std::string left = qor::fuzz::CountsLeft(before, ZYMGetRuntimeCounts()); !left.empty()) Fail(left, text);
  return 0;
}
