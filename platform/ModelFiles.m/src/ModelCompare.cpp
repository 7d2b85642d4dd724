// Comparing two models through their model files: both are read into a light view (features by
// alias and UUID, each attribute with its schema type, each link resolved to a feature), features
// are matched by alias and then by UUID, and each matched pair is compared member by member and
// value by value. Links compare by the match (a link to a renamed feature that was matched by UUID
// is no difference). Every lookup is a hash lookup, so the cost is linear in the size of both.
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ModelFileFormat.h"
#include "QOREmbeddedModelFiles.h"

namespace qor::embedded {
namespace {

using Json = nlohmann::ordered_json;
using Kind = ModelDifference::Kind;

// A model file's text as JSON. Text that is not JSON gets the loader's own error (it fails on the
// text before it looks at anything else), so both say the same, at the same line and column.
Json ParseText(const std::string& text, const std::string& fileName) {
  try {
    return Json::parse(text);
  } catch (const Json::exception&) {
    ReadModelText(text, fileName);
    // Reached only if ReadModelText returns normally on text the parser refused; without this
    // throw the function would end with no value.
    throw ModelFileError(fileName, "", "not JSON");
  }
}

// Reads members of one file, naming the file and the JSON pointer of a value of the wrong shape.
class Shape {
 public:
  explicit Shape(const std::string& fileName) : fileName_(fileName) {}

  [[noreturn]] void Fail(const std::string& where, const std::string& reason) const {
    throw ModelFileError(fileName_, where, reason);
  }
  // A missing member comes back as the shared null, whose size is 0 and over which a loop makes no
  // pass, so callers can iterate over an optional array without asking first. A member that is
  // present must have the exact type: an explicit null where a string is expected fails. The
  // result is a reference into object, so it lives no longer than object does.
  const Json& Member(const Json& object, const char* name, Json::value_t type, const std::string& where) const {
    static const Json kNull;
    if (!object.contains(name)) return kNull;
    const Json& member = object.at(name);
    if (member.type() != type) Fail(where + "/" + name, "expected " + std::string(TypeName(type)));
    return member;
  }
  std::string String(const Json& object, const char* name, const std::string& where,
                     const std::string& fallback = "") const {
    const Json& member = Member(object, name, Json::value_t::string, where);
    return member.is_null() ? fallback : member.get<std::string>();
  }
  // A value of an attribute holds scalars, lists of them and attribute references, no deeper:
  // its text is then cheap and its walks are shallow.
  void Value(const Json& value, const std::string& where) const {
    // One container inside the outer list is accepted as long as it holds only scalars:
    // [{"feature":"A","attribute":"L"}] passes, while [{"feature":["A"]}] fails. This bound is
    // also what keeps the recursion of SameLink to one step.
    auto shallow = [&](const Json& one, int depth) {
      if (one.is_array() || one.is_object()) {
        if (depth == 0) Fail(where, "a value nested deeper than a model file's values");
        for (const Json& inner : one) {
          if (inner.is_array() || inner.is_object()) Fail(where, "a value nested deeper than a model file's values");
        }
      }
    };
    if (value.is_array()) {
      for (const Json& element : value) shallow(element, 1);
    } else {
      shallow(value, 1);
    }
  }

