// Reads the text of a model file into a document plan and checks all of it before anything is
// made: every member's type, every type and attribute named, every link, the ownership it gives
// (one father per feature, no cycle, no father for the part), unique aliases and UUIDs, the
// start-ups against the catalog. The first fault raises ModelFileError with the JSON pointer of
// the value at fault (or the line and column of text that is not JSON).
//
// The text is read in one pass with a pull cursor, without a tree of the whole document. Links
// may name features further on, so each is kept by name and resolved once every feature is known.
// Members are read in the order the writer writes them; a member that needs one given later in its
// object (a feature's values before its type, the features before the start-ups) is passed over
// and read when the object ends.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FeatureModeler.m/src/StartupCatalog.h"
#include "JsonCursor.h"
#include "ModelFileFormat.h"
#include "QOREmbeddedModelFiles.h"

namespace qor::embedded::detail {
namespace {

using Kind = JsonCursor::Kind;

// Escapes a member name for a JSON pointer ("~" and "/").
std::string PointerToken(std::string_view name) {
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

// A place in the file: a chain of pointer tokens on the stack, made into text only for an error.
struct Place {
  const Place* parent = nullptr;
  std::string_view name{};
  std::size_t index = 0;
  bool isIndex = false;

  Place Member(std::string_view member) const { return {this, member, 0, false}; }
  Place Element(std::size_t element) const { return {this, {}, element, true}; }
  std::string Pointer() const {
    std::vector<const Place*> chain;
    for (const Place* at = this; at && at->parent; at = at->parent) chain.push_back(at);
    std::string pointer;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      pointer += "/" + ((*it)->isIndex ? std::to_string((*it)->index) : PointerToken((*it)->name));
    }
    return pointer;
  }
};

[[noreturn]] void Fail(const Place& place, const std::string& reason) {
  throw ModelFileError("", place.Pointer(), reason);
}
[[noreturn]] void Fail(const std::string& pointer, const std::string& reason) {
  throw ModelFileError("", pointer, reason);
}

bool SameAttributes(const std::vector<AttributeSchema>& a, const std::vector<AttributeSchema>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].kind != b[i].kind) return false;
    if (a[i].type == tk_list && a[i].elementType != b[i].elementType) return false;
  }
  return true;
}

// The members an object of the format may have: each is known by its place in the list, and one
// given twice or not in the list is refused (a misspelt member would otherwise be ignored).
class KnownMembers {
 public:
  // The list is copied: an initializer list's own array lives only as long as the expression.
  KnownMembers(std::initializer_list<std::string_view> names) : count_(names.size()) {
    std::copy(names.begin(), names.end(), names_.begin());
  }

  // The place of name in the list.
  std::size_t Index(const std::string& name, const Place& place) {
    for (std::size_t index = 0; index < count_; ++index) {
      if (names_[index] == name) {
        if (seen_ & (1u << index)) Fail(place, "the member \"" + name + "\" appears twice");
        seen_ |= 1u << index;
        return index;
      }
    }
    Fail(place, "unknown member \"" + name + "\"");
  }

 private:
  std::array<std::string_view, 10> names_{};  // the most members an object of the format has
  std::size_t count_;
  std::uint32_t seen_ = 0;
};

// A UUID as a key: its 16 bytes, in two words.
struct UuidKey {
  std::uint64_t high = 0, low = 0;
  explicit UuidKey(const ZYMUuid& uuid) {
    for (int i = 0; i < 8; ++i) {
      high = high << 8 | uuid.bytes[i];
      low = low << 8 | uuid.bytes[i + 8];
    }
  }
  bool operator==(const UuidKey& other) const { return high == other.high && low == other.low; }
};
struct UuidKeyHash {
  std::size_t operator()(const UuidKey& key) const noexcept { return key.high * 0x9E3779B97F4A7C15ULL ^ key.low; }
};

class PlanReader {
 public:
  explicit PlanReader(std::string_view text) : cursor_(text) {}

