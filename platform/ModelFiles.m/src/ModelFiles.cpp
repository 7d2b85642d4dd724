// Saving and loading model files: the file-system side. A save writes a new file beside the
// target and renames it over the target, so the previous file stays whole until the new one is.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ModelFileFormat.h"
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

// Reads errno at the moment of the call, so it must run before any other library call that could
// change it.
std::string SystemReason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// The base class is initialised before the members, so Joined still sees the full strings that are
// moved from afterwards.
ModelFileError::ModelFileError(std::string file, std::string location, std::string reason)
    : std::runtime_error(Joined(file, location, reason)),
      file_(std::move(file)),
      location_(std::move(location)),
      reason_(std::move(reason)) {}

std::string WriteModelText(const Document& document) { return detail::ModelFileAccess::Write(document); }

void SaveDocument(const Document& document, const std::string& path) {
  std::string text;
  // The text is made in full before any file is opened, so a document that cannot be written
  // leaves the disk untouched. The error is thrown again only to name the target path.
  try {
    text = WriteModelText(document);
  } catch (const ModelFileError& error) {
    throw ModelFileError(path, error.Location(), error.Reason());
  }
  const std::string partial = path + ".saving";
  {
    // The enclosing block closes the stream before the rename below; trunc discards what an
    // interrupted save may have left under this name.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw ModelFileError(path, "", SystemReason("cannot be written"));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      // Taken before std::remove, which may overwrite errno.
      const std::string reason = SystemReason("cannot be written");
      std::remove(partial.c_str());
      throw ModelFileError(path, "", reason);
    }
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    const std::string reason = SystemReason("cannot be replaced");
    std::remove(partial.c_str());
    throw ModelFileError(path, "", reason);
  }
}

Document ReadModelText(const std::string& text, const std::string& fileName) {
  // ReadPlan is given the file name for its own errors. Build sees only the plan, so its errors
  // get the name in the catch below.
  const detail::DocumentPlan plan = detail::ReadPlan(text, fileName);
  try {
    return detail::ModelFileAccess::Build(plan);
  } catch (const ModelFileError& error) {
    throw ModelFileError(fileName, error.Location(), error.Reason());
  }
}

Document LoadDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelFileError(path, "", SystemReason("cannot be read"));
  std::ostringstream text;
  // An empty file is no error here: it reaches ReadModelText as empty text.
  text << in.rdbuf();
  if (in.bad()) throw ModelFileError(path, "", SystemReason("cannot be read"));
  return ReadModelText(text.str(), path);
}

}  // namespace qor::embedded
