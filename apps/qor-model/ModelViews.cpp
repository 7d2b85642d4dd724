// show, dot and stats: views of a model file, made from the loaded document.
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "QOREmbeddedNavigation.h"
#include "QORUtNavigationServices.h"
#include "QORUtSpecManagement.h"

namespace qor::model_tool {

const char* const kShowHelp = R"(usage: qor-model show FILE

Loads the model file and prints its navigation tree, every node expanded: one tree for the part
and one for each feature that no feature owns, one line per feature, four spaces per level.
)";

const char* const kDotHelp = R"(usage: qor-model dot FILE

Loads the model file and prints it as a Graphviz graph: features, feature links, ownership,
attribute references and external objects. Render it with: dot -Tsvg OUT.dot -o OUT.svg
)";

const char* const kStatsHelp = R"(usage: qor-model stats FILE

Loads the model file and prints the number of start-ups and features, the features by type, and
the assigned attribute values by kind (a list counts once, its elements beside it).
)";

std::string SingleFile(const Arguments& arguments, const char* command) {
  if (arguments.size() == 1 && !arguments[0].empty() && arguments[0][0] != '-') return arguments[0];
  std::cerr << "qor-model " << command << ": expected one FILE (qor-model " << command << " --help)\n";
  return "";
}

namespace {

using namespace qor::embedded;

// The features of the document in member order.
ZYMListValZYMBaseUnknown_var Features(const Document& document) {
  ZYMListValZYMBaseUnknown_var features;
  QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(document.container.get()), "ZYMISpecObject",
                                                  features);
  return features;
}

}  // namespace

int Show(const Arguments& arguments) {
  const std::string file = SingleFile(arguments, "show");
  if (file.empty()) return 2;
  Document document = LoadDocument(file);
  ZYMListValZYMBaseUnknown_var features = Features(document);
  // The part first, then every other feature that no feature owns, each the root of a tree.
  std::vector<ZYMVar<ZYMNavigController>> trees;
  if (document.part) trees.push_back(CreateNavigController(document.part));
  for (int i = 1; i <= features.Size(); ++i) {
    if (ZYMBaseUnknown_var::equal_to(features[i].get(), document.part.get())) continue;
    if (!QORUtSpecManagement::GetOwner(features[i].get())) trees.push_back(CreateNavigController(features[i].get()));
  }
  std::vector<std::unique_ptr<ScopedNavigRegistration>> shown;
  for (auto& tree : trees) shown.push_back(std::make_unique<ScopedNavigRegistration>(tree.get()));
  // Only a feature that owns others has a node to expand (each lookup walks the trees).
  for (int i = 1; i <= features.Size(); ++i) {
    if (GetComponentChildren(features[i].get()).Size() > 0) QORUtNavigationServices::Expand(features[i]);
  }
  for (auto& tree : trees) std::cout << RenderNavigTree(tree.get());
  return 0;
}

int Dot(const Arguments& arguments) {
  const std::string file = SingleFile(arguments, "dot");
  if (file.empty()) return 2;
  Document document = LoadDocument(file);
  std::cout << DescribeAsGraphviz(document);
  return 0;
}

int Stats(const Arguments& arguments) {
  const std::string file = SingleFile(arguments, "stats");
  if (file.empty()) return 2;
  Document document = LoadDocument(file);  // the file is whole and sound before it is counted
  std::ifstream in(file, std::ios::binary);
  const nlohmann::json model = nlohmann::json::parse(in);

  const nlohmann::json none = nlohmann::json::array();
  auto listMember = [&none](const nlohmann::json& object, const char* name) -> const nlohmann::json& {
    return object.contains(name) ? object.at(name) : none;
  };
  std::map<std::pair<std::string, std::string>, const nlohmann::json*> startups;
  for (const auto& startup : listMember(model, "startups")) {
    startups[{startup.at("type").get<std::string>(), startup.value("catalog", "")}] = &startup;
  }
  std::map<std::string, int> byType;
  struct KindCount {
    long long values = 0;
    long long elements = 0;
  };
  std::map<std::string, KindCount> byKind;
  long long attributes = 0;
  for (const auto& feature : model.at("features")) {
    const std::string type = feature.at("type").get<std::string>();
    ++byType[type];
    std::map<std::string, std::string> kinds;
    auto learn = [&kinds](const nlohmann::json& schema) {
      const std::string typeName = schema.at("type").get<std::string>();
      kinds[schema.at("name").get<std::string>()] =
          typeName == "list" ? "list<" + schema.at("elementType").get<std::string>() + ">" : typeName;
    };
    if (auto found = startups.find({type, feature.value("catalog", "")}); found != startups.end()) {
      for (const auto& schema : listMember(*found->second, "attributes")) learn(schema);
    }
    for (const auto& schema : listMember(feature, "added")) learn(schema);
    attributes += static_cast<long long>(kinds.size());
    const nlohmann::json values = feature.value("attributes", nlohmann::json::object());
    for (const auto& [name, value] : values.items()) {
      KindCount& count = byKind[kinds[name]];
      ++count.values;
      if (value.is_array()) count.elements += static_cast<long long>(value.size());
    }
  }
  std::cout << "start-ups: " << listMember(model, "startups").size() << "\n";
  std::cout << "features: " << model.at("features").size() << "\n";
  std::cout << "attributes: " << attributes << "\n";
  std::cout << "features by type:\n";
  for (const auto& [type, count] : byType) std::cout << "  " << type << " " << count << "\n";
  std::cout << "values by kind:\n";
  for (const auto& [kind, count] : byKind) {
    std::cout << "  " << kind << " " << count.values;
    if (kind.rfind("list<", 0) == 0) std::cout << " (" << count.elements << " elements)";
    std::cout << "\n";
  }
  return 0;
}

}  // namespace qor::model_tool
