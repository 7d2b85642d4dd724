// Writes a document of the embedded modeler as a model file: start-ups first (supertypes before
// their subtypes), then the features in the order they joined the document. The writer always
// writes the same canonical form (members in a fixed order, every value in one spelling), so a
// file that was written, loaded and written again comes out byte for byte the same.
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "FeatureModeler.m/src/Document.h"
#include "FeatureModeler.m/src/Feature.h"
#include "FeatureModeler.m/src/StartupCatalog.h"
#include "ModelFileFormat.h"
#include "QOREmbeddedModelFiles.h"
#include "Utf8.h"

namespace qor::embedded::detail {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Refuse(const std::string& location, const std::string& reason) {
  throw ModelFileError("", location, reason);
}

// Strings go into the file as they are: one that is not UTF-8 would not be JSON.
std::string Checked(std::string_view text, const std::string& location) {
  if (!IsValidUtf8(text)) Refuse(location, "the text is not valid UTF-8 and cannot be written");
  return std::string(text);
}

Json SchemaJson(const AttributeSchema& attribute, const std::string& location) {
  Json json;
  json["name"] = Checked(attribute.name, location);
  json["type"] = TypeCodeName(attribute.type);
  if (attribute.type == tk_list) json["elementType"] = TypeCodeName(attribute.elementType);
  if (attribute.kind != 0) json["kind"] = attribute.kind;
  return json;
}

// Reals that JSON numbers cannot hold are written as the strings the reader takes back.
Json RealJson(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

std::string HexOf(const std::vector<std::uint8_t>& octets) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(octets.size() * 2);
  for (std::uint8_t octet : octets) {
    text.push_back(kDigits[octet >> 4]);
    text.push_back(kDigits[octet & 0x0F]);
  }
  return text;
}

}  // namespace

class ModelFileAccess::Writer {
 public:
  static constexpr std::size_t kPiece = 1 << 18;

  explicit Writer(const PublicDocument& document) : document_(Document::From(document.container.get())) {
    if (!document_) Refuse("", "the document is not one of the embedded modeler's");
  }