  DocumentPlan Read() {
    const Place root;
    std::optional<std::size_t> features, part, nextNames;
    bool format = false, version = false, startups = false, featuresRead = false;
    KnownMembers known{"format", "version", "startups", "features", "part", "nextNames"};
    Members(root, [&](const std::string& name, const Place& place) {
      const std::size_t which = known.Index(name, place);
      if (which == 0) {
        const std::string value = String(place);
        if (value != kModelFormatName) Fail(place, "this is not a model file (format \"" + value + "\")");
        format = true;
      } else if (which == 1) {
        const int value = Integer(place);
        if (value != kModelFormatVersion) {
          Fail(place, "version " + std::to_string(value) + " is not known (this reader knows version " +
                          std::to_string(kModelFormatVersion) + ")");
        }
        version = true;
      } else if (which == 2) {
        ReadStartups(place);
        startups = true;
      } else if (which == 3) {
        // The features need the start-ups: read now when they came first, as the writer writes.
        if (startups) {
          ReadFeatures(place);
          featuresRead = true;
        } else {
          features = Later();
        }
      } else if (which == 4) {
        part = Later();
      } else {
        nextNames = Later();
      }
    });
    cursor_.ExpectEnd();
    if (!format) Fail(root, "the member \"format\" is missing");
    if (!version) Fail(root, "the member \"version\" is missing");
    if (!features && !featuresRead) Fail(root, "the member \"features\" is missing");
    if (!part) Fail(root, "the member \"part\" is missing");
    if (features) {
      cursor_.Seek(*features);
      ReadFeatures(root.Member("features"));
    }
    ResolveLinks();
    ReadPart(root.Member("part"), *part);
    CheckOwnership();
    if (nextNames) ReadNextNames(root.Member("nextNames"), *nextNames);
    return std::move(plan_);
  }

 private:
  // --- Values -----------------------------------------------------------------------------------

  // The offset of the next value, which is passed over to be read later.
  std::size_t Later() {
    const std::size_t offset = cursor_.Offset();
    cursor_.Skip();
    return offset;
  }

  Kind Want(Kind kind, const Place& place, const char* what) {
    const Kind found = cursor_.Peek();
    if (found != kind && !(kind == Kind::kNumber && found == Kind::kInteger)) {
      // Text that is not JSON (a misspelt literal, a number beyond a double) is told as such first.
      cursor_.Skip();
      Fail(place, std::string("expected ") + what + ", found " + JsonCursor::KindName(found));
    }
    return found;
  }

  template <class Each>
  void Members(const Place& place, Each&& each) {
    Want(Kind::kObject, place, "an object");
    cursor_.BeginObject();
    std::string name;
    while (cursor_.NextMember(name)) {
      // A pointer naming the member would hold the NUL, which ends the error's text: the place is
      // the object.
      if (name.find('\0') != std::string::npos) Fail(place, "a member name holds a NUL character");
      each(name, place.Member(name));  // each reads its values into strings of its own
    }
  }
  template <class Each>
  void Elements(const Place& place, Each&& each) {
    Want(Kind::kArray, place, "an array");
    cursor_.BeginArray();
    for (std::size_t i = 0; cursor_.NextElement(); ++i) each(place.Element(i), i);
  }

  // The name of a feature that a link gives, kept until every feature is known: a view into the
  // text, or into a copy of its own when the text escapes a character of it.
  std::string_view LinkName(const Place& place) {
    Want(Kind::kString, place, "a string");
    std::string scratch;
    const std::string_view name = cursor_.ReadStringView(scratch);
    if (name.data() != scratch.data()) return name;
    escapedNames_.push_back(std::move(scratch));
    return escapedNames_.back();
  }

