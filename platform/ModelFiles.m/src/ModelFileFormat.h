// What the model file's reader, writer and builder share: the names of the type codes, the text
// form of UUIDs, and the plan of a document that the reader checks and the builder makes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FeatureModeler.m/src/ValueKinds.h"
#include "QOREmbeddedModel.h"
#include "ZYMModelInterfaces.h"

namespace qor::embedded::detail {

// The document of the model-building header (detail::Document is the modeler's container).
using PublicDocument = qor::embedded::Document;

inline constexpr const char* kModelFormatName = "qor-model";
inline constexpr int kModelFormatVersion = 1;

// The file's name of a type code ("long", "list", ...: kValueKinds), or null for a code a schema
// cannot hold.
const char* TypeCodeName(TCKind type);
// The type code of a file's name; false for a name the format does not know.
bool TypeCodeOfName(const std::string& name, TCKind& type);

// 8-4-4-4-12 lower-case hexadecimal, as ZYMUuid::UUID_to_chaine writes it.
std::string UuidText(const ZYMUuid& uuid);
// Reads that form (either case); false for any other text.
bool ParseUuid(const std::string& text, ZYMUuid& uuid);

// The value kinds of the file are the modeler's (kValueKinds).
using PlannedKind = ValueKind;
inline PlannedKind PlannedKindOf(const AttributeSchema& schema) { return KindOf(schema); }

// One attribute's value as the file gives it, checked.
struct PlannedValue {
  std::string attribute;
  PlannedKind kind = PlannedKind::kInteger;
  std::vector<int> integers;  // booleans (0 or 1) and integers
  std::vector<double> reals;
  std::vector<std::string> strings;  // strings, external identifiers, attribute-reference names
  std::vector<std::uint8_t> octets;
  std::vector<int> targets;  // links and attribute references: feature indices, -1 for none
};

struct PlannedFeature {
  std::string type;
  std::string catalog;
  std::string name;
  std::string alias;
  ZYMUuid uuid{};
  bool hasUuid = false;  // else the feature keeps the fresh UUID it is made with
  bool upToDate = false;
  std::vector<AttributeSchema> added;  // attributes added at run time
  std::vector<PlannedValue> values;    // in the file's order
  std::vector<int> pointedBy;          // feature indices of pointing records
};

struct PlannedStartup {
  StartupSchema schema;
  bool define = false;  // the catalog does not hold it yet
};

// A whole document, checked: the builder makes it without a refusal.
struct DocumentPlan {
  std::vector<PlannedStartup> startups;  // supertypes before their subtypes
  std::vector<PlannedFeature> features;  // in the order they join the document
  int part = -1;                         // index of the part, or -1
  std::map<std::string, int> nextNames;  // the document's automatic-name counters by type
};

// Takes the text of a model file piece by piece.
using TextSink = std::function<void(std::string_view)>;

// The modeler's side of the model files: reads a document's state and makes a document from a
// plan, around the interfaces (no operation is counted, none can be made to fail).
class ModelFileAccess {
 public:
  // The document as the JSON text of a model file. Raises ModelFileError (file "").
  static std::string Write(const PublicDocument& document);
  // The same text, handed to sink in pieces as it is made (a refusal may come after some).
  static void Write(const PublicDocument& document, const TextSink& sink);
  // A new document made from a checked plan, its start-ups defined first.
  static PublicDocument Build(const DocumentPlan& plan);
  // Makes a document feature by feature (ModelFileBuild.h).
  class FeatureBuilder;

 private:
  class Writer;
};

// Writes the pieces that produce hands its sink to the output that path names, as
// WriteOutputFile writes bytes: a regular file's new file takes them as they come, so the text is
// never held whole; a FIFO or a device takes them once produce has finished, so that a refusal
// writes nothing there. When produce raises, the target is as it was and the error goes on; a
// fault of the output found before any byte is written is told after produce has run, as if the
// text had been made first.
void WriteOutputPieces(const std::string& path, const std::function<void(const TextSink&)>& produce);

class JsonCursor;
// Reads the text of a model file from cursor, checks it and makes its document. Raises
// ModelFileError naming fileName; a refused file leaves nothing made.
PublicDocument ReadModel(JsonCursor& cursor, const std::string& fileName);

}  // namespace qor::embedded::detail
