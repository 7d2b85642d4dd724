// show, dot and stats: views of a model file, made from the loaded document and its JSON.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Commands.h"
#include "ModelJson.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "QORUtSpecManagement.h"

namespace qor::model_tool {

// Prints three views of a model: an indented ownership tree, a Graphviz graph and a set of counts.
// Each command checks its arguments, loads the model, builds its output as one string and writes
// that at the end. The tree is walked on the loaded document, while the graph and the counts are
// taken from the file's JSON. For the graph, aliases and stated fathers are indexed first, then
// edges are read, then the shown features are chosen, and each stage relies on the one before.
// Ownership is walked with explicit stacks, so its depth does not use up the call stack.
const char* const kShowHelp = R"help(usage: qor-model show FILE

Loads the model file (FILE "-": standard input) and prints its navigation tree, every node
expanded: one tree for the part and one for each feature that no feature owns, one line per
feature, four spaces per level, "[-] " before a feature that owns others. Below level 32 the
indentation stays that of level 32 and the line ends with its level: "    L40 (level 40)" then. The
time it takes grows with the size of the model alone, however deep its ownership goes.
)help";

const char* const kDotHelp = R"(usage: qor-model dot FILE [--focus FEATURE] [--depth N] [--rankdir DIR] [--no-clusters]

Loads the model file (FILE "-": standard input) and prints it as a Graphviz graph: features
(boxes, name and type), feature links (arrows named after their attribute), attribute references
(dashed) and external objects (ellipses, dotted arrows). Render it with: dot -Tpng OUT.dot -o OUT.png

--focus FEATURE  only the feature (an alias or a display name) and what lies within N links of it,
                 either way, ownership included; the feature is drawn bold
--depth N        the N of --focus (default 1)
--rankdir DIR    the direction of the arrows: TB (default), LR, BT or RL
--no-clusters    ownership as bold "owns" arrows; by default the features a feature owns are
                 drawn inside a box labelled with their owner, nested as ownership nests
)";

const char* const kStatsHelp = R"(usage: qor-model stats FILE [--json]

Loads the model file (FILE "-": standard input) and prints the number of start-ups, features,
attributes and links, the features by type, and the assigned attribute values by kind (a list
counts once, its elements beside it).

--json  the same as one JSON object: {"startups", "features", "attributes", "links",
        "featuresByType": {TYPE: N}, "valuesByKind": {KIND: {"values", "elements"}}}
)";

namespace {

using namespace qor::embedded;

// The features of the document in member order.
ZYMListValZYMBaseUnknown_var Features(const Document& document) {
  ZYMListValZYMBaseUnknown_var features;
  QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(document.container.get()), "ZYMISpecObject",
                                                  features);
  return features;
}

// The deepest level that show indents.
constexpr std::size_t kDeepestIndent = 32;

// The tree below root as the navigation tree shows it with every node expanded, written with a
// stack of its own (no recursion on depth) and one listing of children per feature.
void PrintTree(const ZYMBaseUnknown_var& root, std::string& out) {
  struct Pending {
    ZYMBaseUnknown_var feature;
    std::size_t depth;
  };
  std::vector<Pending> stack{{root, 0}};
  while (!stack.empty()) {
    // Moved out before the pop, which destroys the stack's element; the pushes below may also
    // reallocate the stack.
    Pending next = std::move(stack.back());
    stack.pop_back();
    ZYMListValZYMBaseUnknown_var children = GetComponentChildren(next.feature.get());
    // Past kDeepestIndent levels the indentation stops growing (a chain 10^6 deep would otherwise
    // print 2 * 10^12 spaces) and the line ends with its level instead.
    out.append(4 * std::min(next.depth, kDeepestIndent), ' ');
    out += children.Size() > 0 ? "[-] " : "    ";
    out += QORUtSpecManagement::GetDisplayName(next.feature).Str();
    if (next.depth > kDeepestIndent) out += " (level " + std::to_string(next.depth) + ")";
    out += '\n';
    // The list counts from 1. Children go on in reverse so that the first is popped next, and its
    // whole subtree is printed before the second child.
    for (int i = children.Size(); i >= 1; --i) stack.push_back({children[i], next.depth + 1});
  }
}

// A Graphviz double-quoted string: JSON's escapes of a quote, a backslash and a line break are
// Graphviz's too (a label's "\n" is its line break).
std::string Quoted(const std::string& text) { return Json(text).dump(); }

// The picture of a model file, from its JSON.
class Picture {
 public:
  // An empty focus means the whole model is drawn, and depth then has no effect.
  struct Options {
    std::string focus;
    int depth = 1;
    std::string rankdir = "TB";
    bool clusters = true;
  };

