// Reads the text of a model file into a document plan and checks all of it before anything is
// made: every member's type, every type and attribute named, every link, the ownership it gives
// (one father per feature, no cycle), unique aliases and UUIDs, the start-ups against the catalog.
// The first fault raises ModelFileError with the JSON pointer of the value at fault.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "FeatureModeler.m/src/StartupCatalog.h"
#include "ModelFileFormat.h"
#include "QOREmbeddedModelFiles.h"

namespace qor::embedded::detail {
namespace {

using Json = nlohmann::ordered_json;

// Escapes a member name for a JSON pointer ("~" and "/").
std::string PointerToken(const std::string& name) {
  std::string token;
  for (char c : name) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

const char* JsonTypeName(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "a value of another kind";
  }
}

// A value of the file with the JSON pointer that names it.
struct Node {
  const Json& json;
  std::string location;

  [[noreturn]] void Fail(const std::string& reason) const { throw ModelFileError("", location, reason); }
  [[noreturn]] void Expected(const char* what) const {
    Fail(std::string("expected ") + what + ", found " + JsonTypeName(json));
  }

  Node At(const std::string& name) const { return {json.at(name), location + "/" + PointerToken(name)}; }
  Node At(std::size_t index) const { return {json.at(index), location + "/" + std::to_string(index)}; }
  bool Has(const std::string& name) const { return json.contains(name); }

  const Json::object_t& Object() const {
    if (!json.is_object()) Expected("an object");
    return json.get_ref<const Json::object_t&>();
  }
  const Json::array_t& Array() const {
    if (!json.is_array()) Expected("an array");
    return json.get_ref<const Json::array_t&>();
  }
  const std::string& String() const {
    if (!json.is_string()) Expected("a string");
    return json.get_ref<const std::string&>();
  }
  // A name the catalog or the modeler looks things up by (a type, a catalog, an attribute): the
  // platform reads such names up to a NUL, so one holding a NUL would name something else.
  const std::string& Name() const {
    const std::string& text = String();
    if (text.find('\0') != std::string::npos) Fail("a name cannot hold a NUL character");
    return text;
  }
  bool Boolean() const {
    if (!json.is_boolean()) Expected("a boolean");
    return json.get<bool>();
  }
  int Integer() const {
    if (!json.is_number_integer()) Expected("an integer");
    if (json.is_number_unsigned() ? json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)
                                  : (json.get<std::int64_t>() < INT32_MIN || json.get<std::int64_t>() > INT32_MAX)) {
      Fail("the integer does not fit in 32 bits");
    }
    return static_cast<int>(json.get<std::int64_t>());
  }
  double Real() const {
    if (json.is_number()) return json.get<double>();
    if (json.is_string()) {
      const std::string& text = json.get_ref<const std::string&>();
      if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
      if (text == "Infinity") return std::numeric_limits<double>::infinity();
      if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    Expected("a number (or \"NaN\", \"Infinity\", \"-Infinity\")");
  }

  // Refuses members other than those listed: a misspelt member would otherwise be ignored.
  void OnlyMembers(std::initializer_list<const char*> names) const {
    for (const auto& [name, value] : Object()) {
      bool known = false;
      for (const char* allowed : names) known = known || name == allowed;
      if (!known) At(name).Fail("unknown member \"" + name + "\"");
    }
  }
  Node Required(const std::string& name) const {
    Object();
    if (!Has(name)) Fail("the member \"" + name + "\" is missing");
    return At(name);
  }
};

AttributeSchema ReadAttributeSchema(const Node& node) {
  node.OnlyMembers({"name", "type", "elementType", "kind"});
  AttributeSchema schema;
  schema.name = node.Required("name").Name();
  if (schema.name.empty()) node.At("name").Fail("an attribute needs a name");
  const Node type = node.Required("type");
  if (!TypeCodeOfName(type.String(), schema.type)) type.Fail("unknown type \"" + type.String() + "\"");
  if (schema.type == tk_list) {
    const Node element = node.Required("elementType");
    if (!TypeCodeOfName(element.String(), schema.elementType) || schema.elementType == tk_list) {
      element.Fail("unknown element type \"" + element.String() + "\"");
    }
  } else if (node.Has("elementType")) {
    node.At("elementType").Fail("only a list has an element type");
  }
  if (node.Has("kind")) schema.kind = node.At("kind").Integer();
  return schema;
}

bool SameAttributes(const std::vector<AttributeSchema>& a, const std::vector<AttributeSchema>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].kind != b[i].kind) return false;
    if (a[i].type == tk_list && a[i].elementType != b[i].elementType) return false;
  }
  return true;
}