 private:
  // Knows the four types that Member is called with; the last branch calls everything else a
  // boolean, so a call with a fifth type needs its own name here.
  static const char* TypeName(Json::value_t type) {
    if (type == Json::value_t::string) return "a string";
    if (type == Json::value_t::array) return "an array";
    return type == Json::value_t::object ? "an object" : "a boolean";
  }
  // Held by reference: the string given to the constructor must outlive this object and the
  // ModelView that contains it.
  const std::string& fileName_;
};

// One attribute of a feature: its schema type as the file writes it ("long", "list<component>")
// and its value (null when unassigned).
struct AttributeView {
  std::string name;
  std::string type;    // empty when the file holds no schema for it
  bool links = false;  // a feature link or attribute reference (single or list)
  // Points into the parsed JSON of the file and does not own it, so that JSON must stay alive and
  // unchanged while the view is used.
  const Json* value = nullptr;
};

// Filled in two passes: ReadIdentity sets the names and the UUID, then ReadValues sets the links
// and the attributes. A feature index is a position in the same view's list and means nothing in
// the other file's view.
struct FeatureView {
  std::string alias, name, uuid, type, catalog;
  bool upToDate = false;
  int father = -1;  // a feature index
  std::vector<int> pointedBy;
  std::vector<AttributeView> attributes;  // schema order, then values without a schema
  // Attribute name to position in attributes. Positions stay valid because attributes are only
  // appended.
  std::unordered_map<std::string, std::size_t> attributeIndex;
};

// A whole file, read for comparing.
class ModelView {
 public:
  ModelView(const Json& root, const std::string& fileName) : shape_(fileName) {
    if (!root.is_object()) shape_.Fail("", "expected an object");
    const Json& features = shape_.Member(root, "features", Json::value_t::array, "");
    if (features.is_null()) shape_.Fail("", "no member \"features\"");
    // The start-ups must be read before the values, since ReadValues looks up the schema of each
    // feature's type in startups_.
    ReadStartups(root);
    features_.resize(features.size());
    // Identities are read for the whole list before the first value, because a link may name a
    // feature further down the file and Resolve finds only what is already in byAlias_ and
    // byUuid_.
    for (std::size_t i = 0; i < features.size(); ++i) ReadIdentity(features[i], i);
    for (std::size_t i = 0; i < features.size(); ++i) ReadValues(features[i], i);
    // Read without Member, which would refuse an explicit null. A part that is absent, null or not
    // a string gives -1.
    const Json& part = root.contains("part") ? root.at("part") : Json();
    part_ = part.is_string() ? Resolve(part.get<std::string>()) : -1;
  }

  const std::vector<FeatureView>& Features() const { return features_; }
  int Part() const { return part_; }
  int ByAlias(const std::string& alias) const {
    auto found = byAlias_.find(alias);
    return found == byAlias_.end() ? -1 : found->second;
  }
  int ByUuid(const std::string& uuid) const {
    auto found = byUuid_.find(uuid);
    return found == byUuid_.end() ? -1 : found->second;
  }
  // A link's feature: by alias first, then by UUID; -1 for none or an unknown name.
  int Resolve(const std::string& reference) const {
    const int byAlias = ByAlias(reference);
    // Aliases are compared with their case, UUIDs in lower case, the form in which ReadIdentity
    // stores them. If a reference fits one feature's alias and another's UUID, the alias wins.
    return byAlias >= 0 ? byAlias : ByUuid(Lower(reference));
  }

 private:
  struct Schema {
    std::string name, type;
  };

  static std::string Lower(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  std::vector<Schema> Schemas(const Json& list, const std::string& where) const {
    std::vector<Schema> schemas;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = where + "/" + std::to_string(i);
      if (!list[i].is_object()) shape_.Fail(at, "expected an object");
      std::string type = shape_.String(list[i], "type", at);
      // A list's schema is folded into one text, so type "list" with elementType "component"
      // becomes "list<component>". Comparing two types is then one string comparison, and a search
      // for "component" finds both the single and the list form.
      if (type == "list") type = "list<" + shape_.String(list[i], "elementType", at) + ">";
      schemas.push_back({shape_.String(list[i], "name", at), type});
    }
    return schemas;
  }

  void ReadStartups(const Json& root) {
    const Json& startups = shape_.Member(root, "startups", Json::value_t::array, "");
    for (std::size_t i = 0; i < startups.size(); ++i) {
      const std::string at = "/startups/" + std::to_string(i);
      if (!startups[i].is_object()) shape_.Fail(at, "expected an object");
      // ReadValues builds the same "catalog:type" key from a feature, so both must change
      // together. A missing catalog gives a key such as ":Pad" on both sides. If two start-ups
      // share a key, the later one replaces the earlier.
      const std::string key = shape_.String(startups[i], "catalog", at) + ":" + shape_.String(startups[i], "type", at);
      startups_[key] = Schemas(shape_.Member(startups[i], "attributes", Json::value_t::array, at), at + "/attributes");
    }
  }

