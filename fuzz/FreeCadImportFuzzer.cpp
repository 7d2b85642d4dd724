// libFuzzer harness on the FreeCAD import: any bytes as a FreeCAD document (.FCStd, a zip archive
// holding Document.xml), through `qor-model import IN -o OUT` as the command runs it.
//
// An input that starts as a zip archive does ("PK") is the document's bytes as they are: the
// archive's own structure is fuzzed. Any other input is the text of Document.xml, which the
// harness stores in a well-formed archive (right sizes and CRC), so that mutations reach the XML
// and its values rather than stopping at the archive's checks.
//
// The oracle: an import that fails raises ModelFileError, and nothing else, naming the input
// file (and the place in it, where there is one) and the reason; one that succeeds writes a model file that loads and
// passes the consistency check. After each input every object and reference the import made must be gone.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Commands.h"
#include "CountsLeft.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModelFiles.h"
#include "QOREmbeddedPlatform.h"

namespace {

using qor::embedded::ModelFileError;

void Finding(const std::string& kind, const std::string& detail, std::size_t size) {
  qor::fuzz::Finding("import fuzzer", kind, detail + " (input of " + std::to_string(size) + " bytes)");
}

// The first words of a message, which name its kind; the input file's name is left out.
std::string KindOf(const std::string& what, const std::string& file) {
  std::string text = what.rfind(file, 0) == 0 ? what.substr(file.size()) : what;
  return text.substr(0, text.find_first_of("'\"(0123456789"));
}

// The input and output files of this process, in the temporary folder.
struct Files {
  std::string input, output;
  Files() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = "qor-import-fuzz-" + std::to_string(::getpid());
    input = (folder / (stem + ".FCStd")).string();
    output = (folder / (stem + ".json")).string();
  }
  ~Files() {
    std::error_code ignored;
    std::filesystem::remove(input, ignored);
    std::filesystem::remove(output, ignored);
  }
};

// Writes `text` as the archive's only entry, Document.xml, stored uncompressed.
bool WriteArchive(const std::string& path, const std::string& text) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
  const zip_int64_t entry = source ? zip_file_add(archive, "Document.xml", source, ZIP_FL_OVERWRITE) : -1;
  if (entry < 0) {
    if (source) zip_source_free(source);
    zip_discard(archive);
    return false;
  }
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(entry), ZIP_CM_STORE, 0);
  return zip_close(archive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Files files;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.rfind("PK", 0) == 0) {
    std::ofstream input(files.input, std::ios::binary | std::ios::trunc);
    input.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!input) Finding("the input cannot be written", files.input, size);
  } else if (!WriteArchive(files.input, bytes)) {
    Finding("the archive cannot be written", files.input, size);
  }
  std::error_code ignored;
  std::filesystem::remove(files.output, ignored);

  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  {
    // The command's summary line goes to standard output: kept out of the fuzzer's log.
    std::ostringstream quiet;
    std::streambuf* const standardOutput = std::cout.rdbuf(quiet.rdbuf());
    int status = -1;
    try {
      status = qor::model_tool::Import({files.input, "-o", files.output});
    } catch (const ModelFileError& error) {
      std::cout.rdbuf(standardOutput);
      const std::string what = error.what();
      if (error.File() != files.input || what.rfind(files.input + ": ", 0) != 0) {
        Finding("a refusal does not name the input file", what, size);
      }
      if (error.Reason().empty()) Finding("a refusal gives no reason", what, size);
    } catch (const std::exception& error) {
      std::cout.rdbuf(standardOutput);
      Finding(std::string("the import raised ") + typeid(error).name() +
                  " and not ModelFileError: " + KindOf(error.what(), files.input),
              error.what(), size);
    } catch (...) {
      std::cout.rdbuf(standardOutput);
      Finding("the import raised something that is not an exception", "", size);
    }
    std::cout.rdbuf(standardOutput);
    if (status == 0) {
      try {
        qor::embedded::Document document = qor::embedded::LoadDocument(files.output);
        const std::vector<std::string> broken = qor::embedded::CheckConsistency(document);
        if (!broken.empty()) Finding("an imported document is inconsistent", broken.front(), size);
      } catch (const std::exception& error) {
        Finding("the imported model file does not load", error.what(), size);
      }
    } else if (status != -1) {
      Finding("the import answered " + std::to_string(status) + " without an error", "", size);
    }
  }
  if (const std::string left = qor::fuzz::CountsLeft(before, ZYMGetRuntimeCounts()); !left.empty())
    Finding("objects left alive", left, size);
  return 0;
}