std::vector<std::uint8_t> ReadOctets(const Node& node) {
  const std::string& text = node.String();
  if (text.size() % 2 != 0) node.Fail("an octet list is an even number of hexadecimal digits");
  std::vector<std::uint8_t> octets;
  octets.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const char c = text[i + k];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) node.Fail("an octet list is written in hexadecimal digits");
      value = value * 16 + digit;
    }
    octets.push_back(static_cast<std::uint8_t>(value));
  }
  return octets;
}

class PlanReader {
 public:
  explicit PlanReader(const Json& root) : root_{root, ""} {}

  DocumentPlan Read() {
    root_.OnlyMembers({"format", "version", "startups", "part", "nextNames", "features"});
    const Node format = root_.Required("format");
    if (format.String() != kModelFormatName)
      format.Fail("this is not a model file (format \"" + format.String() + "\")");
    const Node version = root_.Required("version");
    if (version.Integer() != kModelFormatVersion) {
      version.Fail("version " + std::to_string(version.Integer()) + " is not known (this reader knows version " +
                   std::to_string(kModelFormatVersion) + ")");
    }
    if (root_.Has("startups")) ReadStartups(root_.At("startups"));
    const Node features = root_.Required("features");
    const auto& list = features.Array();
    for (std::size_t i = 0; i < list.size(); ++i) ReadIdentity(features.At(i));
    for (std::size_t i = 0; i < list.size(); ++i) ReadFeatureBody(features.At(i), static_cast<int>(i));
    const Node part = root_.Required("part");
    if (!part.json.is_null()) {
      plan_.part = Resolve(part);
      const PlannedFeature& planned = plan_.features[static_cast<std::size_t>(plan_.part)];
      if (!IsPartType(planned.type)) {
        part.Fail("the part \"" + planned.alias + "\" is of type \"" + planned.type + "\", not a Part");
      }
    }
    CheckOwnership(features);
    if (root_.Has("nextNames")) {
      const Node names = root_.At("nextNames");
      for (const auto& [type, counter] : names.Object()) {
        // The pointer would hold the NUL too, so the place is the counters as a whole.
        if (type.find('\0') != std::string::npos) names.Fail("a type name of the counters holds a NUL character");
        const int value = names.At(type).Integer();
        if (value < 0) names.At(type).Fail("a name counter is not negative");
        plan_.nextNames[type] = value;
      }
    }
    return std::move(plan_);
  }

 private:
  struct KnownStartup {
    const StartupSchema* schema;
  };