  void ReadIdentity(const Json& node, std::size_t index) {
    const std::string at = "/features/" + std::to_string(index);
    if (!node.is_object()) shape_.Fail(at, "expected an object");
    FeatureView& feature = features_[index];
    feature.type = shape_.String(node, "type", at);
    feature.catalog = shape_.String(node, "catalog", at);
    feature.name = shape_.String(node, "name", at);
    // A feature without an alias goes by its name. The result must be unique in the file, so two
    // features with neither alias nor name clash on the empty alias, and the second one is
    // refused.
    feature.alias = shape_.String(node, "alias", at, feature.name);
    feature.uuid = Lower(shape_.String(node, "uuid", at));
    const Json& upToDate = shape_.Member(node, "upToDate", Json::value_t::boolean, at);
    // A missing flag counts as false, so a file that leaves it out equals one that writes false.
    feature.upToDate = upToDate.is_boolean() && upToDate.get<bool>();
    const int id = static_cast<int>(index);
    if (!byAlias_.emplace(feature.alias, id).second) shape_.Fail(at + "/alias", "a repeated alias");
    // A repeated UUID is no error, unlike a repeated alias: emplace keeps the first feature that
    // had it. Empty UUIDs stay out, or features without one would be matched with each other.
    if (!feature.uuid.empty()) byUuid_.emplace(feature.uuid, id);
  }

  void ReadValues(const Json& node, std::size_t index) {
    const std::string at = "/features/" + std::to_string(index);
    FeatureView& feature = features_[index];
    // The first schema to give a name wins; later calls with that name change nothing. Hence the
    // order below: start-up, then the feature's own additions, then bare values, whose empty type
    // must not replace a known one.
    auto addSchema = [&feature](const Schema& schema) {
      if (feature.attributeIndex.emplace(schema.name, feature.attributes.size()).second) {
        AttributeView view{schema.name, schema.type};
        // A substring search, so that "list<component>" counts as a link just as "component" does.
        view.links = schema.type.find("specobject") != std::string::npos ||
                     schema.type.find("component") != std::string::npos ||
                     schema.type.find("attrref") != std::string::npos;
        feature.attributes.push_back(std::move(view));
      }
    };
    if (auto found = startups_.find(feature.catalog + ":" + feature.type); found != startups_.end()) {
      for (const Schema& schema : found->second) addSchema(schema);
    }
    for (const Schema& schema : Schemas(shape_.Member(node, "added", Json::value_t::array, at), at + "/added")) {
      addSchema(schema);
    }
    const Json& values = shape_.Member(node, "attributes", Json::value_t::object, at);
    for (auto item = values.begin(); values.is_object() && item != values.end(); ++item) {
      shape_.Value(item.value(), at + "/attributes/" + item.key());
      // Does nothing when a schema already gave this name; otherwise it makes an entry with an
      // empty type, so that the lookup on the next line succeeds.
      addSchema({item.key(), ""});
      AttributeView& attribute = feature.attributes[feature.attributeIndex.at(item.key())];
      attribute.value = &item.value();
      // Without a schema (a file that leaves its start-ups to the catalog), links read as text.
      if (attribute.type.find("component") != std::string::npos) Own(index, item.value());
    }
    // Like the part, the father may be null, so Member is not used. This runs after Own may have
    // set a father from a feature read earlier, and so a father named by the file replaces the
    // derived one.
    const Json& father = node.contains("father") ? node.at("father") : Json();
    if (father.is_string()) feature.father = Resolve(father.get<std::string>());
    const Json& pointedBy = shape_.Member(node, "pointedBy", Json::value_t::array, at);
    for (const Json& pointing : pointedBy) {
      // An entry that is no string or names no feature is kept as -1 instead of being dropped,
      // because SameList compares by position and the length counts.
      feature.pointedBy.push_back(pointing.is_string() ? Resolve(pointing.get<std::string>()) : -1);
    }
  }

  // The elements of a component value have this feature as father, unless the file says which.
  void Own(std::size_t owner, const Json& value) {
    auto own = [&](const Json& element) {
      if (!element.is_string()) return;
      const int owned = Resolve(element.get<std::string>());
      // The test for an existing father keeps one the file named if that feature was read earlier.
      // Between two owners of a feature that names no father, the first in file order is kept.
      if (owned >= 0 && features_[owned].father < 0) features_[owned].father = static_cast<int>(owner);
    };
    if (value.is_array()) {
      for (const Json& element : value) own(element);
    } else {
      own(value);
    }
  }

