// A model file read as JSON: the attribute types of each feature, and the links it holds.
#include "ModelJson.h"

#include <istream>
#include <optional>

#include "QOREmbeddedModelFiles.h"

namespace qor::model_tool {

// Parses model text and works out, from the attribute types, which values are links to features.
// The schemas are indexed by start-up, a feature's types are looked up there and completed with
// its own, and the link counts rest on those types. The index holds pointers into the JSON it was
// built from, so that JSON must outlive it and stay unchanged. Features can be taken from a
// complete tree or one at a time from a stream.
Json ParseModelJson(const std::string& text) { return Json::parse(text); }

Json ParseJsonText(const std::string& text, const std::string& fileName) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& error) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < error.byte && i < text.size(); ++i) {
      column = text[i] == '\n' ? 1 : column + 1;
      if (text[i] == '\n') ++line;
    }
    throw qor::embedded::ModelFileError(fileName, static_cast<int>(line), static_cast<int>(column), "not JSON");
  }
}

const Json& ListMember(const Json& object, const char* name) {
  // Static, because a reference to it is returned and must stay valid after the call.
  static const Json kEmpty = Json::array();
  return object.contains(name) ? object.at(name) : kEmpty;
}

ModelSchemas::ModelSchemas(const Json& model) {
  for (const Json& startup : ListMember(model, "startups")) {
    // A start-up without a catalog is filed under an empty one, and Types looks features up the
    // same way. If a type and catalog pair occurs twice, the later start-up replaces the earlier.
    startups_[{startup.at("type").get<std::string>(), startup.value("catalog", "")}] = &startup;
  }
}

std::map<std::string, std::string> ModelSchemas::Types(const Json& feature) const {
  std::map<std::string, std::string> types;
  auto learn = [&types](const Json& schema) {
    const std::string type = schema.at("type").get<std::string>();
    // A list's type is joined with that of its elements: "list" with elementType "component" gives
    // "list<component>", the form IsLinkType tests for.
    types[schema.at("name").get<std::string>()] =
        type == "list" ? "list<" + schema.at("elementType").get<std::string>() + ">" : type;
  };
  if (auto found = startups_.find({feature.at("type").get<std::string>(), feature.value("catalog", "")});
      found != startups_.end()) {
    for (const Json& schema : ListMember(*found->second, "attributes")) learn(schema);
  }
  // Read after the start-up's attributes, so an added attribute of the same name overrides the
  // start-up's type.
  for (const Json& schema : ListMember(feature, "added")) learn(schema);
  return types;
}

bool IsLinkType(const std::string& type) {
  for (const char* kind : {"specobject", "component", "attrref"}) {
    if (type == kind || type == "list<" + std::string(kind) + ">") return true;
  }
  return false;
}

long long CountLinks(const ModelSchemas& schemas, const Json& feature) {
  long long links = 0;
  auto count = [&links](const Json& value) {
    // A link names its feature; an attribute reference holds it in "feature".
    const Json& target = value.is_object() ? value.at("feature") : value;
    if (!target.is_null()) ++links;
  };
  const std::map<std::string, std::string> types = schemas.Types(feature);
  if (!feature.contains("attributes")) return 0;
  for (const auto& [name, value] : feature.at("attributes").items()) {
    auto type = types.find(name);
    if (type == types.end() || !IsLinkType(type->second)) continue;
    if (value.is_array()) {
      for (const Json& element : value) count(element);
    } else {
      count(value);
    }
  }
  return links;
}

long long CountLinks(const Json& model) {
  const ModelSchemas schemas(model);
  long long links = 0;
  for (const Json& feature : model.at("features")) links += CountLinks(schemas, feature);
  return links;
}

std::size_t EachFeature(std::istream& in, const std::function<void(const ModelSchemas&, const Json&)>& each) {
  // The parser's depths: 1 for the members of the file's object, 2 for the elements of its arrays.
  std::string member;
  Json startups;  // {"startups": [...]}, once read: what ModelSchemas reads
  std::optional<ModelSchemas> schemas;
  Json model = Json::parse(in, [&](int depth, Json::parse_event_t event, Json& parsed) {
    // Taking keys at depth 1 alone keeps a nested key called "features" from being mistaken for
    // the file's member.
    if (depth == 1 && event == Json::parse_event_t::key) {
      member = parsed.get<std::string>();
    } else if (depth == 1 && member == "startups" &&
               (event == Json::parse_event_t::array_end || event == Json::parse_event_t::value)) {
      // The schemas point into this copy, which lives until the function ends; the parser's own
      // value may move while parsing goes on.
      startups = Json{{"startups", parsed}};
      schemas.emplace(startups);
    } else if (depth == 2 && member == "features" && event == Json::parse_event_t::object_end && schemas) {
      each(*schemas, parsed);
      return false;  // dropped: counted
    }
    return true;
  });
  // Features given before the start-ups were kept.
  if (!schemas) schemas.emplace(model);
  // Features already streamed were dropped from model, so this loop meets just the kept ones and
  // none is passed on twice.
  for (const Json& feature : ListMember(model, "features")) each(*schemas, feature);
  return ListMember(startups.is_null() ? model : startups, "startups").size();
}

}  // namespace qor::model_tool