  void ReadStartups(const Node& node) {
    const auto& list = node.Array();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Node entry = node.At(i);
      entry.OnlyMembers({"type", "catalog", "supertype", "shapeModeler", "attributes"});
      PlannedStartup startup;
      StartupSchema& schema = startup.schema;
      schema.type = entry.Required("type").Name();
      if (schema.type.empty()) entry.At("type").Fail("a start-up needs a type name");
      if (entry.Has("catalog")) schema.catalog = entry.At("catalog").Name();
      if (entry.Has("supertype")) schema.supertype = entry.At("supertype").Name();
      if (entry.Has("shapeModeler")) schema.shapeModeler = entry.At("shapeModeler").Boolean();
      if (entry.Has("attributes")) {
        const Node attributes = entry.At("attributes");
        std::set<std::string> names;
        for (std::size_t k = 0; k < attributes.Array().size(); ++k) {
          schema.attributes.push_back(ReadAttributeSchema(attributes.At(k)));
          if (!names.insert(schema.attributes.back().name).second) {
            attributes.At(k).Fail("the attribute \"" + schema.attributes.back().name + "\" appears twice");
          }
        }
      }
      const auto key = std::make_pair(schema.type, schema.catalog);
      if (fileStartups_.count(key)) entry.Fail("the start-up \"" + schema.type + "\" appears twice in its catalog");
      // A supertype is defined before its subtypes: in the catalog already, or earlier in the file.
      if (!schema.supertype.empty() && !fileTypes_.count(schema.supertype) && !FindStartupOfType(schema.supertype)) {
        entry.At("supertype").Fail("the supertype \"" + schema.supertype + "\" is not defined before this start-up");
      }
      std::shared_ptr<const Startup> existing = FindStartup(schema.type, schema.catalog);
      std::shared_ptr<const Startup> sameType = existing ? existing : FindStartupOfType(schema.type);
      if (sameType && sameType->spec.supertype != schema.supertype) {
        entry.Fail("the catalog holds the type \"" + schema.type + "\" with the supertype \"" +
                   sameType->spec.supertype + "\", which a type keeps");
      }
      if (const auto other = fileSupertypes_.find(schema.type);
          other != fileSupertypes_.end() && other->second != schema.supertype) {
        entry.Fail("the type \"" + schema.type + "\" is given two supertypes");
      }
      if (existing) {
        if (existing->spec.shapeModeler != schema.shapeModeler ||
            !SameAttributes(existing->spec.attributes, schema.attributes)) {
          entry.Fail("the catalog holds the start-up \"" + schema.type + "\" with another schema; it is not redefined");
        }
        startup.define = false;
      } else {
        startup.define = true;
      }
      fileTypes_.insert(schema.type);
      fileSupertypes_[schema.type] = schema.supertype;
      plan_.startups.push_back(std::move(startup));
      fileStartups_[key] = plan_.startups.size() - 1;
    }
  }

  // Pass one: what names a feature, so that links may point forwards.
  void ReadIdentity(const Node& node) {
    node.OnlyMembers(
        {"type", "catalog", "name", "alias", "uuid", "father", "upToDate", "added", "pointedBy", "attributes"});
    PlannedFeature feature;
    feature.type = node.Required("type").Name();
    if (node.Has("catalog")) feature.catalog = node.At("catalog").Name();
    feature.name = node.Required("name").String();
    feature.alias = node.Has("alias") ? node.At("alias").String() : feature.name;
    const int index = static_cast<int>(plan_.features.size());
    if (!aliases_.emplace(feature.alias, index).second) {
      (node.Has("alias") ? node.At("alias") : node.At("name"))
          .Fail("the alias \"" + feature.alias + "\" is given to two features");
    }
    if (node.Has("uuid")) {
      const Node uuid = node.At("uuid");
      if (!ParseUuid(uuid.String(), feature.uuid)) uuid.Fail("\"" + uuid.String() + "\" is not a UUID");
      if (!uuids_.emplace(UuidText(feature.uuid), index).second) uuid.Fail("the UUID is given to two features");
      feature.hasUuid = true;
    }
    if (node.Has("upToDate")) feature.upToDate = node.At("upToDate").Boolean();
    plan_.features.push_back(std::move(feature));
  }

  // Pass two: schemas, values, links.
  void ReadFeatureBody(const Node& node, int index) {
    PlannedFeature& feature = plan_.features[static_cast<std::size_t>(index)];
    const StartupSchema* startup = StartupOf(feature.type, feature.catalog);
    if (!startup) {
      node.At("type").Fail("unknown type \"" + feature.type + "\" in catalog \"" + feature.catalog + "\"");
    }
    std::unordered_map<std::string, AttributeSchema> schemas;
    for (const AttributeSchema& attribute : startup->attributes) schemas.emplace(attribute.name, attribute);
    if (node.Has("added")) {
      const Node added = node.At("added");
      for (std::size_t k = 0; k < added.Array().size(); ++k) {
        AttributeSchema attribute = ReadAttributeSchema(added.At(k));
        if (!schemas.emplace(attribute.name, attribute).second) {
          added.At(k).Fail("the feature already has an attribute \"" + attribute.name + "\"");
        }
        feature.added.push_back(std::move(attribute));
      }
    }
    if (node.Has("attributes")) {
      const Node attributes = node.At("attributes");
      for (const auto& [name, value] : attributes.Object()) {
        const Node entry = attributes.At(name);
        const auto schema = schemas.find(name);
        if (schema == schemas.end()) {
          entry.Fail("the type \"" + feature.type + "\" has no attribute \"" + name + "\"");
        }
        feature.values.push_back(ReadValue(entry, schema->second, index));
      }
    }
    if (node.Has("pointedBy")) {
      const Node pointing = node.At("pointedBy");
      for (std::size_t k = 0; k < pointing.Array().size(); ++k) feature.pointedBy.push_back(Resolve(pointing.At(k)));
    }
    if (node.Has("father")) fathersGiven_.emplace_back(index, node.At("father"));
  }

  const StartupSchema* StartupOf(const std::string& type, const std::string& catalog) {
    if (auto found = fileStartups_.find({type, catalog}); found != fileStartups_.end()) {
      return &plan_.startups[found->second].schema;
    }
    std::shared_ptr<const Startup> startup = FindStartup(type, catalog);
    if (!startup) return nullptr;
    catalogStartups_.push_back(startup);
    return &startup->spec;
  }

  // A feature named by alias, or else by UUID.
  int Resolve(const Node& node) {
    const std::string& text = node.String();
    if (auto found = aliases_.find(text); found != aliases_.end()) return found->second;
    ZYMUuid uuid{};
    if (ParseUuid(text, uuid)) {
      if (auto found = uuids_.find(UuidText(uuid)); found != uuids_.end()) return found->second;
    }
    node.Fail("no feature has the alias or UUID \"" + text + "\"");
  }

  PlannedValue ReadValue(const Node& node, const AttributeSchema& schema, int owner) {
    PlannedValue value;
    value.attribute = schema.name;
    value.kind = PlannedKindOf(schema);
    if (value.kind == PlannedKind::kOctets) {
      value.octets = ReadOctets(node);
      return value;
    }
    const bool component = (schema.type == tk_list ? schema.elementType : schema.type) == tk_component;
    if (schema.type != tk_list) {
      ReadElement(node, value, owner, component, false);
      return value;
    }
    for (std::size_t i = 0; i < node.Array().size(); ++i) ReadElement(node.At(i), value, owner, component, true);
    return value;
  }

  void ReadElement(const Node& node, PlannedValue& value, int owner, bool component, bool inList) {
    switch (value.kind) {
      case PlannedKind::kBoolean:
        value.integers.push_back(node.Boolean() ? 1 : 0);
        break;
      case PlannedKind::kInteger:
        value.integers.push_back(node.Integer());
        break;
      case PlannedKind::kReal:
        value.reals.push_back(node.Real());
        break;
      case PlannedKind::kString:
      case PlannedKind::kExternal:
        value.strings.push_back(node.String());
        break;
      case PlannedKind::kLink:
        if (node.json.is_null()) {
          if (!inList) node.Fail("a single link holds a feature; leave the attribute out for none");
          value.targets.push_back(-1);
        } else {
          value.targets.push_back(Resolve(node));
          if (component) owned_.push_back({owner, value.targets.back(), node.location});
        }
        break;
      case PlannedKind::kAttrRef: {
        node.OnlyMembers({"feature", "attribute"});
        value.targets.push_back(Resolve(node.Required("feature")));
        value.strings.push_back(node.Required("attribute").Name());
        references_.push_back({value.targets.back(), value.strings.back(), node.location});
        break;
      }
      case PlannedKind::kOctets:
        break;
    }
  }

  struct Owned {
    int owner;
    int element;
    std::string location;
  };
  struct ReferenceUse {
    int target;
    std::string attribute;
    std::string location;
  };

  // One father per feature and no cycle, in one pass over the fathers (no recursion).
  void CheckOwnership(const Node& features) {
    std::vector<int> father(plan_.features.size(), -1);
    for (const Owned& owned : owned_) {
      int& slot = father[static_cast<std::size_t>(owned.element)];
      if (owned.element == owned.owner) {
        throw ModelFileError("", owned.location, "a feature cannot own itself (an ownership cycle)");
      }
      if (owned.element == plan_.part) {
        throw ModelFileError("", owned.location,
                             "the part \"" + plan_.features[static_cast<std::size_t>(owned.element)].alias +
                                 "\" cannot be owned (a part has no father)");
      }
      if (slot >= 0 && slot != owned.owner) {
        throw ModelFileError(
            "", owned.location,
            "\"" + plan_.features[static_cast<std::size_t>(owned.element)].alias + "\" is owned by two features");
      }
      slot = owned.owner;
    }
    // 0: not seen, 1: on the walk now, 2: known to end at a root.
    std::vector<std::uint8_t> state(father.size(), 0);
    for (std::size_t start = 0; start < father.size(); ++start) {
      std::vector<int> walk;
      for (int at = static_cast<int>(start); at >= 0 && state[static_cast<std::size_t>(at)] != 2;
           at = father[static_cast<std::size_t>(at)]) {
        if (state[static_cast<std::size_t>(at)] == 1) {
          features.At(static_cast<std::size_t>(at))
              .Fail("\"" + plan_.features[static_cast<std::size_t>(at)].alias +
                    "\" is its own ancestor (an ownership cycle)");
        }
        state[static_cast<std::size_t>(at)] = 1;
        walk.push_back(at);
      }
      for (int at : walk) state[static_cast<std::size_t>(at)] = 2;
    }
    for (auto& [index, node] : fathersGiven_) {
      const int given = node.json.is_null() ? -1 : Resolve(node);
      if (given != father[static_cast<std::size_t>(index)]) {
        node.Fail("the father does not match the component attributes that own this feature");
      }
    }
    for (const ReferenceUse& use : references_) {
      const PlannedFeature& target = plan_.features[static_cast<std::size_t>(use.target)];
      if (!HasAttribute(target, use.attribute)) {
        throw ModelFileError("", use.location,
                             "\"" + target.alias + "\" has no attribute \"" + use.attribute + "\" to refer to");
      }
    }
  }

  // The type is the built-in Part, or derives from it: the chain of supertypes is walked upwards
  // through the file's start-ups and the catalog's, each type once.
  bool IsPartType(std::string type) const {
    std::set<std::string> seen;
    while (!type.empty() && seen.insert(type).second) {
      if (type == kPartType) return true;
      if (const auto found = fileSupertypes_.find(type); found != fileSupertypes_.end()) {
        type = found->second;
      } else if (const std::shared_ptr<const Startup> startup = FindStartupOfType(type)) {
        type = startup->spec.supertype;
      } else {
        return false;
      }
    }
    return false;
  }

  bool HasAttribute(const PlannedFeature& feature, const std::string& name) {
    for (const AttributeSchema& attribute : feature.added) {
      if (attribute.name == name) return true;
    }
    const StartupSchema* startup = StartupOf(feature.type, feature.catalog);
    for (const AttributeSchema& attribute : startup->attributes) {
      if (attribute.name == name) return true;
    }
    return false;
  }

  Node root_;
  DocumentPlan plan_;
  std::map<std::pair<std::string, std::string>, std::size_t> fileStartups_;
  std::set<std::string> fileTypes_;
  std::map<std::string, std::string> fileSupertypes_;
  std::vector<std::shared_ptr<const Startup>> catalogStartups_;  // kept alive while read
  std::unordered_map<std::string, int> aliases_;
  std::unordered_map<std::string, int> uuids_;
  std::vector<Owned> owned_;
  std::vector<ReferenceUse> references_;
  std::vector<std::pair<int, Node>> fathersGiven_;
};

}  // namespace

