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
// Loading is all or nothing: features are made as the file is read, but a bad file (not JSON, an
// unknown type, a value of the wrong type, a link to a feature that does not exist, an ownership
// cycle, a repeated alias, ...) gives back everything it made, defines no start-up and makes no
// document. The start-ups a file defines are held apart from the catalog until the whole file is
// good, so no other user of the catalog sees them before.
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

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "QOREmbeddedModel.h"

namespace qor::embedded {

// The error of a save or a load. what() reads "<file>: <location>: <reason>", where the location
// is a JSON pointer into the file ("/features/3/attributes/Length"), "line L, column C" for text
// that is not JSON, or empty when the file as a whole is at fault. Every failure of a load, for
// any input, is one of these.
class ModelFileError : public std::runtime_error {
 public:
  // The error of `file` at the JSON pointer `pointer` (may be empty), for `reason`.
  ModelFileError(std::string file, std::string pointer, std::string reason);
  // The error of `file` at a place in its text (line and column count from 1), for `reason`.
  ModelFileError(std::string file, int line, int column, std::string reason);
  // The same error, naming another file.
  ModelFileError InFile(std::string file) const;

  // The file's path, as the caller gave it ("" when no file was named).
  const std::string& File() const noexcept { return file_; }
  // The line of the place in the text, for text that is not JSON; 0 otherwise.
  int Line() const noexcept { return line_; }
  // The column of the place in the text, for text that is not JSON; 0 otherwise.
  int Column() const noexcept { return column_; }
  // The JSON pointer of the value at fault, or "" (text that is not JSON, the file as a whole).
  const std::string& Pointer() const noexcept { return pointer_; }
  // The place as what() gives it: the pointer, "line L, column C", or "".
  std::string Location() const;
  // What is wrong there, in words, without the place.
  const std::string& Reason() const noexcept { return reason_; }

 private:
  std::string file_;
  std::string pointer_;
  int line_ = 0;
  int column_ = 0;
  std::string reason_;
};

// The document as the text of a model file (what SaveDocument writes). Raises ModelFileError
// (file "") when the document cannot be written down (see above).
std::string WriteModelText(const Document& document);
// Writes the document to path with WriteOutputFile. Raises ModelFileError.
void SaveDocument(const Document& document, const std::string& path);

// Writes bytes to the output that path names, as SaveDocument does with a model file:
//   - a regular file, or a path where nothing is yet: the bytes go to a new file of a name of its
//     own in the same folder, which is synced to disk and renamed over the target; the folder is
//     then synced. The target is replaced whole or not at all: a reader sees the old bytes or the
//     new ones, never a part, whoever else saves to the same path at the same time.
//   - a symbolic link: followed (its target, in turn, is any of these kinds); the link stays a
//     link, and its final target is replaced whole as above.
//   - a FIFO or a device (/dev/stdout, /dev/null): written directly, in place.
//   - anything else (a folder, a socket): refused.
// Raises ModelFileError naming path and the reason; the target is then as it was, except for a
// FIFO or a device that took part of the bytes, and for a failure to sync the folder after the
// rename, which is reported with the new bytes in place.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// A new document made from the text of a model file; fileName only names the file in errors.
// Raises ModelFileError, after which nothing was defined or made.
Document ReadModelText(const std::string& text, const std::string& fileName = "<text>");
// A new document made from the file at path (a regular file, a FIFO or a device; not a folder).
// Raises ModelFileError.
Document LoadDocument(const std::string& path);

// One difference between two models, as CompareDocuments finds it. Features are matched by alias,
// then (those left) by UUID; a UUID is identity, never a difference by itself.
struct ModelDifference {
  // What differs.
  enum class Kind : std::uint8_t {
    kFeature,        // a feature only in one model; the side that has it holds its type
    kType,           // the feature's type (and catalog, as "catalog:type" when not the default)
    kName,           // its display name
    kAlias,          // its alias (a feature matched by UUID)
    kFather,         // the alias of its father, or null
    kUpToDate,       // its update state
    kPointedBy,      // the features whose pointing records name it
    kAttribute,      // an attribute only in one (added at run time, or another start-up); its type
    kAttributeType,  // an attribute of both, of another type
    kValue,          // a value changed, or assigned in one only
    kLink,           // the feature a link (or an attribute reference) designates
    kElement,        // an element of a list, by position (also one only in the longer list)
    kPart,           // the document's part
  };
  Kind kind = Kind::kValue;  // what differs
  std::string feature;       // the feature's alias: in the first model, or in the second when only there
  std::string attribute;     // the attribute's name; empty for the feature itself
  int element = -1;          // the 0-based position of a kElement, else -1
  std::string first;         // what the first model holds there, as JSON text; empty when nothing
  std::string second;        // the same for the second model

  // One line: "Pad.1/Length: value: 20 -> 30", "Pad.2: feature: \"Pad\" -> (none)",
  // "Pad.1/Inputs/2: element: \"Sketch.1\" -> (none)".
  std::string Text() const;
  // Equal in every member.
  friend bool operator==(const ModelDifference&, const ModelDifference&) = default;
};

// The name of a kind in Text() and in qor-model diff --json: "feature", "type", "value", ...
const char* DifferenceKindName(ModelDifference::Kind kind);

// Every difference between the two documents, as their model files hold them: the first's
// features in their order (each feature's own differences, then its attributes in schema order,
// then the attributes only the second has), then the features only in the second, in its order.
// Empty when the documents are the same model. Linear in the size of both. Raises ModelFileError
// when a document cannot be written as a model file (see WriteModelText).
std::vector<ModelDifference> CompareDocuments(const Document& first, const Document& second);

// The same for the texts of two model files, without loading them (two files may define one
// start-up differently). Members the format leaves out take their defaults (an alias is the name,
// a father follows from the component values). Raises ModelFileError, naming firstName or
// secondName, for text that is not JSON or not shaped as a model file.
std::vector<ModelDifference> CompareModelTexts(const std::string& first, const std::string& second,
                                               const std::string& firstName = "<first>",
                                               const std::string& secondName = "<second>");

// The document as a model file without UUIDs (the format makes fresh ones on load): what a golden
// file holds, the same in every run that builds the same model.
std::string WriteComparableModelText(const Document& document);

}  // namespace qor::embedded
