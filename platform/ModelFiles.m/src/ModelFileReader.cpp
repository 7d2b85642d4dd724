// Reads the text of a model file and makes its document, checking all of it: every member's type,
// every type and attribute named, every link, the ownership it gives (one father per feature, no
// cycle, no father for the part), unique aliases and UUIDs, the start-ups against the catalog. The
// first fault raises ModelFileError with the JSON pointer of the value at fault (or the line and
// column of text that is not JSON), and nothing the file made is left: the document is given out
// only once every check has passed.
//
// The text is read in one pass with a pull cursor, without a tree of the whole document. Each
// feature is made as soon as the file has given all of it, and only what must wait is kept: the
// links to features further on, by their place and the name they give (in one table of names),
// resolved once every feature is known. The start-ups the file defines are held apart from the
// catalog (HeldStartups) while their features are made, and enter it only with the document, once
// every check has passed; a refused file drops them after the features made from them. Members
// are read in the order the writer writes them; a member that needs one given later in its object
// (a feature's values before its type, the features before the start-ups) is copied out and read
// when the object ends.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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
#include "FeatureTable.h"
#include "JsonCursor.h"
#include "ModelFileBuild.h"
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
std::uint64_t UuidHash(const ZYMUuid& uuid) {
  const UuidKey key(uuid);
  return key.high * 0x9E3779B97F4A7C15ULL ^ key.low;
}

class PlanReader {
 public:
  explicit PlanReader(JsonCursor& cursor) : cursor_(&cursor) {}

  PublicDocument Read() {
    const Place root;
    std::optional<JsonCursor::Captured> features, part, nextNames;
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
    cursor_->ExpectEnd();
    if (!format) Fail(root, "the member \"format\" is missing");
    if (!version) Fail(root, "the member \"version\" is missing");
    if (!features && !featuresRead) Fail(root, "the member \"features\" is missing");
    if (!part) Fail(root, "the member \"part\" is missing");
    if (features) ReadCaptured(*features, [&] { ReadFeatures(root.Member("features")); });
    ResolveLinks();
    ReadCaptured(*part, [&] { ReadPart(root.Member("part")); });
    CheckOwnership();
    if (nextNames) ReadCaptured(*nextNames, [&] { ReadNextNames(root.Member("nextNames")); });
    PublicDocument made = builder_->Finish(plan_.part, plan_.nextNames, pointing_);
    // The document goes (its features first) if the catalog cannot take the held start-ups now.
    try {
      held_.Commit();
    } catch (const ZYMError::ThrowSmartPtr& error) {
      error->MarkFlushed();
      Fail(root.Member("startups"), std::string("the catalog refuses this start-up: ") + error->GetMessage());
    }
    return made;
  }

 private:
  // --- Values -----------------------------------------------------------------------------------

  // The next value, copied out to be read later (ReadCaptured).
  JsonCursor::Captured Later() { return cursor_->Capture(); }
  template <class Read>
  void ReadCaptured(const JsonCursor::Captured& captured, Read&& read) {
    JsonCursor cursor(captured.text, captured.line, captured.column);
    JsonCursor* const outer = cursor_;
    cursor_ = &cursor;
    try {
      read();
    } catch (...) {
      cursor_ = outer;
      throw;
    }
    cursor_ = outer;
  }

  Kind Want(Kind kind, const Place& place, const char* what) {
    const Kind found = cursor_->Peek();
    if (found != kind && !(kind == Kind::kNumber && found == Kind::kInteger)) {
      // Text that is not JSON (a misspelt literal, a number beyond a double) is told as such first.
      cursor_->Skip();
      Fail(place, std::string("expected ") + what + ", found " + JsonCursor::KindName(found));
    }
    return found;
  }

