// Golden models in tests (GoogleTest and GoogleMock; link QOR::EmbeddedTesting): a test holds the
// document its module made against a model file kept beside the test, in one line.
//
//   EXPECT_THAT(document, qor::embedded::MatchesModelFile("golden/part.json"));
//
// On a mismatch the failure lists every difference (CompareDocuments), golden first:
//   Pad.1/Length: value: 20.0 -> 30.0
// A relative path is taken from the folder named by the environment variable QOR_GOLDEN_DIR, or
// from the working folder when it is unset. With QOR_UPDATE_GOLDEN=1 the matcher writes the
// document to the golden file instead (creating its folder) and matches: review the change and
// commit it. Golden files hold no UUIDs (WriteComparableModelText), so they are the same in every
// run that builds the same model.
#pragma once

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

#include "QOREmbeddedModelFiles.h"

namespace qor::embedded {

// The golden file's path as the matcher uses it (see QOR_GOLDEN_DIR above).
std::string GoldenFilePath(const std::string& path);

// Holds document against the golden file at path (or, with QOR_UPDATE_GOLDEN=1, writes it there).
// True when they are the same model; otherwise false with the reason, or the differences one per
// line, in explanation.
bool MatchModelFile(const Document& document, const std::string& path, std::string& explanation);

// The matcher of MatchesModelFile.
class ModelFileMatcher {
 public:
  // Marks the class as a GoogleTest matcher.
  using is_gtest_matcher = void;
  // The matcher of the golden file at path.
  explicit ModelFileMatcher(std::string path) : path_(std::move(path)) {}
  // True when document is the golden file's model; the differences, or the reason, to listener.
  bool MatchAndExplain(const Document& document, std::ostream* listener) const {
    std::string explanation;
    const bool matches = MatchModelFile(document, path_, explanation);
    if (listener != nullptr) *listener << explanation;
    return matches;
  }
  // What a match means, for GoogleTest's messages.
  void DescribeTo(std::ostream* out) const { *out << "is the model of " << GoldenFilePath(path_); }
  // What a mismatch means, for GoogleTest's messages.
  void DescribeNegationTo(std::ostream* out) const { *out << "is not the model of " << GoldenFilePath(path_); }

 private:
  std::string path_;
};

// A matcher of a Document: the same model as the golden file at path.
inline ::testing::Matcher<const Document&> MatchesModelFile(std::string path) {
  return ModelFileMatcher(std::move(path));
}

}  // namespace qor::embedded
