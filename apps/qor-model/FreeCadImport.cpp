// import: a FreeCAD document (.FCStd, a zip archive holding Document.xml) as a model file, and
// beside it an expectation list written from the XML alone, for `check --expect`.
//
// Objects become features (their FreeCAD type is the start-up type, in the catalog "FreeCAD";
// their Name is the feature's name, their Label its alias). Properties become attributes:
//   String, File, Uuid and Path values      string
//   Bool                                    boolean
//   Integer, Enumeration (its index), ...   long
//   Float and its unit kinds (Length, ...)  double
//   StringList, IntegerList, FloatList      lists of string, long, double (when in the XML)
//   Placement, Vector                       list of double, the XML's attributes in their order
//   Link, LinkList                          feature links (the list "Group" owns its elements)
//   LinkSub, LinkSubList                    feature links, and the sub-element names in the
//                                           string list "<name>.Sub", element for element
// Everything else (shapes, meshes, expressions, Python objects, values kept in files of their
// own in the archive) is skipped and counted. The part of the document is named after the
// document's Label; the imported objects are features of its document, owned only as FreeCAD
// owns them.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "ModelJson.h"
#include "QOREmbeddedModelFiles.h"

#if QOR_MODEL_FREECAD_IMPORT
#include <zip.h>

#include <pugixml.hpp>
#endif

namespace qor::model_tool {

const char* const kImportHelp = R"(usage: qor-model import IN.FCStd -o OUT.json [--expect EXPECTATIONS.json]

Reads Document.xml from the FreeCAD document IN.FCStd and writes it as a model file OUT.json:
objects as features (type, Name, Label as alias), properties as attributes (strings, booleans,
integers, enumerations, reals and their unit kinds, string/integer/real lists, placements and
vectors as real lists, links and link lists, sub-element links with their sub-element names in
"<name>.Sub", "Group" lists as owned components). Shapes, meshes, expressions, Python objects and
values kept outside Document.xml are skipped and counted.

--expect FILE  also writes the expectation list for `qor-model check OUT.json --expect FILE`: every
               imported value as Document.xml writes it, links by the Name of their object, and
               the number of features that nothing links to (the objects no imported link
               reaches, and the part).

Prints one summary line: objects, properties, attributes, links (those of the model file written,
counted as check counts them), skipped; to standard error when an output is "-".
IN may be "-" (standard input), OUT or EXPECTATIONS "-" (standard output).
)";

#if !QOR_MODEL_FREECAD_IMPORT

int Import(const Arguments&) {
  std::cerr << "qor-model import: this qor-model was built without the FreeCAD import; install Debian's "
               "libzip-dev and libpugixml-dev and build again\n";
  return 1;
}

#else

namespace {

using Json = nlohmann::ordered_json;

// Document.xml is text of a few megabytes at most; anything far larger is refused before it is
// read, so that a hostile archive cannot exhaust memory.
constexpr zip_uint64_t kLargestDocument = 256ull * 1024 * 1024;

std::string ReadDocumentXml(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) {
    zip_error_t details;
    zip_error_init_with_code(&details, error);
    const std::string reason = zip_error_strerror(&details);
    zip_error_fini(&details);
    throw std::runtime_error(path + ": not a readable zip archive (" + reason + ")");
  }
  struct Closer {
    zip_t* archive;
    ~Closer() { zip_discard(archive); }
  } closer{archive};
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive, "Document.xml", 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    throw std::runtime_error(path + ": the archive holds no Document.xml");
  }
  if (stat.size > kLargestDocument) throw std::runtime_error(path + ": Document.xml is too large");
  zip_file_t* entry = zip_fopen(archive, "Document.xml", 0);
  if (!entry) throw std::runtime_error(path + ": Document.xml cannot be opened (" + zip_strerror(archive) + ")");
  std::string text(static_cast<std::size_t>(stat.size), '\0');
  const zip_int64_t read = zip_fread(entry, text.data(), stat.size);
  zip_fclose(entry);
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
    throw std::runtime_error(path + ": Document.xml cannot be read whole");
  }
  return text;
}

