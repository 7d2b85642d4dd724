// Saving and loading model files: the file-system side and the error that both raise. A save
// goes through WriteOutputFile (a regular file replaced whole, see OutputFile.cpp); a load reads
// the file through the platform's seam to the system.
#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string>

#include "JsonCursor.h"
#include "ModelFileFormat.h"
#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QOREmbeddedModelFiles.h"

namespace qor::embedded {
namespace {

// Builds the what() text as file, location and reason joined by ": ". An empty file becomes "model
// file", and an empty location is left out with its separator, so "a.json", "" and "cannot be
// read" give "a.json: cannot be read".
std::string Joined(const std::string& file, const std::string& location, const std::string& reason) {
  std::string text = file.empty() ? std::string("model file") : file;
  if (!location.empty()) text += ": " + location;
  return text + ": " + reason;
}

std::string TextPlace(int line, int column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void FailToRead(const std::string& path, int error) {
  throw ModelFileError(path, "", std::string("cannot be read: ") + os::ErrorText(error));
}

// The file at path, read in chunks as the reader asks: a regular file, a FIFO or a device; a
// folder is refused.
class FileText final : public detail::TextSource {
 public:
  explicit FileText(const std::string& path) : path_(path), descriptor_(os::Open(path.c_str(), O_RDONLY | O_NOCTTY)) {
    if (descriptor_ < 0) FailToRead(path, errno);
    const std::optional<os::FileKind> kind = os::KindOf(descriptor_);
    if (!kind || *kind == os::FileKind::kFolder) {
      const int error = errno;
      os::Close(descriptor_);
      if (kind) throw ModelFileError(path, "", "is a folder, not a model file");
      FailToRead(path, error);
    }
  }
  ~FileText() { os::Close(descriptor_); }
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;

  std::size_t Read(char* into, std::size_t size) override {
    const long count = os::Read(descriptor_, into, size);
    if (count < 0) FailToRead(path_, errno);
    return static_cast<std::size_t>(count);
  }

 private:
  const std::string& path_;
  int descriptor_;
};

}  // namespace

ModelFileError::ModelFileError(std::string file, std::string pointer, std::string reason)
    : std::runtime_error(Joined(file, pointer, reason)),
      file_(std::move(file)),
      pointer_(std::move(pointer)),
      reason_(std::move(reason)) {}

ModelFileError::ModelFileError(std::string file, int line, int column, std::string reason)
    : std::runtime_error(Joined(file, TextPlace(line, column), reason)),
      file_(std::move(file)),
      line_(line),
      column_(column),
      reason_(std::move(reason)) {}

ModelFileError ModelFileError::InFile(std::string file) const {
  return line_ > 0 ? ModelFileError(std::move(file), line_, column_, reason_)
                   : ModelFileError(std::move(file), pointer_, reason_);
}

std::string ModelFileError::Location() const { return line_ > 0 ? TextPlace(line_, column_) : pointer_; }

std::string WriteModelText(const Document& document) { return detail::ModelFileAccess::Write(document); }

void SaveDocument(const Document& document, const std::string& path) {
  // The text goes to the file as it is made; a document that cannot be written names the file.
  const auto produce = [&](const detail::TextSink& sink) {
    try {
      detail::ModelFileAccess::Write(document, sink);
    } catch (const ModelFileError& error) {
      if (!error.File().empty()) throw;  // the output's own fault
      throw error.InFile(path);
    }
  };
  detail::WriteOutputPieces(path, produce);
}

Document ReadModelText(const std::string& text, const std::string& fileName) {
  detail::JsonCursor cursor(text);
  return detail::ReadModel(cursor, fileName);
}

Document LoadDocument(const std::string& path) {
  FileText file(path);
  detail::JsonCursor cursor(file);
  return detail::ReadModel(cursor, path);
}

}  // namespace qor::embedded
