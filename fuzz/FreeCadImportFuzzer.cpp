// libFuzzer harness on the FreeCAD import: any bytes as a FreeCAD document (.FCStd, a zip archive
// holding Document.xml), imported from memory (ImportFreeCadBytes).
//
// An input that starts as a zip archive does ("PK") is the document's bytes as they are: the
// archive's own structure is fuzzed. Any other input is the text of Document.xml, which the
// harness stores in a well-formed archive (right sizes and CRC-32, as the tests make them), so that mutations reach the
// XML and its values rather than stopping at the archive's checks.
//
// The oracle: an import that fails raises ModelFileError, and nothing else, naming the file (and
// the place in it, where there is one) and the reason, and makes nothing; one that succeeds makes
// a document that passes the consistency check and that a model file holds (it is written and
// read back to the same text). After each input every object and reference the import made must
// be gone. QOR_FUZZ_KEEP_GOING=1 prints each kind of finding once and goes on.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "CountsLeft.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedFreeCadImport.h"
#include "QOREmbeddedModelFiles.h"
#include "QOREmbeddedPlatform.h"
#include "ZipWriter.h"

namespace {

using qor::embedded::Document;
using qor::embedded::ModelFileError;

constexpr const char* kFile = "fuzzed.FCStd";

void Finding(const std::string& kind, const std::string& detail, std::size_t size) {
  qor::fuzz::Finding("import fuzzer", kind, detail + " (input of " + std::to_string(size) + " bytes)");
}

// The first words of a message, which name its kind.
std::string KindOf(const std::string& what) { return what.substr(0, what.find_first_of(":'\"(0123456789")); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string bytes = input.rfind("PK", 0) == 0 ? input : qor::test::MakeZip({{"Document.xml", input}});
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  {
    std::optional<Document> imported;
    try {
      imported = qor::embedded::ImportFreeCadBytes(bytes, kFile);
    } catch (const ModelFileError& error) {
      const std::string what = error.what();
      if (error.File() != kFile || what.rfind(std::string(kFile) + ": ", 0) != 0) {
        Finding("a refusal does not name the file", what, size);
      }
      if (error.Reason().empty()) Finding("a refusal gives no reason", what, size);
    } catch (const std::exception& error) {
      Finding(
          std::string("the import raised ") + typeid(error).name() + " and not ModelFileError: " + KindOf(error.what()),
          error.what(), size);
    } catch (...) {
      Finding("the import raised something that is not an exception", "", size);
    }
    if (imported) {
      const std::vector<std::string> broken = qor::embedded::CheckConsistency(*imported);
      if (!broken.empty()) Finding("an imported document is inconsistent", broken.front(), size);
      try {
        const std::string text = qor::embedded::WriteModelText(*imported);
        if (qor::embedded::WriteModelText(qor::embedded::ReadModelText(text, "imported.json")) != text) {
          Finding("an imported document written, read and written gives other text", "", size);
        }
      } catch (const std::exception& error) {
        Finding("an imported document is no model file", KindOf(error.what()) + ": " + error.what(), size);
      }
    }
  }
  if (const std::string left = qor::fuzz::CountsLeft(before, ZYMGetRuntimeCounts()); !left.empty()) {
    Finding("objects left alive", left, size);
  }
  return 0;
}