  // The order matters. The alias and UUID indexes must be complete before fathers are resolved,
  // since a father may stand later in the file, and stated fathers must be in place before
  // ReadEdges, which fills in just the missing ones. The picture keeps a reference to model, so
  // the caller must keep it alive.
  Picture(const Json& model, Options options) : model_(model), options_(std::move(options)) {
    const Json& features = model.at("features");
    for (std::size_t i = 0; i < features.size(); ++i) {
      const Json& feature = features[i];
      // The name stands in for a missing alias. It is read even when there is an alias, so each
      // feature needs a name.
      aliases_.push_back(feature.value("alias", feature.at("name").get<std::string>()));
      // emplace does not overwrite, so when two features share an alias the first one keeps it.
      byAlias_.emplace(aliases_.back(), i);
      if (feature.contains("uuid")) byUuid_.emplace(feature.at("uuid").get<std::string>(), i);
    }
    father_.assign(features.size(), kNone);
    for (std::size_t i = 0; i < features.size(); ++i) {
      if (features[i].contains("father") && features[i].at("father").is_string()) {
        // A reference that matches no feature gives kNone, the same as having no father.
        father_[i] = Index(features[i].at("father").get<std::string>());
      }
    }
    ReadEdges();
  }

  // Raises std::runtime_error when the focus names no feature.
  std::string Dot() {
    // Must come first: both the nodes and the edges below read shown_.
    ChooseShown();
    std::string dot = "digraph model {\n  rankdir=" + options_.rankdir + ";\n";
    dot += "  node [shape=box, fontsize=10];\n  edge [fontsize=8];\n";
    Nodes(dot);
    for (const Edge& edge : edges_) {
      // The test against kNone comes before the lookup, because kNone is no valid index into
      // shown_. An edge to an external object needs just its source shown.
      if (!shown_[edge.from] || (edge.to != kNone && !shown_[edge.to])) continue;
      // With clusters, the nested boxes already show ownership, so the arrow would repeat it.
      if (edge.style == "owns" && options_.clusters) continue;
      // Appended piece by piece: GCC 12 misjudges `"text" + string` at -O3 (a false -Wrestrict).
      dot.append("  f").append(std::to_string(edge.from)).append(" -> ");
      // From feature 3, an edge to feature 7 reads "f3 -> f7" and one to external object 2 reads
      // "f3 -> x2"; Nodes declares the same identifiers.
      dot.append(edge.to == kNone ? "x" : "f").append(std::to_string(edge.to == kNone ? edge.external : edge.to));
      if (edge.style == "owns") {
        dot += " [style=bold, label=" + Quoted("owns (" + edge.label + ")") + "];\n";
      } else if (edge.style.empty()) {
        dot += " [label=" + Quoted(edge.label) + "];\n";
      } else {
        dot += " [style=" + edge.style + ", label=" + Quoted(edge.label) + "];\n";
      }
    }
    return dot + "}\n";
  }

 private:
  // The largest size_t, which no feature index reaches.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // external has a meaning just when to is kNone; for an edge between features it is 0.
  struct Edge {
    std::size_t from, to;  // feature indices; to is kNone for an external object
    std::size_t external;  // the external object's number
    std::string label;
    std::string style;  // "", "dashed", "dotted" or "owns"
  };

  std::size_t Index(const std::string& reference) const {
    // Aliases win: a string that is one feature's alias and another's UUID designates the first.
    if (auto found = byAlias_.find(reference); found != byAlias_.end()) return found->second;
    if (auto found = byUuid_.find(reference); found != byUuid_.end()) return found->second;
    return kNone;
  }

