// A model file read as JSON, for the commands that count or list what it holds. The file is
// loaded first (so it is whole and sound); this view only reads it.
#pragma once

#include <functional>
#include <iosfwd>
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

// Reads a loaded model file's JSON from in one feature at a time: each feature is given to each,
// with the schemas of the file's start-ups, and dropped before the next is read, so that no tree of
// the whole file is made (a file that gives its features before its start-ups is held until they
// come). Returns the number of start-ups of the file.
std::size_t EachFeature(std::istream& in, const std::function<void(const ModelSchemas&, const Json&)>& each);

// A member of a JSON object, or an empty array when the object lacks it.
const Json& ListMember(const Json& object, const char* name);

// True for the attribute types whose values designate features: feature links, components and
// attribute references, single or in lists.
bool IsLinkType(const std::string& type);

// The number of links of a model file: every feature that a feature link, an element of a link
// list, a component element or an attribute reference designates; empty positions are not links.
// `stats`, `check` and `import` count links this one way.
long long CountLinks(const Json& model);
// The number of links of one feature of a model file, counted the same way.
long long CountLinks(const ModelSchemas& schemas, const Json& feature);

}  // namespace qor::model_tool
