// Saving and loading model files: the file-system side and the error that both raise. A save
// goes through WriteOutputFile (a regular file replaced whole, see OutputFile.cpp); a load reads
// the file through the platform's seam to the system.
#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string>

#include "ModelFileFormat.h"
#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QOREmbeddedModelFiles.h"

namespace qor::embedded {
namespace {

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

// The bytes of the file at path: a regular file, a FIFO or a device; a folder is refused.
std::string ReadWholeFile(const std::string& path) {
  const int descriptor = os::Open(path.c_str(), O_RDONLY | O_NOCTTY);
  if (descriptor < 0) FailToRead(path, errno);
  std::string text;
  const std::optional<os::FileKind> kind = os::KindOf(descriptor);
  if (!kind || *kind == os::FileKind::kFolder) {
    const int error = errno;
    os::Close(descriptor);
    if (kind) throw ModelFileError(path, "", "is a folder, not a model file");
    FailToRead(path, error);
  }
  // A regular file is read into a string of its size (and one byte more, to see the end); a FIFO
  // or a device grows the string as it goes.
  const std::optional<long long> fileSize = *kind == os::FileKind::kRegular ? os::SizeOf(descriptor) : std::nullopt;
  constexpr std::size_t kChunk = 1 << 16;
  for (;;) {
    const std::size_t size = text.size();
    const std::size_t chunk = fileSize && static_cast<std::size_t>(*fileSize) >= size
                                  ? static_cast<std::size_t>(*fileSize) - size + 1
                                  : kChunk;
    text.resize(size + chunk);
    const long count = os::Read(descriptor, text.data() + size, chunk);
    if (count < 0) {
      const int error = errno;
      os::Close(descriptor);
      FailToRead(path, error);
    }
    text.resize(size + static_cast<std::size_t>(count));
    if (count == 0) break;
  }
  os::Close(descriptor);
  return text;
}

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
  std::string text;
  try {
    text = WriteModelText(document);
  } catch (const ModelFileError& error) {
    throw error.InFile(path);
  }
  WriteOutputFile(path, text);
}

namespace {

Document BuildNamed(const detail::DocumentPlan& plan, const std::string& fileName) {
  try {
    return detail::ModelFileAccess::Build(plan);
  } catch (const ModelFileError& error) {
    throw error.InFile(fileName);
  }
}

}  // namespace

Document ReadModelText(const std::string& text, const std::string& fileName) {
  return BuildNamed(detail::ReadPlan(text, fileName), fileName);
}

Document LoadDocument(const std::string& path) {
  std::string text = ReadWholeFile(path);
  const detail::DocumentPlan plan = detail::ReadPlan(text, path);
  std::string().swap(text);  // the text is read: its memory goes before the model is made
  return BuildNamed(plan, path);
}

}  // namespace qor::embedded