  void ReadEdges() {
    const ModelSchemas schemas(model_);
    const Json& features = model_.at("features");
    for (std::size_t i = 0; i < features.size(); ++i) {
      const std::map<std::string, std::string> types = schemas.Types(features[i]);
      if (!features[i].contains("attributes")) continue;
      for (const auto& [name, value] : features[i].at("attributes").items()) {
        auto type = types.find(name);
        // Without a type there is no telling whether the value is a link or plain data, so it is
        // not drawn.
        if (type == types.end()) continue;
        const std::string& kind = type->second;
        // Searching within the type matches both the single form and the list, "component" as well
        // as "list<component>".
        const bool owns = kind.find("component") != std::string::npos;
        const bool reference = kind.find("attrref") != std::string::npos;
        const bool external = kind.find("external") != std::string::npos;
        if (!owns && !reference && !external && !IsLinkType(kind)) continue;
        // Handles one value, so that a single attribute and each element of a list share the same
        // path. The name is captured by an explicit copy because C++17 does not let a lambda
        // capture a structured binding directly.
        auto draw = [&, name = name](const Json& one) {
          if (one.is_null()) return;
          if (external) {
            // Numbers start at 1, and a name met again keeps its first number, so its arrows lead
            // to one shared ellipse. The name with number n is stored at externalNames_[n - 1].
            auto [at, added] = externals_.emplace(one.get<std::string>(), externals_.size() + 1);
            if (added) externalNames_.push_back(one.get<std::string>());
            edges_.push_back({i, kNone, at->second, name, "dotted"});
            return;
          }
          const Json& target = reference ? one.at("feature") : one;
          if (target.is_null()) return;
          const std::size_t to = Index(target.get<std::string>());
          if (to == kNone) return;
          // A father stated in the file is kept; otherwise the first owner met in file order
          // becomes the father, so a feature lands in one cluster at most.
          if (owns && father_[to] == kNone) father_[to] = i;
          // An attribute reference also shows its target attribute: "width" referring to "d" is
          // labelled "width = .d".
          const std::string label = reference ? name + " = ." + one.at("attribute").get<std::string>() : name;
          edges_.push_back({i, to, 0, label, owns ? "owns" : reference ? "dashed" : ""});
        };
        if (value.is_array()) {
          for (const Json& element : value) draw(element);
        } else {
          draw(value);
        }
      }
    }
  }

  // Every feature, or those within depth links of the focus (a breadth-first walk both ways).
  void ChooseShown() {
    const std::size_t count = aliases_.size();
    if (options_.focus.empty()) {
      shown_.assign(count, true);
      return;
    }
    std::size_t focus = Index(options_.focus);
    // Tried when neither alias nor UUID matched. The loop ends at the first feature with that
    // display name, so later namesakes are not considered.
    for (std::size_t i = 0; focus == kNone && i < count; ++i) {
      if (model_.at("features")[i].at("name").get<std::string>() == options_.focus) focus = i;
    }
    if (focus == kNone) throw std::runtime_error("--focus: no feature \"" + options_.focus + "\" in the model");
    focus_ = focus;
    // Each edge is entered at both ends so that the walk ignores its direction. External objects
    // are left out, so two features that share one are not neighbours through it.
    std::vector<std::vector<std::size_t>> neighbours(count);
    for (const Edge& edge : edges_) {
      if (edge.to == kNone) continue;
      neighbours[edge.from].push_back(edge.to);
      neighbours[edge.to].push_back(edge.from);
    }
    // -1 marks a feature not reached yet, which doubles as the visited test.
    std::vector<int> distance(count, -1);
    std::deque<std::size_t> queue{focus};
    distance[focus] = 0;
    while (!queue.empty()) {
      const std::size_t next = queue.front();
      queue.pop_front();
      // Features at the limit are shown but not expanded. With depth 1 the focus has distance 0
      // and adds its neighbours at 1, where the walk stops; with depth 0 the focus stands alone.
      if (distance[next] >= options_.depth) continue;
      for (std::size_t neighbour : neighbours[next]) {
        // Skipping features already reached ends the walk on cycles and keeps the shortest
        // distance.
        if (distance[neighbour] >= 0) continue;
        distance[neighbour] = distance[next] + 1;
        queue.push_back(neighbour);
      }
    }
    shown_.assign(count, false);
    for (std::size_t i = 0; i < count; ++i) shown_[i] = distance[i] >= 0;
  }

  std::string NodeLine(std::size_t i, std::size_t indent) const {
    const Json& feature = model_.at("features")[i];
    std::string line(indent, ' ');
    line.append("f").append(std::to_string(i)).append(" [label=");
    // Quoted turns the line break into the two characters \n, which Graphviz draws as a second
    // line with the type.
    line += Quoted(feature.at("name").get<std::string>() + "\n" + feature.at("type").get<std::string>());
    // Without a focus, focus_ is kNone and matches no index, so nothing is bold.
    if (i == focus_) line += ", style=bold, penwidth=2";
    return line + "];\n";
  }

  // Two spaces per level of nesting, up to eight levels, so that the text stays linear in the
  // depth of ownership.
  static std::string Indent(std::size_t depth) { return std::string(2 * std::min<std::size_t>(depth, 8), ' '); }