  // The text, handed to sink in pieces of about kPiece bytes (each piece whole JSON lines).
  void Write(const TextSink& sink) {
    CollectMembers();
    Json root;
    root["format"] = kModelFormatName;
    root["version"] = kModelFormatVersion;
    root["startups"] = Startups();
    root["part"] = document_->part_ ? Json(Reference(document_->part_)) : Json(nullptr);
    Json names = Json::object();
    // Sorted by type, so the counters come out in one order whatever the map's.
    std::map<std::string, int> counters(document_->nameCounters_.begin(), document_->nameCounters_.end());
    for (const auto& [type, counter] : counters) names[Checked(type, "/nextNames")] = counter;
    root["nextNames"] = std::move(names);
    root["features"] = Json::array();
    // The features last, each made and written on its own, so that no tree of the whole document
    // is held, nor the whole text: the bytes are those of the whole tree's dump (2 spaces an
    // indent, a feature two levels in).
    std::string text = root.dump(2);
    if (members_.empty()) return sink(text + "\n");
    const std::string_view emptyEnd = "[]\n}";
    text.resize(text.size() - emptyEnd.size());
    text += "[\n";
    // nlohmann's own serializer, as dump(2) uses it, writing into the text at the features' depth.
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(text), ' ');
    for (std::size_t i = 0; i < members_.size(); ++i) {
      text += i > 0 ? ",\n    " : "    ";
      serializer.dump(FeatureJson(*members_[i], i), true, false, 2, 4);
      if (text.size() >= kPiece) {
        sink(text);
        text.clear();
      }
    }
    text += "\n  ]\n}\n";
    sink(text);
  }

 private:
  void CollectMembers() {
    for (const auto& member : document_->Members()) {
      if (member) members_.push_back(member.get());
    }
    // Each pointing record, from the side of the feature that points: records of features of
    // another document are not among these, which the count of records shows.
    for (const Feature* member : members_) {
      for (const Feature* target : member->PointsAt()) pointing_[target].push_back(member);
    }
    aliases_.reserve(members_.size());
    for (std::size_t i = 0; i < members_.size(); ++i) {
      // Keyed by the features' own alias texts: the table is made once per save, beside the text.
      const std::string_view alias = members_[i]->AliasText();
      if (!IsValidUtf8(alias)) Checked(alias, "/features/" + std::to_string(i) + "/alias");
      if (!aliases_.emplace(alias, members_[i]).second) {
        const std::string location = "/features/" + std::to_string(i) + "/alias";
        Refuse(location, "the alias \"" + std::string(members_[i]->AliasText()) +
                             "\" is given to two features, so links to it could not be told apart");
      }
    }
  }

  // How the file names a feature of this document.
  std::string Reference(const Feature* feature) const { return std::string(feature->AliasText()); }

  // A link target, which must be a member of this document.
  Json TargetJson(const Feature* target, const std::string& location) const {
    if (!target) return nullptr;
    if (target->DocumentOf() != document_) {
      Refuse(location, "links to \"" + std::string(target->AliasText()) +
                           "\", a feature of another document, which a model file cannot hold");
    }
    return Reference(target);
  }

  // The start-up of every type the features use, and the start-ups of their supertypes, each
  // once and before its subtypes.
  Json Startups() {
    Json startups = Json::array();
    std::map<std::pair<std::string, std::string>, const Startup*> written;
    auto keyOf = [](const Startup& startup) { return std::make_pair(startup.spec.type, startup.spec.catalog); };
    for (std::size_t i = 0; i < members_.size(); ++i) {
      const Startup& own = *members_[i]->startup_;
      if (auto found = written.find(keyOf(own));
          found != written.end() && found->second != &own && !SameDefinition(found->second->spec, own.spec)) {
        Refuse("/features/" + std::to_string(i) + "/type",
               "features of type \"" + own.spec.type + "\" were made from two different definitions of it");
      }
      // Collect the chain upwards to the first start-up already written, write it downwards.
      // The catalog keeps every start-up for the life of the process, so plain pointers do.
      std::vector<const Startup*> chain;
      for (const Startup* next = members_[i]->startup_; next && !written.count(keyOf(*next));
           next = next->spec.supertype.empty() ? nullptr : FindStartupOfType(next->spec.supertype)) {
        chain.push_back(next);
      }
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        written.emplace(keyOf(**it), *it);
        startups.push_back(StartupJson((*it)->spec, startups.size()));
      }
    }
    return startups;
  }

  static Json StartupJson(const StartupSchema& spec, std::size_t index) {
    const std::string location = "/startups/" + std::to_string(index);
    Json json;
    json["type"] = Checked(spec.type, location + "/type");
    json["catalog"] = Checked(spec.catalog, location + "/catalog");
    json["supertype"] = Checked(spec.supertype, location + "/supertype");
    json["shapeModeler"] = spec.shapeModeler;
    Json attributes = Json::array();
    for (std::size_t i = 0; i < spec.attributes.size(); ++i) {
      attributes.push_back(SchemaJson(spec.attributes[i], location + "/attributes/" + std::to_string(i)));
    }
    json["attributes"] = std::move(attributes);
    return json;
  }

  Json FeatureJson(const Feature& feature, std::size_t index) const {
    const std::string location = "/features/" + std::to_string(index);
    Json json;
    json["type"] = feature.startup_->spec.type;
    json["catalog"] = feature.startup_->spec.catalog;
    json["name"] = Checked(feature.Name(), location + "/name");
    json["alias"] = std::string(feature.AliasText());
    json["uuid"] = UuidText(feature.uuid_);
    json["father"] = feature.father_ ? Json(Reference(feature.father_)) : Json(nullptr);
    json["upToDate"] = feature.upToDate_;
    const std::size_t schemaCount = feature.startup_->spec.attributes.size();
    Json added = Json::array();
    Json values = Json::object();
    for (std::size_t i = 0; i < feature.attributes_.size(); ++i) {
      const Attribute& attribute = feature.attributes_[i];
      const std::string name = Checked(attribute.Name(), location + "/attributes");
      if (i >= schemaCount) added.push_back(SchemaJson(attribute.Schema(), location + "/added"));
      if (!attribute.Assigned() && ValueIsEmpty(attribute)) continue;
      values[name] = ValueJson(attribute, location + "/attributes/" + name);
    }
    if (!added.empty()) json["added"] = std::move(added);
    Json pointedBy = Json::array();
    if (auto found = pointing_.find(&feature); found != pointing_.end()) {
      for (const Feature* pointing : found->second) pointedBy.push_back(Reference(pointing));
    }
    if (pointedBy.size() != feature.PointingRecords().size()) {
      Refuse(location + "/pointedBy", "a feature of another document points at \"" + std::string(feature.AliasText()) +
                                          "\", which a model file cannot hold");
    }
    if (!pointedBy.empty()) json["pointedBy"] = std::move(pointedBy);
    json["attributes"] = std::move(values);
    return json;
  }

  static bool ValueIsEmpty(const Attribute& attribute) {
    return attribute.VisitValue([](const auto& stored) {
      using Stored = std::decay_t<decltype(stored)>;
      if constexpr (IsVector<Stored>::value) {
        return stored.empty();
      } else {
        return true;  // an unassigned single value holds the empty value of its kind
      }
    });
  }

  template <class T>
  struct IsVector : std::false_type {};
  template <class T>
  struct IsVector<std::vector<T>> : std::true_type {};
  template <class T>
  struct IsVector<LinkList<T>> : std::true_type {};  // the link kinds' lists

  // One value of the attribute's kind, as the file writes it.
  template <class T>
  Json One(const Attribute& attribute, const std::string& location, const T& value) const {
    if constexpr (std::is_same_v<T, int>) {
      return attribute.Kind() == ValueKind::kBoolean ? Json(value != 0) : Json(value);
    } else if constexpr (std::is_same_v<T, double>) {
      return RealJson(value);
    } else if constexpr (std::is_same_v<T, ZYMUnicodeString>) {
      return Checked(value.Str(), location);
    } else if constexpr (std::is_same_v<T, Feature*>) {
      return TargetJson(value, location);
    } else if constexpr (std::is_same_v<T, ZYMILinkableObject_var>) {
      if (!value) return nullptr;
      return Checked(value->GetIdentifier().Str(), location);
    } else {
      Json json;
      json["feature"] = TargetJson(value.feature, location);
      json["attribute"] = Checked(value.name, location);
      return json;
    }
  }

  Json ValueJson(const Attribute& attribute, const std::string& location) const {
    return attribute.VisitValue([&](const auto& stored) -> Json {
      using Stored = std::decay_t<decltype(stored)>;
      if constexpr (std::is_same_v<Stored, std::vector<std::uint8_t>>) {
        return HexOf(stored);
      } else if constexpr (IsVector<Stored>::value) {
        Json list = Json::array();
        for (std::size_t i = 0; i < stored.size(); ++i) {
          list.push_back(One(attribute, location + "/" + std::to_string(i), stored[i]));
        }
        return list;
      } else {
        return One(attribute, location, stored);
      }
    });
  }

  Document* document_;
  std::vector<Feature*> members_;
  std::unordered_map<std::string_view, const Feature*> aliases_;
  std::unordered_map<const Feature*, std::vector<const Feature*>> pointing_;
};

std::string ModelFileAccess::Write(const PublicDocument& document) {
  std::string text;
  Writer(document).Write([&](std::string_view piece) { text += piece; });
  return text;
}

void ModelFileAccess::Write(const PublicDocument& document, const TextSink& sink) { Writer(document).Write(sink); }

}  // namespace qor::embedded::detail