  template <class Each>
  void Members(const Place& place, Each&& each) {
    Want(Kind::kObject, place, "an object");
    cursor_->BeginObject();
    std::string name;
    while (cursor_->NextMember(name)) {
      // A pointer naming the member would hold the NUL, which ends the error's text: the place is
      // the object.
      if (name.find('\0') != std::string::npos) Fail(place, "a member name holds a NUL character");
      each(name, place.Member(name));  // each reads its values into strings of its own
    }
  }
  template <class Each>
  void Elements(const Place& place, Each&& each) {
    Want(Kind::kArray, place, "an array");
    cursor_->BeginArray();
    for (std::size_t i = 0; cursor_->NextElement(); ++i) each(place.Element(i), i);
  }

  // What a link names: a feature read before, found by its alias (an alias is given once, so the
  // answer is final), or else the name it gives, kept in the table of names until every feature is
  // known.
  struct LinkTo {
    int target = -1;
    std::uint32_t nameAt = 0, nameSize = 0;
  };
  LinkTo LinkName(const Place& place) {
    Want(Kind::kString, place, "a string");
    const std::string_view name = cursor_->ReadStringView(scratch_);
    LinkTo link;
    link.target = FindAlias(name);
    if (link.target >= 0) return link;
    if (names_.size() + name.size() > UINT32_MAX) Fail(place, "the file names more than 4 GB of features");
    link.nameAt = static_cast<std::uint32_t>(names_.size());
    link.nameSize = static_cast<std::uint32_t>(name.size());
    names_.append(name);
    return link;
  }
  std::string_view NameOf(const LinkTo& link) const {
    return std::string_view(names_).substr(link.nameAt, link.nameSize);
  }