  // The nodes; with clusters, each shown owner of shown features is a box around them, written
  // owner by owner with a stack of its own (no recursion on the depth of ownership).
  void Nodes(std::string& dot) {
    const std::size_t count = aliases_.size();
    std::vector<std::vector<std::size_t>> owned(count);
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < count; ++i) {
      if (!shown_[i]) continue;
      // Without clusters each shown feature counts as a root, which gives a flat list of nodes.
      const std::size_t father = options_.clusters ? father_[i] : kNone;
      if (father != kNone && shown_[father]) {
        owned[father].push_back(i);
      } else {
        // A feature whose owner is hidden becomes a root too, so narrowing to a focus does not
        // lose it.
        roots.push_back(i);
      }
    }
    // A feature is written, then (when it owns shown features) a cluster of what it owns.
    struct Step {
      std::size_t feature;
      bool close;
    };
    std::vector<Step> stack;
    // Pushed in reverse so that the first root is popped first and the output follows the file's
    // order.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) stack.push_back({*root, false});
    std::size_t depth = 1;
    while (!stack.empty()) {
      const Step step = stack.back();
      stack.pop_back();
      if (step.close) {
        // Lowered before the brace is written, so that the brace lines up with its "subgraph"
        // line.
        --depth;
        dot += Indent(depth) + "}\n";
        continue;
      }
      dot += NodeLine(step.feature, Indent(depth).size());
      if (owned[step.feature].empty()) continue;
      // Graphviz draws a subgraph as a box when its name starts with "cluster"; the feature's
      // index keeps the names distinct.
      dot += Indent(depth) + "subgraph cluster_" + std::to_string(step.feature) + " {\n" + Indent(depth + 1) +
             "label=" + Quoted(model_.at("features")[step.feature].at("name").get<std::string>()) +
             "; style=rounded;\n";
      ++depth;
      // The closing step goes below the children and is popped after all of them. If feature 0
      // owns 1 and 2, the stack holds close 0, then 2, then 1 on top, and the text runs f0, box
      // open, f1, f2, box closed.
      stack.push_back({step.feature, true});
      for (auto child = owned[step.feature].rbegin(); child != owned[step.feature].rend(); ++child) {
        stack.push_back({*child, false});
      }
    }
    // One slot more than there are names, because external numbers start at 1 and slot 0 stays
    // unused.
    std::vector<bool> externalShown(externalNames_.size() + 1, false);
    for (const Edge& edge : edges_) {
      // An external object is drawn just when a shown feature points to it, so a focused graph has
      // no stray ellipses.
      if (edge.to == kNone && shown_[edge.from]) externalShown[edge.external] = true;
    }
    for (std::size_t x = 1; x <= externalNames_.size(); ++x) {
      if (externalShown[x]) {
        dot += "  x" + std::to_string(x) + " [shape=ellipse, label=" + Quoted(externalNames_[x - 1]) + "];\n";
      }
    }
  }

  const Json& model_;
  Options options_;
  std::vector<std::string> aliases_;
  std::unordered_map<std::string, std::size_t> byAlias_, byUuid_;
  // The owner's index per feature, or kNone; it decides the nesting of clusters.
  std::vector<std::size_t> father_;
  std::vector<Edge> edges_;
  std::map<std::string, std::size_t> externals_;
  std::vector<std::string> externalNames_;
  // Empty until ChooseShown has run, then one flag per feature.
  std::vector<bool> shown_;
  std::size_t focus_ = kNone;
};

}  // namespace

int Show(const Arguments& arguments) {
  const CommandLine line = ParseCommandLine(arguments, "show", {}, {}, 1, 1);
  if (!line.ok) return kUsageStatus;
  Document document = LoadInput(line.operands[0]);
  ZYMListValZYMBaseUnknown_var features = Features(document);
  // The part first, then every other feature that no feature owns, each the root of a tree.
  std::string out;
  if (document.part) PrintTree(ZYMBaseUnknown_var(document.part.get()), out);
  for (int i = 1; i <= features.Size(); ++i) {
    // The part's tree has been printed above, and a second one would repeat it.
    if (ZYMBaseUnknown_var::equal_to(features[i].get(), document.part.get())) continue;
    // An owned feature already appears within its owner's tree.
    if (!QORUtSpecManagement::GetOwner(features[i].get())) PrintTree(features[i], out);
  }
  WriteOutput("-", out);
  return 0;
}