  Shape shape_;
  std::vector<FeatureView> features_;
  std::unordered_map<std::string, std::vector<Schema>> startups_;
  std::unordered_map<std::string, int> byAlias_;
  std::unordered_map<std::string, int> byUuid_;
  int part_ = -1;
};

// Yields a JSON string with its quotes and escapes. An empty name thus becomes two quote
// characters, which stays distinct from the empty text that stands for an absent side.
std::string Quoted(const std::string& text) { return Json(text).dump(); }

// The two views side by side, with the match of their features, and the differences found.
class Comparison {
 public:
  Comparison(const ModelView& first, const ModelView& second) : first_(first), second_(second) {
    const auto& a = first.Features();
    const auto& b = second.Features();
    toSecond_.assign(a.size(), -1);
    toFirst_.assign(b.size(), -1);
    // The alias pass must finish before the UUID pass starts. Take A (uuid u1) and B (uuid u2) in
    // the first file and only B (uuid u1) in the second: B pairs with B, then A finds u1 already
    // taken and is reported as a feature without a partner. In a single pass A would take B's
    // partner.
    for (std::size_t i = 0; i < a.size(); ++i) Match(static_cast<int>(i), second.ByAlias(a[i].alias));
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (toSecond_[i] < 0 && !a[i].uuid.empty()) Match(static_cast<int>(i), second.ByUuid(a[i].uuid));
    }
  }

  // Differences come out in a fixed order: the part, then the first file's features in their
  // order, then the features found only in the second file.
  std::vector<ModelDifference> Run() {
    const auto& a = first_.Features();
    const auto& b = second_.Features();
    if (!SameFeature(first_.Part(), second_.Part())) {
      Add(Kind::kPart, "", "", -1, AliasText(first_, first_.Part()), AliasText(second_, second_.Part()));
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (toSecond_[i] < 0) {
        Add(Kind::kFeature, a[i].alias, "", -1, Quoted(TypeText(a[i])), "");
      } else {
        CompareFeature(a[i], b[toSecond_[i]]);
      }
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
      if (toFirst_[j] < 0) Add(Kind::kFeature, b[j].alias, "", -1, "", Quoted(TypeText(b[j])));
    }
    // The list is moved out, so a Comparison is meant for one Run.
    return std::move(differences_);
  }

 private:
  void Match(int i, int j) {
    // A feature that already has a partner is left alone, which keeps the match one to one.
    if (j < 0 || toFirst_[j] >= 0) return;
    toSecond_[i] = j;
    toFirst_[j] = i;
  }
  // Indices of different files cannot be compared directly: feature 3 of the first may be feature
  // 5 of the second, and they are the same when toSecond_[3] is 5.
  bool SameFeature(int i, int j) const { return i < 0 ? j < 0 : toSecond_[i] == j; }

  static std::string TypeText(const FeatureView& feature) {
    return feature.catalog.empty() ? feature.type : feature.catalog + ":" + feature.type;
  }
  static std::string AliasText(const ModelView& view, int feature) {
    // The null is unquoted, so no feature still reads differently from a feature whose alias is
    // the text "null".
    return feature < 0 ? "null" : Quoted(view.Features()[feature].alias);
  }

  // An empty first or second means that this side has nothing, and an element of -1 means that the
  // difference concerns no single list element. ModelDifference::Text relies on both.
  void Add(Kind kind, const std::string& feature, const std::string& attribute, int element, std::string first,
           std::string second) {
    differences_.push_back({kind, feature, attribute, element, std::move(first), std::move(second)});
  }