// A real as the model file writes it: JSON numbers cannot hold NaN and the infinities.
Json RealJson(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

bool ParseReal(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

bool ParseInteger(const char* text, int& value) {
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

// One property as an attribute: its schema, its value in the model file, its expectation.
struct Converted {
  std::string type;                  // type code of the schema ("string", "list", ...)
  std::string elementType;           // for lists
  Json value;                        // null: no value assigned
  std::string kind;                  // expectation kind
  Json xml;                          // the XML's own text of the value
  std::vector<std::string> targets;  // objects linked (Names), for the link count
  bool owns = false;                 // a "Group" list: its elements become owned components
};

struct ObjectRecord {
  std::string type;
  std::string name;
  std::string label;
  std::vector<std::pair<std::string, Converted> > attributes;  // in the XML's order
};

class Importer {
 public:
  explicit Importer(const std::string& path) : path_(path) {}

  void Read() {
    const std::string text = ReadDocumentXml(path_);
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed = xml.load_buffer(text.data(), text.size());
    if (!parsed) {
      throw std::runtime_error(path_ + ": Document.xml, byte " + std::to_string(parsed.offset) + ": " +
                               parsed.description());
    }
    const pugi::xml_node document = xml.child("Document");
    if (!document) throw std::runtime_error(path_ + ": Document.xml has no Document element");
    documentLabel_ = "Document";
    for (pugi::xml_node property : document.child("Properties").children("Property")) {
      if (std::string(property.attribute("name").value()) == "Label") {
        documentLabel_ = property.child("String").attribute("value").value();
      }
    }
    for (pugi::xml_node object : document.child("Objects").children("Object")) {
      ObjectRecord record;
      record.type = object.attribute("type").value();
      record.name = object.attribute("name").value();
      if (record.name.empty() || record.type.empty() || index_.count(record.name)) {
        throw std::runtime_error(path_ + ": an object without a unique name and a type");
      }
      index_[record.name] = objects_.size();
      objects_.push_back(std::move(record));
    }
    for (pugi::xml_node data : document.child("ObjectData").children("Object")) {
      auto found = index_.find(data.attribute("name").value());
      if (found == index_.end()) continue;
      ObjectRecord& record = objects_[found->second];
      for (pugi::xml_node property : data.child("Properties").children("Property")) {
        ++properties_;
        const std::string name = property.attribute("name").value();
        const std::string type = property.attribute("type").value();
        if (name == "Label") record.label = property.child("String").attribute("value").value();
        Convert(record, name, type, property);
      }
    }
    DecideOwnership();
  }

  Json ModelJson() {
    Json model;
    model["format"] = "qor-model";
    model["version"] = 1;
    // Start-ups: one per FreeCAD type, its attributes those of its first object; an object's
    // further attributes are added to it alone.
    Json startups = Json::array();
    std::map<std::string, std::map<std::string, std::string> > schemas;  // type -> name -> kind
    std::vector<Json> features;
    std::set<std::string> aliases;
    const std::string partAlias = UniqueAlias(aliases, documentLabel_);
    const std::string setAlias = UniqueAlias(aliases, "FeatureSet.1");
    for (ObjectRecord& record : objects_)
      aliasOf_[record.name] = UniqueAlias(aliases, record.label.empty() ? record.name : record.label);
    features.push_back(Json{{"type", "Part"},
                            {"catalog", ""},
                            {"name", documentLabel_},
                            {"alias", partAlias},
                            {"uuid", UuidOf("part")},
                            {"attributes", {{"FeatureSets", Json::array({setAlias})}}}});
    features.push_back(Json{{"type", "FeatureSet"},
                            {"catalog", ""},
                            {"name", "FeatureSet.1"},
                            {"alias", setAlias},
                            {"uuid", UuidOf("feature set")}});
    for (const ObjectRecord& record : objects_) {
      auto [schema, fresh] = schemas.try_emplace(record.type);
      Json startupAttributes = Json::array();
      Json added = Json::array();
      Json values = Json::object();
      for (const auto& [name, converted] : record.attributes) {
        const std::string kind = converted.type + "/" + converted.elementType;
        Json attribute = {{"name", name}, {"type", converted.type}};
        if (!converted.elementType.empty()) attribute["elementType"] = converted.elementType;
        if (fresh) {
          schema->second[name] = kind;
          startupAttributes.push_back(attribute);
        } else if (auto known = schema->second.find(name); known == schema->second.end()) {
          added.push_back(attribute);
        } else if (known->second != kind) {
          ++skipped_;  // the type has this attribute with another kind
          ++skippedByKind_["property of another kind than in the type's first object"];
          continue;
        }
        ++attributes_;
        if (!converted.value.is_null()) values[name] = LinkedByAlias(converted);
        expectations_.push_back(
            Json{{"object", record.name}, {"attribute", name}, {"kind", converted.kind}, {"xml", converted.xml}});
        links_ += static_cast<long long>(converted.targets.size());
      }
      if (fresh) {
        startups.push_back(Json{{"type", record.type}, {"catalog", "FreeCAD"}, {"attributes", startupAttributes}});
      }
      Json feature = {{"type", record.type},
                      {"catalog", "FreeCAD"},
                      {"name", record.name},
                      {"alias", aliasOf_[record.name]},
                      {"uuid", UuidOf(record.name)}};
      if (!added.empty()) feature["added"] = added;
      feature["attributes"] = values;
      features.push_back(std::move(feature));
    }
    model["startups"] = startups;
    model["part"] = partAlias;
    model["features"] = features;
    return model;
  }

  Json ExpectationJson() const {
    // Nothing links to an object unless an imported link names it; the part is referred to by
    // nothing either, while the feature set is held by the part.
    std::set<std::string> linked;
    for (const ObjectRecord& record : objects_) {
      for (const auto& [name, converted] : record.attributes)
        linked.insert(converted.targets.begin(), converted.targets.end());
    }
    int fatherless = 1;
    for (const ObjectRecord& record : objects_) fatherless += linked.count(record.name) ? 0 : 1;
    Json skipped = Json::object();
    for (const auto& [kind, count] : skippedByKind_) skipped[kind] = count;
    return Json{{"file", path_},
                {"objects", objects_.size()},
                {"properties", properties_},
                {"attributes", attributes_},
                {"links", links_},
                {"skipped", skipped_},
                {"skippedByKind", skipped},
                {"fatherless", fatherless},
                {"values", expectations_}};
  }

  // The summary line; links are those of the model file written (CountLinks), as check counts them.
  std::string Summary(long long links) const {
    return "imported " + path_ + ": objects " + std::to_string(objects_.size()) + ", properties " +
           std::to_string(properties_) + ", attributes " + std::to_string(attributes_) + ", links " +
           std::to_string(links) + ", skipped " + std::to_string(skipped_);
  }

 private:
  static std::string UniqueAlias(std::set<std::string>& taken, const std::string& wanted) {
    std::string alias = wanted;
    for (int n = 2; !taken.insert(alias).second; ++n) alias = wanted + " (" + std::to_string(n) + ")";
    return alias;
  }

  // A UUID made from the document's label and the object's name, so an import is the same file
  // every time.
  std::string UuidOf(const std::string& name) const {
    auto hash = [](const std::string& text, std::uint64_t seed) {
      std::uint64_t value = seed;
      for (unsigned char c : text) value = (value ^ c) * 0x100000001b3ull;
      return value;
    };
    const std::string key = documentLabel_ + "/" + name;
    const std::uint64_t high = hash(key, 0xcbf29ce484222325ull), low = hash(key, 0x84222325cbf29ce4ull);
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-5%03x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0x0FFF),
                  static_cast<unsigned>(0x8000 | (low >> 48 & 0x3FFF)),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
  }

  // Links go into the model file by alias; the expectation keeps the XML's Names.
  Json LinkedByAlias(const Converted& converted) const {
    if (converted.type != "specobject" && converted.elementType != "specobject" &&
        converted.elementType != "component") {
      return converted.value;
    }
    auto alias = [this](const Json& name) {
      return name.is_null() ? Json() : Json(aliasOf_.at(name.get<std::string>()));
    };
    if (!converted.value.is_array()) return alias(converted.value);
    Json list = Json::array();
    for (const Json& name : converted.value) list.push_back(alias(name));
    return list;
  }

  void Skip(const std::string& why) {
    ++skipped_;
    ++skippedByKind_[why];
  }

  bool Known(const std::string& name) const { return index_.count(name) != 0; }

  void Convert(ObjectRecord& record, const std::string& name, const std::string& type, pugi::xml_node property) {
    const pugi::xml_node value = property.first_child();
    const std::string element = value.name();
    Converted out;
    auto scalar = [&](const char* schemaType, const char* kind) {
      out.type = schemaType;
      out.kind = kind;
      out.xml = value.attribute("value").value();
    };
    if ((element == "String" || element == "Uuid" || (element == "Path" && value.attribute("value"))) &&
        value.attribute("value")) {
      scalar("string", "string");
      out.value = value.attribute("value").value();
    } else if (element == "Bool") {
      const std::string text = value.attribute("value").value();
      if (text != "true" && text != "false") return Skip("Bool of another spelling");
      scalar("boolean", "boolean");
      out.value = text == "true";
    } else if (element == "Integer") {
      int parsed = 0;
      if (!ParseInteger(value.attribute("value").value(), parsed)) return Skip("Integer beyond 32 bits");
      scalar("long", "long");
      out.value = parsed;
    } else if (element == "Float") {
      double parsed = 0;
      if (!ParseReal(value.attribute("value").value(), parsed)) return Skip("Float that is not a number");
      scalar("double", "double");
      out.value = RealJson(parsed);
    } else if (element == "StringList" || element == "IntegerList" || element == "FloatList") {
      if (value.attribute("file")) return Skip(element + " kept in a file of the archive");
      if (!ConvertList(element, value, out)) return Skip(element + " with a value that does not parse");
    } else if (element == "PropertyPlacement" || element == "PropertyVector") {
      out.type = "list";
      out.elementType = "double";
      out.kind = "doubles";
      out.value = Json::array();
      out.xml = Json::array();
      for (pugi::xml_attribute attribute : value.attributes()) {
        double parsed = 0;
        if (!ParseReal(attribute.value(), parsed)) return Skip(element + " with a value that does not parse");
        out.value.push_back(RealJson(parsed));
        out.xml.push_back(attribute.value());
      }
    } else if (element == "Link" && type.find("Link") != std::string::npos) {
      const std::string target = value.attribute("value").value();
      if (!target.empty() && !Known(target)) return Skip("link to an object outside the document");
      out.type = "specobject";
      out.kind = "link";
      out.xml = target;
      if (!target.empty()) {
        out.value = target;
        out.targets.push_back(target);
      }
    } else if (element == "LinkList") {
      out.type = "list";
      out.elementType = "specobject";
      out.kind = "links";
      out.value = Json::array();
      out.xml = Json::array();
      for (pugi::xml_node link : value.children("Link")) {
        const std::string target = link.attribute("value").value();
        if (!Known(target)) return Skip("link list reaching outside the document");
        out.value.push_back(target);
        out.xml.push_back(target);
        out.targets.push_back(target);
      }
      out.owns = name == "Group";
    } else if (element == "LinkSub" || element == "LinkSubList") {
      return ConvertSubLinks(record, name, element, value);
    } else {
      return Skip(type.empty() ? element : type);
    }
    record.attributes.emplace_back(name, std::move(out));
  }

  bool ConvertList(const std::string& element, pugi::xml_node value, Converted& out) {
    out.type = "list";
    out.value = Json::array();
    out.xml = Json::array();
    const char* child = element == "StringList" ? "String" : element == "IntegerList" ? "I" : "F";
    const char* attribute = element == "StringList" ? "value" : "v";
    out.elementType = element == "StringList" ? "string" : element == "IntegerList" ? "long" : "double";
    out.kind = element == "StringList" ? "strings" : element == "IntegerList" ? "longs" : "doubles";
    for (pugi::xml_node item : value.children(child)) {
      const char* text = item.attribute(attribute).value();
      out.xml.push_back(text);
      if (out.elementType == "string") {
        out.value.push_back(text);
      } else if (out.elementType == "long") {
        int parsed = 0;
        if (!ParseInteger(text, parsed)) return false;
        out.value.push_back(parsed);
      } else {
        double parsed = 0;
        if (!ParseReal(text, parsed)) return false;
        out.value.push_back(RealJson(parsed));
      }
    }
    return true;
  }

  // A link with sub-element names: the links in the attribute, the names in "<name>.Sub".
  void ConvertSubLinks(ObjectRecord& record, const std::string& name, const std::string& element,
                       pugi::xml_node value) {
    Converted links, subs;
    subs.type = "list";
    subs.elementType = "string";
    subs.kind = "strings";
    subs.value = Json::array();
    subs.xml = Json::array();
    if (element == "LinkSub") {
      const std::string target = value.attribute("value").value();
      if (!target.empty() && !Known(target)) return Skip("link to an object outside the document");
      links.type = "specobject";
      links.kind = "link";
      links.xml = target;
      if (!target.empty()) {
        links.value = target;
        links.targets.push_back(target);
      }
      for (pugi::xml_node sub : value.children("Sub")) {
        subs.value.push_back(sub.attribute("value").value());
        subs.xml.push_back(sub.attribute("value").value());
      }
    } else {
      links.type = "list";
      links.elementType = "specobject";
      links.kind = "links";
      links.value = Json::array();
      links.xml = Json::array();
      for (pugi::xml_node link : value.children("Link")) {
        const std::string target = link.attribute("obj").value();
        if (!Known(target)) return Skip("link list reaching outside the document");
        links.value.push_back(target);
        links.xml.push_back(target);
        links.targets.push_back(target);
        subs.value.push_back(link.attribute("sub").value());
        subs.xml.push_back(link.attribute("sub").value());
      }
    }
    record.attributes.emplace_back(name, std::move(links));
    record.attributes.emplace_back(name + ".Sub", std::move(subs));
  }

  // "Group" lists own their elements, as FreeCAD's groups do, unless that would give an object
  // two owners or make one its own ancestor; then every "Group" stays a plain link list.
  void DecideOwnership() {
    std::map<std::string, std::string> father;
    bool sound = true;
    for (const ObjectRecord& record : objects_) {
      for (const auto& [name, converted] : record.attributes) {
        if (!converted.owns) continue;
        std::set<std::string> distinct(converted.targets.begin(), converted.targets.end());
        for (const std::string& target : distinct) {
          if (target == record.name || !father.emplace(target, record.name).second) sound = false;
        }
      }
    }
    for (const auto& [child, parent] : father) {  // a walk up from each element, bounded by the count
      std::string at = parent;
      for (std::size_t steps = 0; sound && !at.empty(); ++steps) {
        if (at == child || steps > father.size()) sound = false;
        auto up = father.find(at);
        at = up == father.end() ? "" : up->second;
      }
    }
    for (ObjectRecord& record : objects_) {
      for (auto& [name, converted] : record.attributes) {
        if (converted.owns && sound) converted.elementType = "component";
        converted.owns = converted.owns && sound;
      }
    }
  }

  std::string path_;
  std::string documentLabel_;
  std::vector<ObjectRecord> objects_;
  std::map<std::string, std::size_t> index_;
  std::map<std::string, std::string> aliasOf_;
  Json expectations_ = Json::array();
  long long properties_ = 0, attributes_ = 0, links_ = 0, skipped_ = 0;
  std::map<std::string, long long> skippedByKind_;
};

// Standard input as a file the archive reader can open, removed when this goes.
class StandardInputCopy {
 public:
  StandardInputCopy() {
    std::string folder = std::filesystem::temp_directory_path().string();
    path_ = folder + "/qor-model-import.XXXXXX";
    const int descriptor = ::mkstemp(path_.data());
    if (descriptor < 0) throw std::runtime_error("<stdin>: cannot be copied to a temporary file");
    ::close(descriptor);
    WriteOutput(path_, ReadInput("-"));
  }
  ~StandardInputCopy() { std::remove(path_.c_str()); }
  StandardInputCopy(const StandardInputCopy&) = delete;
  StandardInputCopy& operator=(const StandardInputCopy&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int Import(const Arguments& arguments) {
  const CommandLine line = ParseCommandLine(arguments, "import", {}, {"-o", "--expect"}, 1, 1);
  if (!line.ok) return kUsageStatus;
  const std::string& input = line.operands[0];
  const std::string output = line.Value("-o");
  const std::string expectations = line.Value("--expect");
  if (output.empty() || (output == "-" && expectations == "-")) {
    std::cerr << "qor-model import: expected IN.FCStd -o OUT.json, at most one of them \"-\" (qor-model import "
                 "--help)\n";
    return kUsageStatus;
  }
  // Every output is checked before any is written, so a bad one leaves nothing half made.
  CheckOutput(output);
  if (!expectations.empty()) CheckOutput(expectations);
  std::unique_ptr<StandardInputCopy> copy;
  if (input == "-") copy = std::make_unique<StandardInputCopy>();
  Importer importer(copy ? copy->Path() : input);
  importer.Read();
  const auto model = importer.ModelJson();
  // Through the platform and back: the output is a model file that loads, in its canonical form.
  qor::embedded::Document document = qor::embedded::ReadModelText(model.dump(), InputName(input) + " (imported)");
  const std::string text = qor::embedded::WriteModelText(document);
  WriteOutput(output, text);
  if (!expectations.empty()) WriteOutput(expectations, importer.ExpectationJson().dump(1) + "\n");
  // The summary goes to standard error when the model file goes to standard output.
  (output == "-" || expectations == "-" ? std::cerr : std::cout)
      << importer.Summary(CountLinks(ParseModelJson(text))) << "\n";
  return 0;
}

#endif

}  // namespace qor::model_tool