  std::string String(const Place& place) {
    Want(Kind::kString, place, "a string");
    std::string value;
    cursor_->ReadString(value);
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
    return cursor_->ReadBoolean();
  }
  int Integer(const Place& place) {
    Want(Kind::kInteger, place, "an integer");
    long long value = 0;
    if (!cursor_->ReadInteger(value) || value < INT32_MIN || value > INT32_MAX) {
      Fail(place, "the integer does not fit in 32 bits");
    }
    return static_cast<int>(value);
  }
  double Real(const Place& place) {
    const Kind found = cursor_->Peek();
    if (found == Kind::kInteger || found == Kind::kNumber) return cursor_->ReadReal();
    if (found == Kind::kString) {
      std::string text;
      cursor_->ReadString(text);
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
    const Startup* existing = FindStartup(schema.type, schema.catalog);
    const Startup* sameType = existing ? existing : FindStartupOfType(schema.type);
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
    if (startup.define) {
      // A refusal left here (a type named like one of the platform's own classes) names its place.
      try {
        held_.Hold(schema);
      } catch (const ZYMError::ThrowSmartPtr& error) {
        error->MarkFlushed();
        Fail(entry, std::string("the catalog refuses this start-up: ") + error->GetMessage());
      }
    }
    fileSupertypes_[schema.type] = schema.supertype;
    plan_.startups.push_back(std::move(startup));
    fileStartups_[key] = plan_.startups.size() - 1;
  }

  // --- Features ---------------------------------------------------------------------------------

  // A link whose target is set, or checked, once every feature is known: one by name to a feature
  // not read yet, and every component link, attribute reference and pointing record (their checks
  // and bookkeeping come at the end, in the file's order). Its place is made again from these.
  struct Pending {
    enum class What : std::uint8_t { kValue, kReference, kPointedBy };
    What what;
    int feature;
    // kValue, kReference: the index in the feature's values while it is read; once it is made
    // (builder_), the attribute's position in the feature.
    int value;
    int element;  // the index in the list, or -1 for a single value
    LinkTo link;  // link.target: -1 until resolved
  };

  // The father a feature's member gives, checked against its component links at the end.
  struct GivenFather {
    int feature;
    LinkTo link;  // link.target kNoFather: given as null
  };
  static constexpr int kNoFather = -2;

  std::string PendingPointer(const Pending& pending) const {
    std::string pointer = "/features/" + std::to_string(pending.feature);
    switch (pending.what) {
      case Pending::What::kPointedBy:
        return pointer + "/pointedBy/" + std::to_string(pending.element);
      case Pending::What::kValue:
      case Pending::What::kReference:
        pointer += "/attributes/" + PointerToken(AttributeNameOf(pending.feature, pending.value));
        if (pending.element >= 0) pointer += "/" + std::to_string(pending.element);
        return pointer;
    }
    return pointer;
  }

  void ReadFeatures(const Place& place) {
    builder_.emplace();
    Elements(place, [&](const Place& entry, std::size_t index) { ReadFeature(entry, static_cast<int>(index)); });
  }

  // The name of a value of the feature at index (its place in the values while it is read).
  const std::string& AttributeNameOf(int index, int value) const {
    if (index < builder_->Count()) return builder_->AttributeName(index, value);
    return current_.values[static_cast<std::size_t>(value)].attribute;
  }
  std::string_view AliasOf(int index) const { return builder_->AliasOf(index); }
  const std::string& TypeOf(int index) const { return builder_->TypeOf(index); }

  void ReadFeature(const Place& entry, int index) {
    current_ = PlannedFeature();
    firstPending_ = pending_.size();
    std::optional<std::string> type, name, alias;
    std::optional<JsonCursor::Captured> added, attributes;  // read once the type is known
    bool catalogRead = false, addedRead = false;
    KnownMembers known{"type",   "catalog",  "name",      "alias", "uuid",
                       "father", "upToDate", "pointedBy", "added", "attributes"};
    Members(entry, [&](const std::string& member, const Place& at) {
      const std::size_t which = known.Index(member, at);
      PlannedFeature& feature = current_;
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
        if (FindUuid(feature.uuid) >= 0) Fail(at, "the UUID is given to two features");
        uuids_.Insert(UuidHash(feature.uuid), index);
        feature.hasUuid = true;
      } else if (which == 5) {
        if (cursor_->Peek() == Kind::kNull) {
          cursor_->ReadNull();
          fathersGiven_.push_back({index, LinkTo{kNoFather}});
        } else {
          fathersGiven_.push_back({index, LinkName(at)});
        }
      } else if (which == 6) {
        feature.upToDate = Boolean(at);
      } else if (which == 7) {
        Elements(at, [&](const Place& element, std::size_t k) {
          pending_.push_back({Pending::What::kPointedBy, index, -1, static_cast<int>(k), LinkName(element)});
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
        cursor_->Mark();
        const std::size_t pendingBefore = pending_.size(), ownedBefore = owned_.size();
        if (!type || !catalogRead || added || !ReadValues(entry, at, index, *type, !addedRead)) {
          // An attribute the schema lacks may be one added further on: read them all later.
          current_.values.clear();
          pending_.resize(pendingBefore);
          owned_.resize(ownedBefore);
          cursor_->Rewind();
          attributes = Later();
        }
        cursor_->Release();
      }
    });
    if (!type) Fail(entry, "the member \"type\" is missing");
    if (!name) Fail(entry, "the member \"name\" is missing");
    PlannedFeature& feature = current_;
    feature.type = std::move(*type);
    feature.name = std::move(*name);
    feature.alias = alias ? std::move(*alias) : feature.name;
    if (!AddAlias(feature.alias, index)) {
      Fail(entry.Member(alias ? "alias" : "name"), "the alias \"" + feature.alias + "\" is given to two features");
    }
    KnownStartup(entry, index, feature.type);
    if (added) ReadCaptured(*added, [&] { ReadAdded(entry, entry.Member("added"), index, feature.type); });
    if (attributes) {
      ReadCaptured(*attributes, [&] { ReadValues(entry, entry.Member("attributes"), index, feature.type, false); });
    }
    Finished(index);
  }

  // The feature read whole, made now: its values' places in the pending links become the
  // attributes' positions.
  void Finished(int index) {
    builder_->Add(current_, *StartupOf(current_.type, current_.catalog), positions_);
    for (std::size_t k = firstPending_; k < pending_.size(); ++k) {
      Pending& pending = pending_[k];
      if (pending.feature == index &&
          (pending.what == Pending::What::kValue || pending.what == Pending::What::kReference)) {
        pending.value = positions_[static_cast<std::size_t>(pending.value)];
      }
    }
  }

  // The start-up features of type in catalog are made from: one the file defines (held until the
  // file is good), or the catalog's (which the file may give again, with the same schema).
  const Startup* StartupOf(const std::string& type, const std::string& catalog) {
    const auto key = std::make_pair(type, catalog);
    if (auto found = startupsUsed_.find(key); found != startupsUsed_.end()) return found->second;
    const Startup* startup = held_.Find(type, catalog);
    if (!startup) startup = FindStartup(type, catalog);
    if (!startup) return nullptr;
    return startupsUsed_.emplace(key, startup).first->second;
  }

  const Startup& KnownStartup(const Place& entry, int index, const std::string& type) {
    (void)index;  // the feature being read
    const Startup* startup = StartupOf(type, current_.catalog);
    if (!startup) Fail(entry.Member("type"), "unknown type \"" + type + "\" in catalog \"" + current_.catalog + "\"");
    return *startup;
  }

  void ReadAdded(const Place& entry, const Place& place, int index, const std::string& type) {
    const Startup& startup = KnownStartup(entry, index, type);
    Elements(place, [&](const Place& at, std::size_t) {
      AttributeSchema attribute = ReadAttributeSchema(at);
      PlannedFeature& feature = current_;
      if (FindSchema(startup, feature, attribute.name) >= 0)
        Fail(at, "the feature already has an attribute \"" + attribute.name + "\"");
      feature.added.push_back(std::move(attribute));
    });
  }

  // The place of the attribute name among the start-up's attributes (found by the start-up's own
  // index, so that a feature of many attributes is read in time linear in them) and then the
  // feature's added ones, or -1.
  static long FindSchema(const Startup& startup, const PlannedFeature& feature, std::string_view name) {
    const int found = startup.index.Find(name);
    if (found >= 0) return found;
    for (std::size_t i = 0; i < feature.added.size(); ++i) {
      if (feature.added[i].name == name) return static_cast<long>(startup.spec.attributes.size() + i);
    }
    return -1;
  }
  static const AttributeSchema& SchemaAt(const Startup& startup, const PlannedFeature& feature, long at) {
    const auto index = static_cast<std::size_t>(at);
    const std::vector<AttributeSchema>& own = startup.spec.attributes;
    return index < own.size() ? own[index] : feature.added[index - own.size()];
  }

  // The values of the feature at index. With mayWait, an attribute the schema lacks answers false
  // (an "added" member may still define it); else it is refused.
  bool ReadValues(const Place& entry, const Place& place, int index, const std::string& type, bool mayWait) {
    const Startup& startup = KnownStartup(entry, index, type);
    bool known = true;
    std::vector<bool> given(startup.spec.attributes.size() + current_.added.size());
    Members(place, [&](const std::string& name, const Place& at) {
      PlannedFeature& feature = current_;
      const long schema = known ? FindSchema(startup, feature, name) : -1;
      if (schema < 0 && mayWait) {
        known = false;
        return cursor_->Skip();
      }
      if (schema < 0) Fail(at, "the type \"" + type + "\" has no attribute \"" + name + "\"");
      if (given[static_cast<std::size_t>(schema)]) Fail(at, "the member \"" + name + "\" appears twice");
      given[static_cast<std::size_t>(schema)] = true;
      ReadValue(at, SchemaAt(startup, feature, schema), index);
    });
    return known;
  }

  void ReadValue(const Place& place, const AttributeSchema& schema, int owner) {
    PlannedFeature& feature = current_;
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
    PlannedValue& value = current_.values[static_cast<std::size_t>(valueIndex)];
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
        if (cursor_->Peek() == Kind::kNull) {
          if (element < 0) Fail(place, "a single link holds a feature; leave the attribute out for none");
          cursor_->ReadNull();
          value.targets.push_back(-1);
        } else {
          // A link to a feature read before is set now, unless its ownership is checked at the end.
          const LinkTo link = LinkName(place);
          value.targets.push_back(component ? -1 : link.target);
          if (component || link.target < 0)
            pending_.push_back({Pending::What::kValue, owner, valueIndex, element, link});
          if (component) owned_.push_back(pending_.size() - 1);
        }
        break;
      case PlannedKind::kAttrRef: {
        std::optional<LinkTo> target;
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
        PlannedValue& reference = current_.values[static_cast<std::size_t>(valueIndex)];
        reference.targets.push_back(-1);
        reference.strings.push_back(std::move(*attribute));
        pending_.push_back({Pending::What::kReference, owner, valueIndex, element, *target});
        break;
      }
      case PlannedKind::kOctets:
        break;
    }
  }

  // --- Links, the part, ownership ----------------------------------------------------------------

  int FeatureCount() const { return builder_ ? builder_->Count() : 0; }

  // Indexes the feature's alias; false when another feature has it.
  bool AddAlias(std::string_view alias, int index) {
    if (FindAlias(alias) >= 0) return false;
    aliases_.Insert(std::hash<std::string_view>()(alias), index);
    return true;
  }
  // The feature read before whose alias is text, or -1 (the feature being read, whose alias is
  // indexed before its values are read last, is not found until it is made).
  int FindAlias(std::string_view text) const {
    const int count = FeatureCount();
    return aliases_.Find(std::hash<std::string_view>()(text),
                         [&](int index) { return index < count && AliasOf(index) == text; });
  }
  // The feature whose UUID is uuid (the one being read included), or -1.
  int FindUuid(const ZYMUuid& uuid) const {
    return uuids_.Find(UuidHash(uuid), [&](int index) { return UuidOf(index) == UuidKey(uuid); });
  }
  UuidKey UuidOf(int index) const {
    if (index == FeatureCount()) return UuidKey(current_.uuid);
    return UuidKey(builder_->UuidOf(index));
  }

  // A feature named by alias, or else by UUID; -1 for none.
  int Find(std::string_view text) const {
    if (const int found = FindAlias(text); found >= 0) return found;
    ZYMUuid uuid{};
    if (text.size() == 36 && ParseUuid(std::string(text), uuid)) {
      return FindUuid(uuid);
    }
    return -1;
  }
  int Resolve(const LinkTo& link, const std::string& pointer) const {
    const int found = link.target >= 0 ? link.target : Find(NameOf(link));
    if (found < 0) Fail(pointer, "no feature has the alias or UUID \"" + std::string(NameOf(link)) + "\"");
    return found;
  }

  void ResolveLinks() {
    for (Pending& pending : pending_) {
      const bool reference = pending.what == Pending::What::kReference;
      if (pending.link.target < 0) pending.link.target = Find(NameOf(pending.link));
      const int target = pending.link.target;
      if (target < 0) {
        Fail(PendingPointer(pending) + (reference ? "/feature" : ""),
             "no feature has the alias or UUID \"" + std::string(NameOf(pending.link)) + "\"");
      }
      if (pending.what == Pending::What::kPointedBy) {
        pointing_.emplace_back(pending.feature, target);
        continue;
      }
      builder_->SetTarget(pending.feature, pending.value, pending.element, target);
      if (!reference) continue;
      const std::string* referred = &builder_->ReferredName(pending.feature, pending.value, pending.element);
      if (!HasAttribute(target, *referred)) {
        Fail(PendingPointer(pending),
             "\"" + std::string(AliasOf(target)) + "\" has no attribute \"" + *referred + "\" to refer to");
      }
    }
  }

  void ReadPart(const Place& place) {
    if (cursor_->Peek() == Kind::kNull) return cursor_->ReadNull();
    LinkTo link;
    const std::string name = String(place);
    link.target = Find(name);
    if (link.target < 0) Fail(place, "no feature has the alias or UUID \"" + name + "\"");
    plan_.part = link.target;
    const std::string& type = TypeOf(plan_.part);
    if (!IsPartType(type)) {
      Fail(place, "the part \"" + std::string(AliasOf(plan_.part)) + "\" is of type \"" + type + "\", not a Part");
    }
  }

  // One father per feature, none for the part, and no cycle, in one pass over the fathers (no
  // recursion).
  void CheckOwnership() {
    std::vector<int> father(static_cast<std::size_t>(FeatureCount()), -1);
    for (std::size_t pendingIndex : owned_) {
      const Pending& owned = pending_[pendingIndex];
      const int element = owned.link.target;
      int& slot = father[static_cast<std::size_t>(element)];
      if (element == owned.feature) Fail(PendingPointer(owned), "a feature cannot own itself (an ownership cycle)");
      if (element == plan_.part) {
        Fail(PendingPointer(owned),
             "the part \"" + std::string(AliasOf(element)) + "\" cannot be owned (a part has no father)");
      }
      if (slot >= 0 && slot != owned.feature) {
        Fail(PendingPointer(owned), "\"" + std::string(AliasOf(element)) + "\" is owned by two features");
      }
      slot = owned.feature;
    }
    // 0: not seen, 1: on the walk now, 2: known to end at a root.
    std::vector<std::uint8_t> state(father.size(), 0);
    std::vector<int> walk;
    for (std::size_t start = 0; start < father.size(); ++start) {
      walk.clear();
      for (int at = static_cast<int>(start); at >= 0 && state[static_cast<std::size_t>(at)] != 2;
           at = father[static_cast<std::size_t>(at)]) {
        if (state[static_cast<std::size_t>(at)] == 1) {
          Fail("/features/" + std::to_string(at),
               "\"" + std::string(AliasOf(at)) + "\" is its own ancestor (an ownership cycle)");
        }
        state[static_cast<std::size_t>(at)] = 1;
        walk.push_back(at);
      }
      for (int at : walk) state[static_cast<std::size_t>(at)] = 2;
    }
    for (const GivenFather& given : fathersGiven_) {
      const std::string pointer = "/features/" + std::to_string(given.feature) + "/father";
      const int named = given.link.target == kNoFather ? -1 : Resolve(given.link, pointer);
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
      } else if (const Startup* startup = FindStartupOfType(type)) {
        type = startup->spec.supertype;
      } else {
        return false;
      }
    }
    return false;
  }