  // Differences are filed under the first file's alias, also for a feature that was renamed and
  // matched by UUID.
  void CompareFeature(const FeatureView& a, const FeatureView& b) {
    auto differ = [&](Kind kind, const std::string& x, const std::string& y) {
      if (x != y) Add(kind, a.alias, "", -1, x, y);
    };
    differ(Kind::kType, Quoted(TypeText(a)), Quoted(TypeText(b)));
    differ(Kind::kName, Quoted(a.name), Quoted(b.name));
    differ(Kind::kAlias, Quoted(a.alias), Quoted(b.alias));
    if (!SameFeature(a.father, b.father)) {
      Add(Kind::kFather, a.alias, "", -1, AliasText(first_, a.father), AliasText(second_, b.father));
    }
    differ(Kind::kUpToDate, a.upToDate ? "true" : "false", b.upToDate ? "true" : "false");
    if (!SameList(a.pointedBy, b.pointedBy)) {
      Add(Kind::kPointedBy, a.alias, "", -1, AliasList(first_, a.pointedBy), AliasList(second_, b.pointedBy));
    }
    for (const AttributeView& x : a.attributes) {
      auto found = b.attributeIndex.find(x.name);
      if (found == b.attributeIndex.end()) {
        // Without a schema it is known only by its value.
        if (x.type.empty()) {
          Add(Kind::kValue, a.alias, x.name, -1, Text(x.value), "");
        } else {
          // Only the type is reported when the other side lacks an attribute with a schema; its
          // value gets no entry of its own.
          Add(Kind::kAttribute, a.alias, x.name, -1, Quoted(x.type), "");
        }
        continue;
      }
      const AttributeView& y = b.attributes[found->second];
      // An empty type means that the file gave no schema, which is no evidence of a different
      // type, so such a pair goes on to the comparison of values.
      if (!x.type.empty() && !y.type.empty() && x.type != y.type) {
        Add(Kind::kAttributeType, a.alias, x.name, -1, Quoted(x.type), Quoted(y.type));
        // Values of different types are compared as raw JSON and reported whole, with no entries
        // per element.
        if (!JsonEqual(x.value, y.value)) Add(Kind::kValue, a.alias, x.name, -1, Text(x.value), Text(y.value));
        continue;
      }
      CompareValue(a.alias, x, y);
    }
    for (const AttributeView& y : b.attributes) {
      // Attributes present on both sides were handled in the loop above; this one adds only those
      // of the second file.
      if (a.attributeIndex.count(y.name)) continue;
      if (y.type.empty()) {
        Add(Kind::kValue, a.alias, y.name, -1, "", Text(y.value));
      } else {
        Add(Kind::kAttribute, a.alias, y.name, -1, "", Quoted(y.type));
      }
    }
  }

  bool SameList(const std::vector<int>& x, const std::vector<int>& y) const {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!SameFeature(x[i], y[i])) return false;
    }
    return true;
  }
  static std::string AliasList(const ModelView& view, const std::vector<int>& features) {
    std::string text = "[";
    for (std::size_t i = 0; i < features.size(); ++i) {
      if (i > 0) text += ",";
      text += AliasText(view, features[i]);
    }
    return text += "]";
  }

  // When a side has no value, the pointers are compared, which is true only if both are null. An
  // unassigned attribute thus differs from one whose value is written as JSON null.
  static bool JsonEqual(const Json* x, const Json* y) { return x && y ? *x == *y : x == y; }
  static std::string Text(const Json* value) { return value ? value->dump() : ""; }

  // Two link values (a feature's alias or UUID, null, or an attribute reference) designate the
  // same thing when their features match.
  bool SameLink(const Json& x, const Json& y) const {
    if (x.is_object() && y.is_object()) {
      return x.contains("feature") && y.contains("feature") && SameLink(x.at("feature"), y.at("feature")) &&
             x.value("attribute", Json()) == y.value("attribute", Json());
    }
    if (x.is_string() && y.is_string()) {
      // Each text is resolved in its own file, so a link written as an alias in one and as a UUID
      // in the other can still be the same. If the first file's "Pad.1" is feature 3, the second's
      // "Boss.1" is feature 5 and the two were matched, the links agree. When neither text names a
      // feature, the texts themselves must be equal.
      const int i = first_.Resolve(x.get<std::string>());
      const int j = second_.Resolve(y.get<std::string>());
      return i >= 0 ? toSecond_[i] == j : (j < 0 && x == y);
    }
    return x == y;
  }

  void CompareValue(const std::string& feature, const AttributeView& x, const AttributeView& y) {
    // One side's schema is enough to treat both values as links, which helps when the other file
    // carries no schema.
    const bool links = x.links || y.links;
    const bool lists = x.value && y.value && x.value->is_array() && y.value->is_array();
    // Covers a missing value, two single values, and a list against a single value; each gives at
    // most one entry for the whole attribute.
    if (!x.value || !y.value || !lists) {
      const bool same =
          x.value && y.value ? (links ? SameLink(*x.value, *y.value) : *x.value == *y.value) : x.value == y.value;
      if (!same)
        Add(links && x.value && y.value ? Kind::kLink : Kind::kValue, feature, x.name, -1, Text(x.value),
            Text(y.value));
      return;
    }
    const Json& a = *x.value;
    const Json& b = *y.value;
    const std::size_t common = std::min(a.size(), b.size());
    // Lists are compared by position, without looking for insertions. [1,2,3] against [1,5] gives
    // element 1 as 2 -> 5 and element 2 as 3 -> (none). Putting 0 in front of [1,2] gives three
    // differences, because each later element has moved by one.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const int at = static_cast<int>(i);
      if (i >= common) {
        Add(Kind::kElement, feature, x.name, at, i < a.size() ? a[i].dump() : "", i < b.size() ? b[i].dump() : "");
      } else if (!(links ? SameLink(a[i], b[i]) : a[i] == b[i])) {
        Add(Kind::kElement, feature, x.name, at, a[i].dump(), b[i].dump());
      }
    }
  }

  const ModelView& first_;
  const ModelView& second_;
  // Inverse of toFirst_: toSecond_[i] is j exactly when toFirst_[j] is i, and -1 marks a feature
  // without a partner. Only Match sets pairs, and only while the constructor runs.
  std::vector<int> toSecond_;
  std::vector<int> toFirst_;
  std::vector<ModelDifference> differences_;
};

}  // namespace

