// libFuzzer harness on the model-file reader: any bytes as the text of a model file.
//
// The oracle: a text that does not load raises ModelFileError, and nothing else, naming the file
// and the place ("<file>: <place>: <reason>"; no place for the file as a whole), and leaves no
// object alive; a text that loads makes a document
// that passes the consistency check and can be written again, and that writing loads and writes
// to the same bytes (nothing lost on the way). After each input every object and reference the
// load made must be gone. QOR_FUZZ_KEEP_GOING=1 prints each kind of finding once and goes on.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "CountsLeft.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModelFiles.h"
#include "QOREmbeddedPlatform.h"

namespace {

using qor::embedded::Document;
using qor::embedded::ModelFileError;

constexpr const char* kFile = "fuzzed.json";

void Finding(const std::string& kind, const std::string& detail, std::size_t size) {
  qor::fuzz::Finding("model-file fuzzer", kind, detail + " (input of " + std::to_string(size) + " bytes)");
}

// The first words of a message, which name its kind (a parser's exception id, say).
std::string KindOf(const std::string& what) { return what.substr(0, what.find_first_of(":'\"")); }

// A refusal must say which file and where, as the header promises.
void CheckRefusal(const ModelFileError& error, const std::string& file, std::size_t size) {
  const std::string what = error.what();
  if (error.File() != file) Finding("a refusal names another file", what, size);
  if (error.Reason().empty()) Finding("a refusal gives no reason", what, size);
  // An empty place is the JSON pointer of the whole file (a top level that is no object, say).
  const std::string start = error.Location().empty() ? file + ": " : file + ": " + error.Location() + ": ";
  if (what.rfind(start, 0) != 0) Finding("a refusal's message does not start with the file and the place", what, size);
}

// Loads `text`; a refusal is checked and gives nothing.
std::optional<Document> Load(const std::string& text, const std::string& file, std::size_t size) {
  try {
    return qor::embedded::ReadModelText(text, file);
  } catch (const ModelFileError& error) {
    CheckRefusal(error, file, size);
  } catch (const std::exception& error) {
    Finding(std::string("the load raised ") + typeid(error).name() + " and not ModelFileError: " + KindOf(error.what()),
            error.what(), size);
  } catch (...) {
    Finding("the load raised something that is not an exception", "", size);
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  {
    std::optional<Document> loaded = Load(text, kFile, size);
    if (loaded) {
      const std::vector<std::string> broken = qor::embedded::CheckConsistency(*loaded);
      if (!broken.empty()) Finding("a loaded document is inconsistent", broken.front(), size);
      std::optional<std::string> written;
      try {
        written = qor::embedded::WriteModelText(*loaded);
      } catch (const std::exception& error) {
        Finding("a loaded document cannot be written", error.what(), size);
      }
      if (written) {
        std::optional<Document> again = Load(*written, "written.json", size);
        if (!again) {
          Finding("what the writer wrote does not load", "", size);
        } else if (qor::embedded::WriteModelText(*again) != *written) {
          Finding("save, load and save give other bytes", "", size);
        }
      }
    }
  }
  if (const std::string left = qor::fuzz::CountsLeft(before, ZYMGetRuntimeCounts()); !left.empty()) {
    Finding("objects left alive", left, size);
  }
  return 0;
}
