// libFuzzer harness on the FreeCAD import: any bytes as a FreeCAD document (.FCStd, a zip archive
// holding Document.xml), imported from memory (ImportFreeCadBytes).
//
// An input that starts as a zip archive does ("PK") is the document's bytes as they are: the
// archive's own structure is fuzzed. Any other input is the text of Document.xml, which the
// harness stores in a well-formed archive (right sizes and CRC-32, as the tests make them), so that mutations reach the
// XML and its values rather than stopping at the archive's checks.
//
// The oracle (FileOracle.h): an import that fails raises ModelFileError, and nothing else, naming
// the file, the place in it and the reason; one that succeeds makes a consistent document that a
// model file holds (written, read and written to the same text); nothing the import made is left.
// QOR_FUZZ_KEEP_GOING=1 prints each kind of finding once and goes on.
#include <cstdint>
#include <string>

#include "FileOracle.h"
#include "QOREmbeddedFreeCadImport.h"
#include "ZipWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string bytes = input.rfind("PK", 0) == 0 ? input : qor::test::MakeZip({{"Document.xml", input}});
  qor::fuzz::FileOracle("import fuzzer", "import", size).Run("fuzzed.FCStd", [&] {
    return qor::embedded::ImportFreeCadBytes(bytes, "fuzzed.FCStd");
  });
  return 0;
}