// Returns string literals, which the caller must not free. The switch has no default label, so a
// compiler can warn about an enumerator that was left out.
const char* DifferenceKindName(ModelDifference::Kind kind) {
  switch (kind) {
    case Kind::kFeature:
      return "feature";
    case Kind::kType:
      return "type";
    case Kind::kName:
      return "name";
    case Kind::kAlias:
      return "alias";
    case Kind::kFather:
      return "father";
    case Kind::kUpToDate:
      return "upToDate";
    case Kind::kPointedBy:
      return "pointedBy";
    case Kind::kAttribute:
      return "attribute";
    case Kind::kAttributeType:
      return "attributeType";
    case Kind::kValue:
      return "value";
    case Kind::kLink:
      return "link";
    case Kind::kElement:
      return "element";
    case Kind::kPart:
      return "part";
  }
  return "difference";
}

// Gives lines such as "Pad.1/Length: value: 10 -> 12", or "Pad.1/Radii/2: element: 3 -> (none)"
// for a list that became shorter. A difference of the part has no feature, so "(document)" stands
// in its place.
std::string ModelDifference::Text() const {
  std::string where = kind == Kind::kPart ? "(document)" : feature;
  // Built by appending: GCC 12 misjudges `"text" + string` at -O3 (a false -Wrestrict).
  if (!attribute.empty()) where.append("/").append(attribute);
  if (element >= 0) where.append("/").append(std::to_string(element));
  where.append(": ").append(DifferenceKindName(kind)).append(": ");
  where.append(first.empty() ? "(none)" : first).append(" -> ").append(second.empty() ? "(none)" : second);
  return where;
}

std::vector<ModelDifference> CompareModelTexts(const std::string& first, const std::string& second,
                                               const std::string& firstName, const std::string& secondName) {
  // The parsed JSON is declared before the views, and so destroyed after them, because their
  // attributes point into it. The differences returned hold texts of their own and outlive both.
  // If both texts are bad, the error is about the first.
  const Json a = ParseText(first, firstName);
  const Json b = ParseText(second, secondName);
  const ModelView firstView(a, firstName);
  const ModelView secondView(b, secondName);
  return Comparison(firstView, secondView).Run();
}

// Goes through the written text, so two documents are compared by exactly what WriteModelText puts
// into a model file.
std::vector<ModelDifference> CompareDocuments(const Document& first, const Document& second) {
  return CompareModelTexts(WriteModelText(first), WriteModelText(second), "first document", "second document");
}

std::string WriteComparableModelText(const Document& document) {
  // Without the features' uuid members, two documents that differ only there give the same text.
  // The ordered JSON type keeps the members in the order in which they were written, so the
  // results can be compared line by line.
  Json model = Json::parse(WriteModelText(document));
  for (Json& feature : model.at("features")) feature.erase("uuid");
  return model.dump(2) + "\n";
}

}  // namespace qor::embedded
