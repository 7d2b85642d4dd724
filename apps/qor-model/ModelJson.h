// A model file read as JSON, for the commands that count or list what it holds. The file is
// loaded first (so it is whole and sound); this view only reads it.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace qor::model_tool {

using Json = nlohmann::json;

// The JSON of a model file's text; the text was loaded already, so it parses.
Json ParseModelJson(const std::string& text);
// The JSON of any text; raises ModelFileError naming fileName and the line and column at fault.
Json ParseJsonText(const std::string& text, const std::string& fileName);

// The attribute types of a model file's features: "long", "list<component>", ...
class ModelSchemas {
 public:
  explicit ModelSchemas(const Json& model);
  // The type of each attribute of the feature, by name: its start-up's, then those added to it.
  std::map<std::string, std::string> Types(const Json& feature) const;

 private:
  std::map<std::pair<std::string, std::string>, const Json*> startups_;
};

// A member of a JSON object, or an empty array when the object lacks it.
const Json& ListMember(const Json& object, const char* name);

// True for the attribute types whose values designate features: feature links, components and
// attribute references, single or in lists.
bool IsLinkType(const std::string& type);

// The number of links of a model file: every feature that a feature link, an element of a link
// list, a component element or an attribute reference designates; empty positions are not links.
// `stats`, `check` and `import` count links this one way.
long long CountLinks(const Json& model);

}  // namespace qor::model_tool