  std::string String(const Place& place) {
    Want(Kind::kString, place, "a string");
    std::string value;
    cursor_.ReadString(value);
    return value;
  }
  // A name the catalog or the modeler looks things up by (a type, a catalog, an attribute): the
  // platform reads such names up to a NUL, so one holding a NUL would name something else.
  std::string Name(const Place& place) {
    std::string value = String(place);
    if (value.find('\0') != std::string::npos) Fail(place, "a name cannot hold a NUL character");
    return value;
  }
  bool Boolean(const Place& place) {
    Want(Kind::kBoolean, place, "a boolean");
    return cursor_.ReadBoolean();
  }
  int Integer(const Place& place) {
    Want(Kind::kInteger, place, "an integer");
    long long value = 0;
    if (!cursor_.ReadInteger(value) || value < INT32_MIN || value > INT32_MAX) {
      Fail(place, "the integer does not fit in 32 bits");
    }
    return static_cast<int>(value);
  }
  double Real(const Place& place) {
    const Kind found = cursor_.Peek();
    if (found == Kind::kInteger || found == Kind::kNumber) return cursor_.ReadReal();
    if (found == Kind::kString) {
      std::string text;
      cursor_.ReadString(text);
      if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
      if (text == "Infinity") return std::numeric_limits<double>::infinity();
      if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    Fail(place, std::string("expected a number (or \"NaN\", \"Infinity\", \"-Infinity\"), found ") +
                    JsonCursor::KindName(found));
  }

  std::vector<std::uint8_t> Octets(const Place& place) {
    const std::string text = String(place);
    if (text.size() % 2 != 0) Fail(place, "an octet list is an even number of hexadecimal digits");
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
        if (digit < 0) Fail(place, "an octet list is written in hexadecimal digits");
        value = value * 16 + digit;
      }
      octets.push_back(static_cast<std::uint8_t>(value));
    }
    return octets;
  }

  // --- Start-ups --------------------------------------------------------------------------------

  AttributeSchema ReadAttributeSchema(const Place& place) {
    AttributeSchema schema;
    std::optional<std::string> type, element;
    bool named = false;
    KnownMembers known{"name", "type", "elementType", "kind"};
    Members(place, [&](const std::string& name, const Place& at) {
      const std::size_t which = known.Index(name, at);
      if (which == 0) {
        schema.name = Name(at);
        if (schema.name.empty()) Fail(at, "an attribute needs a name");
        named = true;
      } else if (which == 1) {
        type = String(at);
        if (!TypeCodeOfName(*type, schema.type)) Fail(at, "unknown type \"" + *type + "\"");
      } else if (which == 2) {
        element = String(at);
        if (!TypeCodeOfName(*element, schema.elementType) || schema.elementType == tk_list) {
          Fail(at, "unknown element type \"" + *element + "\"");
        }
      } else {
        schema.kind = Integer(at);
      }
    });
    if (!named) Fail(place, "the member \"name\" is missing");
    if (!type) Fail(place, "the member \"type\" is missing");
    if (schema.type == tk_list && !element) Fail(place, "the member \"elementType\" is missing");
    if (schema.type != tk_list && element) Fail(place.Member("elementType"), "only a list has an element type");
    return schema;
  }

  void ReadStartups(const Place& place) {
    Elements(place, [&](const Place& entry, std::size_t) {
      PlannedStartup startup;
      StartupSchema& schema = startup.schema;
      bool typed = false;
      KnownMembers known{"type", "catalog", "supertype", "shapeModeler", "attributes"};
      Members(entry, [&](const std::string& name, const Place& at) {
        const std::size_t which = known.Index(name, at);
        if (which == 0) {
          schema.type = Name(at);
          if (schema.type.empty()) Fail(at, "a start-up needs a type name");
          typed = true;
        } else if (which == 1) {
          schema.catalog = Name(at);
        } else if (which == 2) {
          schema.supertype = Name(at);
        } else if (which == 3) {
          schema.shapeModeler = Boolean(at);
        } else {
          std::set<std::string> names;
          Elements(at, [&](const Place& attribute, std::size_t) {
            schema.attributes.push_back(ReadAttributeSchema(attribute));
            if (!names.insert(schema.attributes.back().name).second) {
              Fail(attribute, "the attribute \"" + schema.attributes.back().name + "\" appears twice");
            }
          });
        }
      });
      if (!typed) Fail(entry, "the member \"type\" is missing");
      CheckStartup(entry, startup);
    });
  }

  void CheckStartup(const Place& entry, PlannedStartup& startup) {
    const StartupSchema& schema = startup.schema;
    const auto key = std::make_pair(schema.type, schema.catalog);
    if (fileStartups_.count(key)) Fail(entry, "the start-up \"" + schema.type + "\" appears twice in its catalog");
    // A supertype is defined before its subtypes: in the catalog already, or earlier in the file.
    if (!schema.supertype.empty() && !fileSupertypes_.count(schema.supertype) && !FindStartupOfType(schema.supertype)) {
      Fail(entry.Member("supertype"), "the supertype \"" + schema.supertype + "\" is not defined before this start-up");
    }
    std::shared_ptr<const Startup> existing = FindStartup(schema.type, schema.catalog);
    std::shared_ptr<const Startup> sameType = existing ? existing : FindStartupOfType(schema.type);
    if (sameType && sameType->spec.supertype != schema.supertype) {
      Fail(entry, "the catalog holds the type \"" + schema.type + "\" with the supertype \"" +
                      sameType->spec.supertype + "\", which a type keeps");
    }
    if (const auto other = fileSupertypes_.find(schema.type);
        other != fileSupertypes_.end() && other->second != schema.supertype) {
      Fail(entry, "the type \"" + schema.type + "\" is given two supertypes");
    }
    if (existing && (existing->spec.shapeModeler != schema.shapeModeler ||
                     !SameAttributes(existing->spec.attributes, schema.attributes))) {
      Fail(entry, "the catalog holds the start-up \"" + schema.type + "\" with another schema; it is not redefined");
    }
    startup.define = !existing;
    fileSupertypes_[schema.type] = schema.supertype;
    plan_.startups.push_back(std::move(startup));
    fileStartups_[key] = plan_.startups.size() - 1;
  }

  // --- Features ---------------------------------------------------------------------------------

  // A link by name, resolved once every feature is known; its place is made again from these.
  struct Pending {
    enum class What : std::uint8_t { kValue, kReference, kPointedBy, kFather };
    int feature;
    int value;    // the index in the feature's values (kValue, kReference)
    int element;  // the index in the list, or -1 for a single value
    What what;
    std::string_view name;  // into the text, or into escapedNames_
  };

  static constexpr int kNoFather = -2;  // the element of a father given as null

  std::string PendingPointer(const Pending& pending) const {
    std::string pointer = "/features/" + std::to_string(pending.feature);
    const PlannedFeature& feature = plan_.features[static_cast<std::size_t>(pending.feature)];
    switch (pending.what) {
      case Pending::What::kPointedBy:
        return pointer + "/pointedBy/" + std::to_string(pending.element);
      case Pending::What::kFather:
        return pointer + "/father";
      case Pending::What::kValue:
      case Pending::What::kReference:
        pointer += "/attributes/" + PointerToken(feature.values[static_cast<std::size_t>(pending.value)].attribute);
        if (pending.element >= 0) pointer += "/" + std::to_string(pending.element);
        return pointer;
    }
    return pointer;
  }

  void ReadFeatures(const Place& place) {
    Elements(place, [&](const Place& entry, std::size_t index) { ReadFeature(entry, static_cast<int>(index)); });
  }

  void ReadFeature(const Place& entry, int index) {
    plan_.features.emplace_back();
    std::optional<std::string> type, name, alias;
    std::optional<std::size_t> added, attributes;  // read once the type is known
    bool catalogRead = false, addedRead = false;
    KnownMembers known{"type",   "catalog",  "name",      "alias", "uuid",
                       "father", "upToDate", "pointedBy", "added", "attributes"};
    Members(entry, [&](const std::string& member, const Place& at) {
      const std::size_t which = known.Index(member, at);
      PlannedFeature& feature = plan_.features.back();
      if (which == 0) {
        type = Name(at);
      } else if (which == 1) {
        feature.catalog = Name(at);
        catalogRead = true;
      } else if (which == 2) {
        name = String(at);
      } else if (which == 3) {
        alias = String(at);
      } else if (which == 4) {
        const std::string text = String(at);
        if (!ParseUuid(text, feature.uuid)) Fail(at, "\"" + text + "\" is not a UUID");
        if (!uuids_.emplace(UuidKey(feature.uuid), index).second) Fail(at, "the UUID is given to two features");
        feature.hasUuid = true;
      } else if (which == 5) {
        if (cursor_.Peek() == Kind::kNull) {
          cursor_.ReadNull();
          fathersGiven_.push_back({index, -1, kNoFather, Pending::What::kFather, {}});
        } else {
          fathersGiven_.push_back({index, -1, -1, Pending::What::kFather, LinkName(at)});
        }
      } else if (which == 6) {
        feature.upToDate = Boolean(at);
      } else if (which == 7) {
        Elements(at, [&](const Place& element, std::size_t k) {
          pending_.push_back({index, -1, static_cast<int>(k), Pending::What::kPointedBy, LinkName(element)});
        });
      } else if (which == 8) {
        // The added attributes need the type's schema; the values need both.
        if (type && catalogRead && !attributes) {
          ReadAdded(entry, at, index, *type);
          addedRead = true;
        } else {
          added = Later();
        }
      } else {
        const std::size_t start = cursor_.Offset();
        if (!type || !catalogRead || added || !ReadValues(entry, at, index, *type, !addedRead)) {
          // An attribute the schema lacks may be one added further on: read them all later.
          plan_.features.back().values.clear();
          cursor_.Seek(start);
          attributes = Later();
        }
      }
    });
    if (!type) Fail(entry, "the member \"type\" is missing");
    if (!name) Fail(entry, "the member \"name\" is missing");
    PlannedFeature& feature = plan_.features.back();
    feature.type = std::move(*type);
    feature.name = std::move(*name);
    feature.alias = alias ? std::move(*alias) : feature.name;
    if (!AddAlias(feature.alias, index)) {
      Fail(entry.Member(alias ? "alias" : "name"), "the alias \"" + feature.alias + "\" is given to two features");
    }
    KnownSchema(entry, index, feature.type);
    const std::size_t end = cursor_.Offset();
    if (added) {
      cursor_.Seek(*added);
      ReadAdded(entry, entry.Member("added"), index, feature.type);
    }
    if (attributes) {
      cursor_.Seek(*attributes);
      ReadValues(entry, entry.Member("attributes"), index, feature.type, false);
    }
    if (added || attributes) cursor_.Seek(end);
  }

  const StartupSchema* StartupOf(const std::string& type, const std::string& catalog) {
    if (auto found = fileStartups_.find({type, catalog}); found != fileStartups_.end()) {
      return &plan_.startups[found->second].schema;
    }
    const auto key = std::make_pair(type, catalog);
    if (auto found = catalogStartups_.find(key); found != catalogStartups_.end()) return &found->second->spec;
    std::shared_ptr<const Startup> startup = FindStartup(type, catalog);
    if (!startup) return nullptr;
    return &catalogStartups_.emplace(key, std::move(startup)).first->second->spec;
  }

  const StartupSchema& KnownSchema(const Place& entry, int index, const std::string& type) {
    const StartupSchema* startup = StartupOf(type, plan_.features[static_cast<std::size_t>(index)].catalog);
    if (!startup) {
      Fail(entry.Member("type"), "unknown type \"" + type + "\" in catalog \"" +
                                     plan_.features[static_cast<std::size_t>(index)].catalog + "\"");
    }
    return *startup;
  }

  void ReadAdded(const Place& entry, const Place& place, int index, const std::string& type) {
    const StartupSchema& startup = KnownSchema(entry, index, type);
    Elements(place, [&](const Place& at, std::size_t) {
      AttributeSchema attribute = ReadAttributeSchema(at);
      PlannedFeature& feature = plan_.features[static_cast<std::size_t>(index)];
      if (FindSchema(startup, feature, attribute.name) >= 0)
        Fail(at, "the feature already has an attribute \"" + attribute.name + "\"");
      feature.added.push_back(std::move(attribute));
    });
  }

  // The place of the attribute name among the start-up's attributes and then the feature's added
  // ones, or -1. The start-up's are found through an index made once per start-up, so that a
  // feature of many attributes is read in time linear in them.
  long FindSchema(const StartupSchema& startup, const PlannedFeature& feature, std::string_view name) {
    auto [index, made] = schemaIndex_.try_emplace(&startup);
    if (made) {
      for (std::size_t i = 0; i < startup.attributes.size(); ++i) index->second.emplace(startup.attributes[i].name, i);
    }
    if (const auto found = index->second.find(name); found != index->second.end()) {
      return static_cast<long>(found->second);
    }
    for (std::size_t i = 0; i < feature.added.size(); ++i) {
      if (feature.added[i].name == name) return static_cast<long>(startup.attributes.size() + i);
    }
    return -1;
  }
  static const AttributeSchema& SchemaAt(const StartupSchema& startup, const PlannedFeature& feature, long at) {
    const auto index = static_cast<std::size_t>(at);
    return index < startup.attributes.size() ? startup.attributes[index]
                                             : feature.added[index - startup.attributes.size()];
  }

  // The values of the feature at index. With mayWait, an attribute the schema lacks answers false
  // (an "added" member may still define it); else it is refused.
  bool ReadValues(const Place& entry, const Place& place, int index, const std::string& type, bool mayWait) {
    const StartupSchema& startup = KnownSchema(entry, index, type);
    bool known = true;
    std::vector<bool> given(startup.attributes.size() + plan_.features[static_cast<std::size_t>(index)].added.size());
    Members(place, [&](const std::string& name, const Place& at) {
      PlannedFeature& feature = plan_.features[static_cast<std::size_t>(index)];
      const long schema = known ? FindSchema(startup, feature, name) : -1;
      if (schema < 0 && mayWait) {
        known = false;
        return cursor_.Skip();
      }
      if (schema < 0) Fail(at, "the type \"" + type + "\" has no attribute \"" + name + "\"");
      if (given[static_cast<std::size_t>(schema)]) Fail(at, "the member \"" + name + "\" appears twice");
      given[static_cast<std::size_t>(schema)] = true;
      ReadValue(at, SchemaAt(startup, feature, schema), index);
    });
    return known;
  }

  void ReadValue(const Place& place, const AttributeSchema& schema, int owner) {
    PlannedFeature& feature = plan_.features[static_cast<std::size_t>(owner)];
    feature.values.emplace_back();
    PlannedValue& value = feature.values.back();
    value.attribute = schema.name;
    value.kind = PlannedKindOf(schema);
    const int valueIndex = static_cast<int>(feature.values.size() - 1);
    if (value.kind == PlannedKind::kOctets) {
      value.octets = Octets(place);
      return;
    }
    const bool component = (schema.type == tk_list ? schema.elementType : schema.type) == tk_component;
    if (schema.type != tk_list) {
      ReadElement(place, owner, valueIndex, -1, component);
      return;
    }
    Elements(place, [&](const Place& at, std::size_t i) {
      ReadElement(at, owner, valueIndex, static_cast<int>(i), component);
    });
  }

  void ReadElement(const Place& place, int owner, int valueIndex, int element, bool component) {
    PlannedValue& value = plan_.features[static_cast<std::size_t>(owner)].values[static_cast<std::size_t>(valueIndex)];
    switch (value.kind) {
      case PlannedKind::kBoolean:
        value.integers.push_back(Boolean(place) ? 1 : 0);
        break;
      case PlannedKind::kInteger:
        value.integers.push_back(Integer(place));
        break;
      case PlannedKind::kReal:
        value.reals.push_back(Real(place));
        break;
      case PlannedKind::kString:
      case PlannedKind::kExternal:
        value.strings.push_back(String(place));
        break;
      case PlannedKind::kFeature:
      case PlannedKind::kComponent:
        if (cursor_.Peek() == Kind::kNull) {
          if (element < 0) Fail(place, "a single link holds a feature; leave the attribute out for none");
          cursor_.ReadNull();
          value.targets.push_back(-1);
        } else {
          value.targets.push_back(-1);
          pending_.push_back({owner, valueIndex, element, Pending::What::kValue, LinkName(place)});
          if (component) owned_.push_back(pending_.size() - 1);
        }
        break;
      case PlannedKind::kAttrRef: {
        std::optional<std::string_view> target;
        std::optional<std::string> attribute;
        KnownMembers known{"feature", "attribute"};
        Members(place, [&](const std::string& name, const Place& at) {
          if (known.Index(name, at) == 0) {
            target = LinkName(at);
          } else {
            attribute = Name(at);
          }
        });
        if (!target) Fail(place, "the member \"feature\" is missing");
        if (!attribute) Fail(place, "the member \"attribute\" is missing");
        PlannedValue& reference =
            plan_.features[static_cast<std::size_t>(owner)].values[static_cast<std::size_t>(valueIndex)];
        reference.targets.push_back(-1);
        reference.strings.push_back(std::move(*attribute));
        pending_.push_back({owner, valueIndex, element, Pending::What::kReference, *target});
        break;
      }
      case PlannedKind::kOctets:
        break;
    }
  }

  // --- Links, the part, ownership ----------------------------------------------------------------

  // Indexes the feature's alias; false when another feature has it.
  bool AddAlias(std::string_view alias, int index) {
    const std::size_t hash = std::hash<std::string_view>()(alias);
    for (auto [at, end] = aliases_.equal_range(hash); at != end; ++at) {
      if (plan_.features[static_cast<std::size_t>(at->second)].alias == alias) return false;
    }
    aliases_.emplace(hash, index);
    return true;
  }

  // A feature named by alias, or else by UUID; -1 for none.
  int Find(std::string_view text) const {
    for (auto [at, end] = aliases_.equal_range(std::hash<std::string_view>()(text)); at != end; ++at) {
      if (plan_.features[static_cast<std::size_t>(at->second)].alias == text) return at->second;
    }
    ZYMUuid uuid{};
    if (text.size() == 36 && ParseUuid(std::string(text), uuid)) {
      if (auto found = uuids_.find(UuidKey(uuid)); found != uuids_.end()) return found->second;
    }
    return -1;
  }
  int Resolve(std::string_view text, const std::string& pointer) const {
    const int found = Find(text);
    if (found < 0) Fail(pointer, "no feature has the alias or UUID \"" + std::string(text) + "\"");
    return found;
  }

  void ResolveLinks() {
    for (Pending& pending : pending_) {
      const int target = Find(pending.name);
      const bool reference = pending.what == Pending::What::kReference;
      if (target < 0) {
        Fail(PendingPointer(pending) + (reference ? "/feature" : ""),
             "no feature has the alias or UUID \"" + std::string(pending.name) + "\"");
      }
      PlannedFeature& feature = plan_.features[static_cast<std::size_t>(pending.feature)];
      if (pending.what == Pending::What::kPointedBy) {
        feature.pointedBy.push_back(target);
        continue;
      }
      PlannedValue& value = feature.values[static_cast<std::size_t>(pending.value)];
      const std::size_t slot = pending.element < 0 ? 0 : static_cast<std::size_t>(pending.element);
      value.targets[slot] = target;
      if (reference && !HasAttribute(plan_.features[static_cast<std::size_t>(target)], value.strings[slot])) {
        Fail(PendingPointer(pending), "\"" + plan_.features[static_cast<std::size_t>(target)].alias +
                                          "\" has no attribute \"" + value.strings[slot] + "\" to refer to");
      }
    }
  }

  void ReadPart(const Place& place, std::size_t offset) {
    cursor_.Seek(offset);
    if (cursor_.Peek() == Kind::kNull) return cursor_.ReadNull();
    plan_.part = Resolve(String(place), place.Pointer());
    const PlannedFeature& planned = plan_.features[static_cast<std::size_t>(plan_.part)];
    if (!IsPartType(planned.type)) {
      Fail(place, "the part \"" + planned.alias + "\" is of type \"" + planned.type + "\", not a Part");
    }
  }

  // One father per feature, none for the part, and no cycle, in one pass over the fathers (no
  // recursion).
  void CheckOwnership() {
    std::vector<int> father(plan_.features.size(), -1);
    for (std::size_t pendingIndex : owned_) {
      const Pending& owned = pending_[pendingIndex];
      const PlannedValue& value =
          plan_.features[static_cast<std::size_t>(owned.feature)].values[static_cast<std::size_t>(owned.value)];
      const int element = value.targets[owned.element < 0 ? 0 : static_cast<std::size_t>(owned.element)];
      int& slot = father[static_cast<std::size_t>(element)];
      if (element == owned.feature) Fail(PendingPointer(owned), "a feature cannot own itself (an ownership cycle)");
      if (element == plan_.part) {
        Fail(PendingPointer(owned), "the part \"" + plan_.features[static_cast<std::size_t>(element)].alias +
                                        "\" cannot be owned (a part has no father)");
      }
      if (slot >= 0 && slot != owned.feature) {
        Fail(PendingPointer(owned),
             "\"" + plan_.features[static_cast<std::size_t>(element)].alias + "\" is owned by two features");
      }
      slot = owned.feature;
    }
    // 0: not seen, 1: on the walk now, 2: known to end at a root.
    std::vector<std::uint8_t> state(father.size(), 0);
    for (std::size_t start = 0; start < father.size(); ++start) {
      std::vector<int> walk;
      for (int at = static_cast<int>(start); at >= 0 && state[static_cast<std::size_t>(at)] != 2;
           at = father[static_cast<std::size_t>(at)]) {
        if (state[static_cast<std::size_t>(at)] == 1) {
          Fail("/features/" + std::to_string(at), "\"" + plan_.features[static_cast<std::size_t>(at)].alias +
                                                      "\" is its own ancestor (an ownership cycle)");
        }
        state[static_cast<std::size_t>(at)] = 1;
        walk.push_back(at);
      }
      for (int at : walk) state[static_cast<std::size_t>(at)] = 2;
    }
    for (const Pending& given : fathersGiven_) {
      const std::string pointer = PendingPointer(given);
      const int named = given.element == kNoFather ? -1 : Resolve(given.name, pointer);
      if (named != father[static_cast<std::size_t>(given.feature)]) {
        Fail(pointer, "the father does not match the component attributes that own this feature");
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
    const StartupSchema* startup = StartupOf(feature.type, feature.catalog);
    return startup && FindSchema(*startup, feature, name) >= 0;
  }

  void ReadNextNames(const Place& place, std::size_t offset) {
    cursor_.Seek(offset);
    Members(place, [&](const std::string& type, const Place& at) {
      // The pointer would hold the NUL too, so the place is the counters as a whole.
      if (type.find('\0') != std::string::npos) Fail(place, "a type name of the counters holds a NUL character");
      const int value = Integer(at);
      if (value < 0) Fail(at, "a name counter is not negative");
      if (!plan_.nextNames.emplace(type, value).second) Fail(at, "the member \"" + type + "\" appears twice");
    });
  }

  JsonCursor cursor_;
  DocumentPlan plan_;
  std::map<std::pair<std::string, std::string>, std::size_t> fileStartups_;
  std::map<std::string, std::string> fileSupertypes_;
  // The catalog's start-ups the file uses, kept alive while read.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const Startup>> catalogStartups_;
  std::unordered_multimap<std::size_t, int> aliases_;  // the alias's hash to the feature
  std::unordered_map<UuidKey, int, UuidKeyHash> uuids_;
  std::vector<Pending> pending_;
  std::vector<std::size_t> owned_;  // the pending links of component attributes
  std::vector<Pending> fathersGiven_;
  std::deque<std::string> escapedNames_;
  std::unordered_map<const StartupSchema*, std::unordered_map<std::string_view, std::size_t>>
      schemaIndex_;  // a deque: the views into it stay valid
};

}  // namespace

DocumentPlan ReadPlan(const std::string& text, const std::string& fileName) {
  try {
    return PlanReader(text).Read();
  } catch (const ModelFileError& error) {
    throw error.InFile(fileName);
  }
}

}  // namespace qor::embedded::detail