  bool HasAttribute(int index, const std::string& name) const { return builder_->HasAttribute(index, name); }

  void ReadNextNames(const Place& place) {
    Members(place, [&](const std::string& type, const Place& at) {
      // The pointer would hold the NUL too, so the place is the counters as a whole.
      if (type.find('\0') != std::string::npos) Fail(place, "a type name of the counters holds a NUL character");
      const int value = Integer(at);
      if (value < 0) Fail(at, "a name counter is not negative");
      if (!plan_.nextNames.emplace(type, value).second) Fail(at, "the member \"" + type + "\" appears twice");
    });
  }

  JsonCursor* cursor_;  // the file's, or one over a value copied out of it
  DocumentPlan plan_;   // the start-ups, the part, the counters (the features go to builder_)
  HeldStartups held_;   // the start-ups the file defines, until the document is made (outlives builder_)
  std::optional<ModelFileAccess::FeatureBuilder> builder_;  // the document, made as the features are read
  PlannedFeature current_;                                  // the feature being read
  std::size_t firstPending_ = 0;                            // its first pending link
  std::vector<int> positions_;
  std::map<std::pair<std::string, std::string>, std::size_t> fileStartups_;
  std::map<std::string, std::string> fileSupertypes_;
  // The start-ups the features are made from: held_'s, or the catalog's (which keeps them for the
  // life of the process).
  std::map<std::pair<std::string, std::string>, const Startup*> startupsUsed_;
  FeatureTable aliases_;  // every feature read, by its alias
  FeatureTable uuids_;    // the features the file gives a UUID, by it
  std::vector<Pending> pending_;
  std::vector<std::size_t> owned_;  // the pending links of component attributes
  std::vector<GivenFather> fathersGiven_;
  std::vector<std::pair<int, int>> pointing_;  // resolved pointing records
  std::string names_;                          // the names that links to features further on give
  std::string scratch_;
};

}  // namespace

PublicDocument ReadModel(JsonCursor& cursor, const std::string& fileName) {
  try {
    return PlanReader(cursor).Read();
  } catch (const ModelFileError& error) {
    throw error.InFile(fileName);
  }
}

}  // namespace qor::embedded::detail
