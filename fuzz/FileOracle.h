// What the file fuzzers (the model-file reader, the FreeCAD import) hold every input to: a
// document is made from the input, or refused with a ModelFileError, and nothing else, that names
// the file and the place ("<file>: <place>: <reason>"; no place for the file as a whole); a
// document made passes the consistency check and is a model file (written, read and written to
// the same text); and after each input every object and reference it made is gone.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "CountsLeft.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModelFiles.h"
#include "QOREmbeddedPlatform.h"

namespace qor::fuzz {

class FileOracle {
 public:
  // fuzzer names the harness in its findings; what says what makes a document ("load", "import").
  FileOracle(const char* fuzzer, const char* what, std::size_t size) : fuzzer_(fuzzer), what_(what), size_(size) {}

  // Makes a document of file with make(); a refusal is checked and gives nothing.
  template <typename Make>
  std::optional<qor::embedded::Document> Made(const std::string& file, Make make) const {
    try {
      return make();
    } catch (const qor::embedded::ModelFileError& error) {
      CheckRefusal(error, file);
    } catch (const std::exception& error) {
      Finding(std::string("the ") + what_ + " raised " + typeid(error).name() +
                  " and not ModelFileError: " + KindOf(error.what()),
              error.what());
    } catch (...) {
      Finding(std::string("the ") + what_ + " raised something that is not an exception", "");
    }
    return std::nullopt;
  }

  // A document made is consistent, and its model file loads and writes to the same text.
  void CheckDocument(const qor::embedded::Document& document) const {
    const std::vector<std::string> broken = qor::embedded::CheckConsistency(document);
    if (!broken.empty()) Finding("a document made is inconsistent", broken.front());
    std::optional<std::string> written;
    try {
      written = qor::embedded::WriteModelText(document);
    } catch (const std::exception& error) {
      Finding("a document made cannot be written", error.what());
      return;
    }
    const std::optional<qor::embedded::Document> again =
        Made("written.json", [&] { return qor::embedded::ReadModelText(*written, "written.json"); });
    if (!again) {
      Finding("what the writer wrote does not load", "");
    } else if (qor::embedded::WriteModelText(*again) != *written) {
      Finding("save, load and save give other bytes", "");
    }
  }

  // Makes a document of file with make(), checks it, and requires that nothing it made is left.
  template <typename Make>
  void Run(const std::string& file, Make make) const {
    const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
    if (const std::optional<qor::embedded::Document> made = Made(file, make)) CheckDocument(*made);
    if (const std::string left = CountsLeft(before, ZYMGetRuntimeCounts()); !left.empty()) {
      Finding("objects left alive", left);
    }
  }

 private:
  // The first words of a message, which name its kind (a parser's exception id, say).
  static std::string KindOf(const std::string& what) { return what.substr(0, what.find_first_of(":'\"(0123456789")); }

  void Finding(const std::string& kind, const std::string& detail) const {
    qor::fuzz::Finding(fuzzer_, kind, detail + " (input of " + std::to_string(size_) + " bytes)");
  }

  void CheckRefusal(const qor::embedded::ModelFileError& error, const std::string& file) const {
    const std::string what = error.what();
    if (error.File() != file) Finding("a refusal names another file", what);
    if (error.Reason().empty()) Finding("a refusal gives no reason", what);
    const std::string start = error.Location().empty() ? file + ": " : file + ": " + error.Location() + ": ";
    if (what.rfind(start, 0) != 0) Finding("a refusal's message does not start with the file and the place", what);
  }

  const char* fuzzer_;
  const char* what_;
  std::size_t size_;
};

}  // namespace qor::fuzz
