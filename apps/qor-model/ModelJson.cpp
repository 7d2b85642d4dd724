// A model file read as JSON: the attribute types of each feature, and the links it holds.
#include "ModelJson.h"

#include "QOREmbeddedModelFiles.h"

namespace qor::model_tool {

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
  static const Json kEmpty = Json::array();
  return object.contains(name) ? object.at(name) : kEmpty;
}

ModelSchemas::ModelSchemas(const Json& model) {
  for (const Json& startup : ListMember(model, "startups")) {
    startups_[{startup.at("type").get<std::string>(), startup.value("catalog", "")}] = &startup;
  }
}

std::map<std::string, std::string> ModelSchemas::Types(const Json& feature) const {
  std::map<std::string, std::string> types;
  auto learn = [&types](const Json& schema) {
    const std::string type = schema.at("type").get<std::string>();
    types[schema.at("name").get<std::string>()] =
        type == "list" ? "list<" + schema.at("elementType").get<std::string>() + ">" : type;
  };
  if (auto found = startups_.find({feature.at("type").get<std::string>(), feature.value("catalog", "")});
      found != startups_.end()) {
    for (const Json& schema : ListMember(*found->second, "attributes")) learn(schema);
  }
  for (const Json& schema : ListMember(feature, "added")) learn(schema);
  return types;
}

bool IsLinkType(const std::string& type) {
  for (const char* kind : {"specobject", "component", "attrref"}) {
    if (type == kind || type == "list<" + std::string(kind) + ">") return true;
  }
  return false;
}

long long CountLinks(const Json& model) {
  const ModelSchemas schemas(model);
  long long links = 0;
  auto count = [&links](const Json& value) {
    // A link names its feature; an attribute reference holds it in "feature".
    const Json& target = value.is_object() ? value.at("feature") : value;
    if (!target.is_null()) ++links;
  };
  for (const Json& feature : model.at("features")) {
    const std::map<std::string, std::string> types = schemas.Types(feature);
    if (!feature.contains("attributes")) continue;
    for (const auto& [name, value] : feature.at("attributes").items()) {
      auto type = types.find(name);
      if (type == types.end() || !IsLinkType(type->second)) continue;
      if (value.is_array()) {
        for (const Json& element : value) count(element);
      } else {
        count(value);
      }
    }
  }
  return links;
}

}  // namespace qor::model_tool
