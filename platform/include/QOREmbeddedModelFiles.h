// Model files of the embedded platform: a document written to a JSON file and read back, with the
// start-ups its features are made from. The format is described in docs/MODEL-FORMAT.md.
//
//   using namespace qor::embedded;
//   SaveDocument(document, "part.json");               // raises ModelFileError on failure
//   Document copy = LoadDocument("part.json");         // the same model, in a new document
//
// A file holds one document: its start-ups (type, catalog, supertype, attribute schemas,
// shape-modeler flag), every feature in the order it joined the document (type, name, alias,
// UUID, father, up-to-date state, attributes added at run time) and every assigned attribute value.
// Links name features by alias (or UUID); external objects by their identifier.
//
// Loading is all or nothing: the whole file is read and checked before anything is made, so a bad
// file (not JSON, an unknown type, a value of the wrong type, a link to a feature that does not
// exist, an ownership cycle, a repeated alias, ...) defines no start-up and makes no document.
// Saving writes a new file beside the target and renames it over the target, so a failed save
// leaves the previous file as it was. Save, load and save again give the same bytes.
//
// Start-ups: a start-up of the file that the catalog already holds with the same schema is used as
// it is (its update procedure stays); one the catalog lacks is defined; one the catalog holds with
// another schema is an error (the catalog is not changed behind its users' backs).
//
// What a file does not hold: update procedures (code), the elements kept by KeepElement (a
// transient notice), links to features of other documents and pointing records of features of
// other documents (SaveDocument refuses a document that has them, naming the feature).
#pragma once

#include <stdexcept>
#include <string>

#include "QOREmbeddedModel.h"

namespace qor::embedded {

// The error of a save or a load. what() reads "<file>: <location>: <reason>", where the location
// is a JSON pointer into the file ("/features/3/attributes/Length"), "line L, column C" for text
// that is not JSON, or empty when the file as a whole is at fault.
class ModelFileError : public std::runtime_error {
 public:
  // The error of `file` at `location` (may be empty), for `reason`.
  ModelFileError(std::string file, std::string location, std::string reason);
  // The file's path, as the caller gave it.
  const std::string& File() const noexcept { return file_; }
  // The place in the file: a JSON pointer, "line L, column C", or empty.
  const std::string& Location() const noexcept { return location_; }
  // What is wrong there, in words.
  const std::string& Reason() const noexcept { return reason_; }

 private:
  std::string file_;
  std::string location_;
  std::string reason_;
};

// The document as the text of a model file (what SaveDocument writes). Raises ModelFileError
// (file "") when the document cannot be written down (see above).
std::string WriteModelText(const Document& document);
// Writes the document to path. Raises ModelFileError.
void SaveDocument(const Document& document, const std::string& path);

// A new document made from the text of a model file; fileName only names the file in errors.
// Raises ModelFileError, after which nothing was defined or made.
Document ReadModelText(const std::string& text, const std::string& fileName = "<text>");
// A new document made from the file at path. Raises ModelFileError.
Document LoadDocument(const std::string& path);

}  // namespace qor::embedded
