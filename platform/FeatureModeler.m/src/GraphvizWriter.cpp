// The picture of a document: a Graphviz graph of its features (boxes), their feature links
// (arrows named after the attribute), their ownership (bold arrows, "owns"), attribute references
// (dashed), external objects (ellipses), and the links that the cross-model guard refused (red,
// to a node that stands for the other model).
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "Document.h"
#include "Feature.h"
#include "LinkStorage.h"
#include "QOREmbeddedModel.h"

namespace qor::embedded {
namespace {

using detail::Attribute;
using detail::Feature;
using detail::ValueKind;

// A Graphviz double-quoted string.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// The pieces one after the other. (Built by appending: GCC 12 misjudges `"text" + string` at -O3.)
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

std::vector<ZYMILinkableObject*> ExternalObjects(const Attribute& attribute) {
  std::vector<ZYMILinkableObject*> objects;
  if (attribute.Holds<ZYMILinkableObject_var>()) {
    const auto& one = attribute.Value<ZYMILinkableObject_var>();
    if (!!one) objects.push_back(one.get());
  } else if (attribute.Holds<std::vector<ZYMILinkableObject_var>>()) {
    for (const auto& object : attribute.Value<std::vector<ZYMILinkableObject_var>>()) {
      if (!!object) objects.push_back(object.get());
    }
  }
  return objects;
}

// The picture of one document, written in one pass over its members: the nodes first, then for
// each member and attribute in order its ownership, links, attribute references and external
// objects, and last the refused links.
class GraphvizPicture {
 public:
  explicit GraphvizPicture(std::ostringstream& dot) : dot_(dot) {}

  // One box per member, named after the feature and its type.
  void Nodes(const detail::Document& container) {
    for (const ZYMVar<Feature>& member : container.Members()) {
      if (!member) continue;
      const std::string id = Join({"f", std::to_string(ids_.size() + 1)});
      ids_.emplace(member.get(), id);
      byAlias_.emplace(std::string(member->AliasText()), member.get());
      dot_ << "  " << id << " [label=" << Quoted(Join({member->Name(), "\n", member->IsA()})) << "];\n";
    }
  }

  // Everything each member's attributes hold, member by member, attribute by attribute.
  void Values(const detail::Document& container) {
    for (const ZYMVar<Feature>& member : container.Members()) {
      if (!member) continue;
      const std::string& from = ids_[member.get()];
      for (const Attribute& attribute : member->Attributes()) {
        if (attribute.IsComponent()) {
          Ownership(from, attribute);
        } else if (attribute.Links()) {
          Links(from, attribute);
        } else if (attribute.Kind() == ValueKind::kExternal) {
          Externals(from, attribute);
        }
      }
    }
  }

  // A red arrow from the feature whose attribute was being set to a node for the other model.
  void Refusals(const std::vector<RefusedLink>& refused) {
    int refusals = 0;
    for (const RefusedLink& link : refused) {
      auto owner = byAlias_.find(link.alias);
      if (owner == byAlias_.end()) continue;
      const std::string id = Join({"r", std::to_string(++refusals)});
      dot_ << "  " << id << " [shape=octagon, color=red, fontcolor=red, label=\"another model\"];\n";
      dot_ << "  " << ids_[owner->second] << " -> " << id
           << " [color=red, fontcolor=red, style=dashed, label=" << Quoted(Join({"refused: ", link.attribute}))
           << "];\n";
    }
  }

 private:
  // Bold "owns" arrows to the elements of a component attribute.
  void Ownership(const std::string& from, const Attribute& attribute) {
    detail::ForEachFeatureValue(attribute, [&](const Feature* element) {
      const auto to = ids_.find(element);
      if (to == ids_.end()) return;
      dot_ << "  " << from << " -> " << to->second
           << " [style=bold, label=" << Quoted(Join({"owns (", attribute.Name(), ")"})) << "];\n";
    });
  }

  // Arrows named after the attribute to the features it links to; dashed ones, naming the
  // attribute designated, for attribute references.
  void Links(const std::string& from, const Attribute& attribute) {
    detail::VisitLinkStorage(attribute, [&](const auto& stored) {
      auto draw = [&](const auto& value) {
        const auto to = ids_.find(detail::TargetOf(value));
        if (to == ids_.end()) return;
        dot_ << "  " << from << " -> " << to->second;
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, detail::AttributeReference>) {
          dot_ << " [style=dashed, label=" << Quoted(Join({attribute.Name(), " = .", value.name})) << "];\n";
        } else {
          dot_ << " [label=" << Quoted(attribute.Name()) << "];\n";
        }
      };
      if constexpr (detail::IsList<std::decay_t<decltype(stored)>>::value) {
        for (const auto& value : stored) draw(value);
      } else {
        draw(stored);
      }
    });
  }

  // An ellipse per external object, with a dotted arrow named after the attribute.
  void Externals(const std::string& from, const Attribute& attribute) {
    for (ZYMILinkableObject* object : ExternalObjects(attribute)) {
      const std::string id = Join({"x", std::to_string(++externals_)});
      dot_ << "  " << id << " [shape=ellipse, label=" << Quoted(object->GetIdentifier().Str()) << "];\n";
      dot_ << "  " << from << " -> " << id << " [style=dotted, label=" << Quoted(attribute.Name()) << "];\n";
    }
  }

  std::ostringstream& dot_;
  std::map<const Feature*, std::string> ids_;
  std::map<std::string, const Feature*> byAlias_;
  int externals_ = 0;
};

}  // namespace

std::string DescribeAsGraphviz(const Document& document, const std::vector<RefusedLink>& refused) {
  detail::Document* container = detail::Document::From(document.container);
  std::ostringstream dot;
  dot << "digraph " << Quoted(document.part ? document.part->GetDisplayName().Str() : "document") << " {\n"
      << "  rankdir=LR;\n  node [shape=box, fontname=\"Helvetica\"];\n  edge [fontname=\"Helvetica\", fontsize=10];\n";
  if (!container) return dot.str() + "}\n";

  GraphvizPicture picture(dot);
  picture.Nodes(*container);
  picture.Values(*container);
  picture.Refusals(refused);
  dot << "}\n";
  return dot.str();
}

}  // namespace qor::embedded