// The parser's own tree builder, which refuses a member given twice in one object: it would keep
// one of the two values and drop the other without a word. (The parser's callback form could see
// the members too, but it scans a whole list again at the end of each of its elements.)
class RepeatedMemberGuard : public nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;

 public:
  RepeatedMemberGuard(Json& root, const std::string& text) : Base(root, true), text_(text) {}

  // Every refusal of the parser, whatever its kind (a syntax error, bad UTF-8, a number beyond a
  // double), comes here with the count of bytes read: it leaves as a ModelFileError at its line
  // and column, with the parser's reason in words and the place given once.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& lastToken, const Exception& error) {
    std::string reason = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    if (const std::size_t tag = reason.find("] ");
        reason.rfind("[json.exception.", 0) == 0 && tag != std::string::npos) {
      reason.erase(0, tag + 2);
    }
    if (reason.rfind("parse error", 0) == 0) {
      const std::size_t colon = reason.find(": ");
      reason.erase(0, colon == std::string::npos ? reason.size() : colon + 2);
    }
    reason = error.id == 406 ? "the number " + lastToken + " is beyond the range of a double" : "not JSON: " + reason;
    // The place is the last byte read; a number out of range is placed at its first digit.
    const std::size_t read =
        error.id == 406 && position >= lastToken.size() ? position - lastToken.size() + 1 : position;
    int line = 1, column = 1;
    const std::size_t end = std::min<std::size_t>(read > 0 ? read - 1 : 0, text_.size());
    for (std::size_t i = 0; i < end; ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw ModelFileError("", line, column, reason);
  }

  bool start_object(std::size_t count) {
    frames_.push_back({false, {}, {}, 0});
    return Base::start_object(count);
  }
  bool start_array(std::size_t count) {
    frames_.push_back({true, {}, {}, 0});
    return Base::start_array(count);
  }
  bool key(std::string& name) {
    Frame& frame = frames_.back();
    frame.key = name;
    if (!frame.keys.insert(name).second) {
      throw ModelFileError("", Location(), "the member \"" + name + "\" appears twice");
    }
    return Base::key(name);
  }
  bool end_object() {
    frames_.pop_back();
    Advance();
    return Base::end_object();
  }
  bool end_array() {
    frames_.pop_back();
    Advance();
    return Base::end_array();
  }
  bool null() { return Advance(), Base::null(); }
  bool boolean(bool value) { return Advance(), Base::boolean(value); }
  bool number_integer(Json::number_integer_t value) { return Advance(), Base::number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Advance(), Base::number_unsigned(value); }
  bool number_float(Json::number_float_t value, const std::string& text) {
    return Advance(), Base::number_float(value, text);
  }
  bool string(std::string& value) { return Advance(), Base::string(value); }
  bool binary(Json::binary_t& value) { return Advance(), Base::binary(value); }

 private:
  struct Frame {
    bool array;
    std::string key;                       // the member being read (objects)
    std::unordered_set<std::string> keys;  // the members read so far (objects)
    std::size_t index;                     // the element being read (arrays)
  };
  // One element of the innermost array has been read.
  void Advance() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
  }
  std::string Location() const {
    std::string location;
    for (const Frame& frame : frames_) {
      location += '/';  // appended apart: GCC 12 misjudges `"/" + string` at -O3 (a false -Wrestrict)
      location += frame.array ? std::to_string(frame.index) : PointerToken(frame.key);
    }
    return location;
  }
  std::vector<Frame> frames_;
  const std::string& text_;
};

DocumentPlan ReadPlan(const std::string& text, const std::string& fileName) {
  try {
    Json root;
    {
      RepeatedMemberGuard builder(root, text);
      Json::sax_parse(text, &builder);
    }
    return PlanReader(root).Read();
  } catch (const ModelFileError& error) {
    throw error.InFile(fileName);
  } catch (const Json::exception& error) {
    // The checks above read only what they have tested; a refusal of the parser's tree that
    // still gets here names the file rather than escaping as the parser's own exception.
    throw ModelFileError(fileName, "", std::string("cannot be read: ") + error.what());
  }
}

}  // namespace qor::embedded::detail