int Dot(const Arguments& arguments) {
  const CommandLine line =
      ParseCommandLine(arguments, "dot", {"--no-clusters"}, {"--focus", "--depth", "--rankdir"}, 1, 1);
  if (!line.ok) return kUsageStatus;
  Picture::Options options;
  options.focus = line.Value("--focus");
  options.rankdir = line.Value("--rankdir", "TB");
  options.clusters = !line.Has("--no-clusters");
  const std::string depth = line.Value("--depth", "1");
  // Digits alone rule out signs and spaces, and at most six of them, up to 999999, keep std::stoi
  // below within the range of int.
  const bool depthOk = !depth.empty() && depth.size() < 7 && std::all_of(depth.begin(), depth.end(), ::isdigit);
  const std::set<std::string> directions = {"TB", "LR", "BT", "RL"};
  // A depth without a focus is refused, since the depth does nothing but limit the walk from the
  // focus.
  if (!depthOk || !directions.count(options.rankdir) || (line.Has("--depth") && options.focus.empty())) {
    std::cerr << "qor-model dot: --depth takes a number and needs --focus; --rankdir takes TB, LR, BT or RL "
                 "(qor-model dot --help)\n";
    return kUsageStatus;
  }
  options.depth = std::stoi(depth);
  // Read once and used for both the load and the JSON, because standard input could not be read
  // again.
  const std::string text = ReadInput(line.operands[0]);
  Document document = ReadModelText(text, InputName(line.operands[0]));  // whole and sound before it is drawn
  // A named variable, because Picture keeps a reference to it while Dot runs.
  const Json model = ParseModelJson(text);
  WriteOutput("-", Picture(model, options).Dot());
  return 0;
}

int Stats(const Arguments& arguments) {
  const CommandLine line = ParseCommandLine(arguments, "stats", {"--json"}, {}, 1, 1);
  if (!line.ok) return kUsageStatus;
  const std::string& input = line.operands[0];
  // Sorted maps give the counts a stable order, by type name and by kind.
  std::map<std::string, long long> byType;
  struct KindCount {
    long long values = 0;
    long long elements = 0;
  };
  std::map<std::string, KindCount> byKind;
  long long attributes = 0, links = 0;
  std::size_t features = 0;
  const auto count = [&](const ModelSchemas& schemas, const Json& feature) {
    ++features;
    ++byType[feature.at("type").get<std::string>()];
    std::map<std::string, std::string> kinds = schemas.Types(feature);
    // Taken before the loop below, whose lookups with kinds[name] could add entries and raise the
    // number. Attributes without a value are included here, but not among the values by kind.
    attributes += static_cast<long long>(kinds.size());
    links += CountLinks(schemas, feature);
    if (!feature.contains("attributes")) return;
    for (const auto& [name, value] : feature.at("attributes").items()) {
      KindCount& kind = byKind[kinds[name]];
      ++kind.values;
      // Empty positions count as elements though not as links: a component list of "A", null and
      // "B" adds 1 value, 3 elements and 2 links.
      if (value.is_array()) kind.elements += static_cast<long long>(value.size());
    }
  };
  // Whole and sound before it is counted; then counted a feature at a time. A file is read twice
  // (each time as a stream), standard input or a pipe once, whole.
  std::size_t startups = 0;
  std::error_code error;
  // With an error code the test does not throw on a path it cannot examine; it yields false and
  // the other branch reads the input.
  if (input != "-" && std::filesystem::is_regular_file(input, error)) {
    LoadInput(input);
    // A fresh stream, so that counting starts at the beginning of the file again.
    std::ifstream in(input, std::ios::binary);
    startups = EachFeature(in, count);
  } else {
    std::istringstream in(ReadInput(input));
    // str() returns the whole text without moving the read position, so EachFeature still starts
    // at the first character.
    ReadModelText(in.str(), InputName(input));
    startups = EachFeature(in, count);
  }
  if (line.Has("--json")) {
    Json json = {{"startups", startups},
                 {"features", features},
                 {"attributes", attributes},
                 {"links", links},
                 {"featuresByType", Json::object()},
                 {"valuesByKind", Json::object()}};
    for (const auto& [type, count] : byType) json["featuresByType"][type] = count;
    for (const auto& [kind, count] : byKind) {
      json["valuesByKind"][kind] = {{"values", count.values}, {"elements", count.elements}};
    }
    WriteOutput("-", json.dump(2) + "\n");
    return 0;
  }
  std::string out = "start-ups: " + std::to_string(startups) + "\nfeatures: " + std::to_string(features) +
                    "\nattributes: " + std::to_string(attributes) + "\nlinks: " + std::to_string(links) +
                    "\nfeatures by type:\n";
  for (const auto& [type, count] : byType) out += "  " + type + " " + std::to_string(count) + "\n";
  out += "values by kind:\n";
  for (const auto& [kind, count] : byKind) {
    out += "  " + kind + " " + std::to_string(count.values);
    // rfind with position 0 tests for a prefix; for single values the element count says nothing
    // and is left out.
    if (kind.rfind("list<", 0) == 0) out += " (" + std::to_string(count.elements) + " elements)";
    out += "\n";
  }
  WriteOutput("-", out);
  return 0;
}

}  // namespace qor::model_tool
