// The picture of a document: a Graphviz graph of its features (boxes), their feature links
// (arrows named after the attribute), their ownership (bold arrows, "owns"), attribute references
// (dashed), external objects (ellipses), and the links that the cross-model guard refused (red,
// to a node that stands for the other model).
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "Document.h"
#include "Feature.h"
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

// The features an attribute links to, in order, whether it is single or a list.
std::vector<Feature*> LinkedFeatures(const Attribute& attribute) {
  std::vector<Feature*> targets;
  if (const auto* one = std::get_if<Feature*>(&attribute.value)) {
    if (*one) targets.push_back(*one);
  } else if (const auto* many = std::get_if<std::vector<Feature*>>(&attribute.value)) {
    for (Feature* target : *many) {
      if (target) targets.push_back(target);
    }
  }
  return targets;
}

std::vector<const detail::AttributeReference*> References(const Attribute& attribute) {
  std::vector<const detail::AttributeReference*> references;
  if (const auto* one = std::get_if<detail::AttributeReference>(&attribute.value)) {
    if (one->feature) references.push_back(one);
  } else if (const auto* many = std::get_if<std::vector<detail::AttributeReference>>(&attribute.value)) {
    for (const auto& reference : *many) {
      if (reference.feature) references.push_back(&reference);
    }
  }
  return references;
}

std::vector<ZYMILinkableObject*> ExternalObjects(const Attribute& attribute) {
  std::vector<ZYMILinkableObject*> objects;
  if (const auto* one = std::get_if<ZYMILinkableObject_var>(&attribute.value)) {
    if (!!*one) objects.push_back(one->get());
  } else if (const auto* many = std::get_if<std::vector<ZYMILinkableObject_var>>(&attribute.value)) {
    for (const auto& object : *many) {
      if (!!object) objects.push_back(object.get());
    }
  }
  return objects;
}

// Undoes the JSON string escapes of an event line's piece (\" \\ \n \t \r \b \f \/ and \uXXXX of
// ASCII characters; other \u escapes become '?').
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char escape = text[++i];
    switch (escape) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u':
        if (i + 4 < text.size()) {
          const unsigned long code = std::stoul(std::string(text.substr(i + 1, 4)), nullptr, 16);
          out += code < 0x80 ? static_cast<char>(code) : '?';
          i += 4;
        }
        break;
      default:
        out += escape;
    }
  }
  return out;
}

}  // namespace

std::vector<RefusedLink> ReadRefusedLinks(const std::string& eventLogPath) {
  static constexpr std::string_view kPrefix =
      "{\"error\":\"Setting a feature from a different model into the attribute ";
  static constexpr std::string_view kSuffix = "\"}";
  static constexpr std::string_view kSeparator = " of ";
  std::vector<RefusedLink> refused;
  std::ifstream log(eventLogPath);
  std::string line;
  while (std::getline(log, line)) {
    std::string_view text(line);
    if (text.substr(0, kPrefix.size()) != kPrefix || text.size() < kPrefix.size() + kSuffix.size()) continue;
    if (text.substr(text.size() - kSuffix.size()) != kSuffix) continue;
    text = text.substr(kPrefix.size(), text.size() - kPrefix.size() - kSuffix.size());
    // The alias is the last piece: an attribute name may itself hold " of ".
    const std::size_t separator = text.rfind(kSeparator);
    if (separator == std::string_view::npos) continue;
    refused.push_back({Unescaped(text.substr(separator + kSeparator.size())), Unescaped(text.substr(0, separator))});
  }
  return refused;
}

std::string DescribeAsGraphviz(const Document& document, const std::vector<RefusedLink>& refused) {
  detail::Document* container = detail::Document::From(document.container);
  std::ostringstream dot;
  dot << "digraph " << Quoted(document.part ? document.part->GetDisplayName().Str() : "document") << " {\n"
      << "  rankdir=LR;\n  node [shape=box, fontname=\"Helvetica\"];\n  edge [fontname=\"Helvetica\", fontsize=10];\n";
  if (!container) return dot.str() + "}\n";

  std::map<const Feature*, std::string> ids;
  std::map<std::string, const Feature*> byAlias;
  for (const ZYMVar<Feature>& member : container->Members()) {
    if (!member) continue;
    const std::string id = Join({"f", std::to_string(ids.size() + 1)});
    ids.emplace(member.get(), id);
    byAlias.emplace(member->AliasText(), member.get());
    dot << "  " << id << " [label=" << Quoted(Join({member->Name(), "\n", member->IsA()})) << "];\n";
  }
  int externals = 0;
  for (const ZYMVar<Feature>& member : container->Members()) {
    if (!member) continue;
    const std::string& from = ids[member.get()];
    for (const Attribute& attribute : member->Attributes()) {
      for (Feature* target : LinkedFeatures(attribute)) {
        auto to = ids.find(target);
        if (to == ids.end()) continue;
        if (attribute.Kind() == ValueKind::kComponent) {
          dot << "  " << from << " -> " << to->second
              << " [style=bold, label=" << Quoted(Join({"owns (", attribute.Name(), ")"})) << "];\n";
        } else {
          dot << "  " << from << " -> " << to->second << " [label=" << Quoted(attribute.Name()) << "];\n";
        }
      }
      for (const detail::AttributeReference* reference : References(attribute)) {
        auto to = ids.find(reference->feature);
        if (to == ids.end()) continue;
        dot << "  " << from << " -> " << to->second
            << " [style=dashed, label=" << Quoted(Join({attribute.Name(), " = .", reference->name})) << "];\n";
      }
      for (ZYMILinkableObject* object : ExternalObjects(attribute)) {
        const std::string id = Join({"x", std::to_string(++externals)});
        dot << "  " << id << " [shape=ellipse, label=" << Quoted(object->GetIdentifier().Str()) << "];\n";
        dot << "  " << from << " -> " << id << " [style=dotted, label=" << Quoted(attribute.Name()) << "];\n";
      }
    }
  }
  int refusals = 0;
  for (const RefusedLink& link : refused) {
    auto owner = byAlias.find(link.alias);
    if (owner == byAlias.end()) continue;
    const std::string id = Join({"r", std::to_string(++refusals)});
    dot << "  " << id << " [shape=octagon, color=red, fontcolor=red, label=\"another model\"];\n";
    dot << "  " << ids[owner->second] << " -> " << id
        << " [color=red, fontcolor=red, style=dashed, label=" << Quoted(Join({"refused: ", link.attribute})) << "];\n";
  }
  dot << "}\n";
  return dot.str();
}

}  // namespace qor::embedded
