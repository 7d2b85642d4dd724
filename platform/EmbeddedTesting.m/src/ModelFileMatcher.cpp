// Golden model files: a document held against a model file, or written to it on request.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "QOREmbeddedTesting.h"

namespace qor::embedded {
namespace {

// Only the exact value "1" asks for an update; unset, empty, "0" or "true" all leave the matcher
// comparing.
bool UpdateRequested() {
  const char* update = std::getenv("QOR_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

}  // namespace

// With QOR_GOLDEN_DIR=/g, "a/b.txt" becomes "/g/a/b.txt". An absolute path, or an unset or empty
// folder variable, returns path as given.
std::string GoldenFilePath(const std::string& path) {
  const std::filesystem::path given(path);
  const char* folder = std::getenv("QOR_GOLDEN_DIR");
  if (given.is_absolute() || folder == nullptr || *folder == '\0') return path;
  return (std::filesystem::path(folder) / given).string();
}

// False always comes with an explanation. True leaves explanation untouched after a match but
// fills it after an update, so its text alone does not signal failure.
bool MatchModelFile(const Document& document, const std::string& path, std::string& explanation) {
  const std::string golden = GoldenFilePath(path);
  try {
    if (UpdateRequested()) {
      const std::filesystem::path target(golden);
      // A bare file name has no parent, so there is no folder to make.
      if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
      const std::string text = WriteComparableModelText(document);
      std::ofstream out(golden, std::ios::binary | std::ios::trunc);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      // Flushing before the test brings a failed write of buffered bytes to light here; the
      // destructor would swallow it. A failed open shows in the same test.
      out.flush();
      if (!out) {
        explanation = "the golden file " + golden + " cannot be written";
        return false;
      }
      explanation = "wrote the golden file " + golden + " (QOR_UPDATE_GOLDEN=1)";
      return true;
    }
    std::ifstream in(golden, std::ios::binary);
    if (!in) {
      explanation = "there is no golden file " + golden + " (run with QOR_UPDATE_GOLDEN=1 to write it)";
      return false;
    }
    std::ostringstream text;
    // An empty golden file sets failbit on text, yet str() still gives "", so it is compared as
    // empty text.
    text << in.rdbuf();
    const std::vector<ModelDifference> differences =
        CompareModelTexts(text.str(), WriteModelText(document), golden, "the document");
    if (differences.empty()) return true;
    explanation = "differs from " + golden + " in " + std::to_string(differences.size()) +
                  (differences.size() == 1 ? " place" : " places") + " (golden -> document):";
    for (const ModelDifference& difference : differences) explanation += "\n  " + difference.Text();
    return false;
  } catch (const std::exception& error) {
    // Folder creation, for one, reports its errors by throwing; they become an ordinary mismatch
    // result.
    explanation = error.what();
    return false;
  }
}

}  // namespace qor::embedded
