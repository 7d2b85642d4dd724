// Properties as attributes (FreeCadProperties.h). Each property gives the attribute of its name;
// a few give companions named "<property>.<part>" beside it (sub-element names, enumeration
// names, map values, expression texts), so that no value of the file is folded into another.
#include "FreeCadProperties.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "QOREmbeddedModelFiles.h"
#include "Utf8.h"

namespace qor::embedded::detail {
namespace {

// A list kept in a file of its own is at most this large: larger is refused before it is read.
constexpr std::size_t kLargestListFile = 256u * 1024 * 1024;

bool ParseReal(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

bool ParseInteger(const char* text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || parsed < std::numeric_limits<int>::min() ||
      parsed > std::numeric_limits<int>::max()) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

std::string RealText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

ImportedAttribute Made(const std::string& name, TCKind type, TCKind elementType, PlannedKind kind,
                       const char* expectKind) {
  ImportedAttribute attribute;
  attribute.schema = {.name = name, .type = type, .elementType = elementType};
  attribute.value.attribute = name;
  attribute.value.kind = kind;
  attribute.expectKind = expectKind;
  return attribute;
}

ImportedAttribute Strings(const std::string& name) {
  ImportedAttribute attribute = Made(name, tk_list, tk_string, PlannedKind::kString, "strings");
  attribute.assigned = true;
  return attribute;
}

// What FreeCAD 0.20 does with a property of an older file as it reads it (measured on the
// documents of Debian's freecad-common; docs/REAL-MODELS.md lists each).
struct Migration {
  const char* type;     // the object's type; a trailing '*' matches every type with that prefix
  const char* name;     // the property's name in the file
  const char* element;  // the value's element in the file
  const char* renamed;  // its name in FreeCAD 0.20, or null: FreeCAD drops it
};

constexpr Migration kMigrations[] = {
    {"Fem::FemAnalysis*", "Member", "LinkList", "Group"},
    {"*", "superPlacement", "PropertyPlacement", "AttachmentOffset"},
    {"Fem::FemResultObjectPython", "StressValues", "FloatList", "vonMises"},
    {"Fem::FemResultObject", "DisplacementLengths", "*", nullptr},
    {"Fem::FemResultObject", "DisplacementVectors", "*", nullptr},
    {"Fem::FemResultObject", "StressValues", "*", nullptr},
    {"Fem::FemResultObject", "Eigenmode", "*", nullptr},
    {"Fem::FemResultObject", "EigenmodeFrequency", "*", nullptr},
    {"Fem::FemSolverObjectPython", "ExtensionProxy", "*", nullptr},
    {"PartDesign::LinearPattern", "Overlap", "*", nullptr},
    {"PartDesign::PolarPattern", "Overlap", "*", nullptr},
};

bool Matches(const char* pattern, const std::string& text) {
  const std::size_t length = std::strlen(pattern);
  if (length > 0 && pattern[length - 1] == '*') return text.compare(0, length - 1, pattern, length - 1) == 0;
  return text == pattern;
}

const Migration* MigrationOf(const std::string& type, const std::string& name, const char* element) {
  for (const Migration& migration : kMigrations) {
    if (name == migration.name && Matches(migration.type, type) && Matches(migration.element, element)) {
      return &migration;
    }
  }
  return nullptr;
}

// The Job of a Path document holds its parts through links named after them.
constexpr const char* kPathJobClass = "PathScripts.PathJob.ObjectJob";
constexpr const char* kPathJobParts[] = {"Model", "Stock", "Operations", "Tools", "SetupSheet"};

// The properties through which FreeCAD shows an object's children in its tree.
bool IsOwningProperty(const std::string& type, const std::string& name) {
  if (name == "Group") return true;
  if (name == "Origin") return type == "PartDesign::Body" || type == "App::Part";
  if (name == "OriginFeatures") return type == "App::Origin";
  if (type == "Path::FeaturePython") {  // a Job's parts, when its proxy says it is a Job (see Convert)
    for (const char* part : kPathJobParts) {
      if (name == part) return true;
    }
  }
  return false;
}

}  // namespace

std::string PropertyConverter::Where(const ImportedObject& object, const std::string& property) const {
  std::string where = "Document.xml, object \"" + object.name + "\"";
  if (!property.empty()) where += ", property \"" + property + "\"";
  return where;
}

void PropertyConverter::RequireUtf8(const ImportedObject& object, const std::string& property, const char* text) const {
  if (!IsValidUtf8(text)) {
    throw ModelFileError(fileName_, Where(object, property), "the text is not UTF-8");
  }
}

bool PropertyConverter::Skip(const std::string& why) {
  ++skipped;
  ++skippedByKind[why];
  return false;
}

bool PropertyConverter::Target(const char* name, int& index) const {
  auto found = names_.find(name);
  if (found == names_.end()) return false;
  index = found->second;
  return true;
}

void PropertyConverter::Convert(ImportedObject& object, pugi::xml_node list) {
  std::unordered_set<std::string> names;
  std::vector<ImportedAttribute> made;
  std::vector<std::string> yieldPoints;  // an older nonlinear material's YieldPoint1..3
  auto keep = [&](ImportedAttribute& attribute) {
    if (!names.insert(attribute.schema.name).second) {
      throw ModelFileError(fileName_, Where(object, attribute.schema.name), "the property is given twice");
    }
    object.attributes.push_back(std::move(attribute));
  };
  for (pugi::xml_node property : list.children("Property")) {
    ++properties;
    std::string name = property.attribute("name").value();
    const std::string type = property.attribute("type").value();
    const pugi::xml_node value = property.first_child();
    RequireUtf8(object, name, name.c_str());
    if (name.empty()) throw ModelFileError(fileName_, Where(object, ""), "a property has no name");
    if (const Migration* migration = MigrationOf(object.type, name, value.name())) {
      if (!migration->renamed) {
        Skip("dropped by FreeCAD 0.20 as it reads the file");
        continue;
      }
      name = migration->renamed;
    }
    // FreeCAD 0.20 gathers the yield points that are given into one list.
    if (object.type == "Fem::FeaturePython" && name.size() == 11 && name.compare(0, 10, "YieldPoint") == 0 &&
        name[10] >= '1' && name[10] <= '3' && !std::strcmp(value.name(), "String")) {
      const char* text = value.attribute("value").value();
      RequireUtf8(object, name, text);
      if (*text) yieldPoints.emplace_back(text);
      continue;
    }
    made.clear();
    if (!ConvertOne(object, name, type, value, made)) continue;
    for (ImportedAttribute& attribute : made) keep(attribute);
  }
  if (!yieldPoints.empty()) {
    ImportedAttribute points = Strings("YieldPoints");
    points.value.strings = yieldPoints;
    points.xml = yieldPoints;
    keep(points);
  }
  // A Path object owns its Model, Stock, ... only when it is a Job.
  bool job = false;
  for (const ImportedAttribute& attribute : object.attributes) {
    job = job || (attribute.schema.name == "Proxy" && !attribute.value.strings.empty() &&
                  attribute.value.strings[0] == kPathJobClass);
  }
  if (object.type == "Path::FeaturePython" && !job) {
    for (ImportedAttribute& attribute : object.attributes)
      attribute.owning = attribute.owning && attribute.schema.name == "Group";
  }
}

bool PropertyConverter::ConvertOne(ImportedObject& object, const std::string& name, const std::string& type,
                                   pugi::xml_node value, std::vector<ImportedAttribute>& made) {
  const char* element = value.name();
  const pugi::xml_attribute text = value.attribute("value");
  auto single = [&](TCKind kind, PlannedKind planned, const char* expectKind) -> ImportedAttribute& {
    made.push_back(Made(name, kind, tk_null, planned, expectKind));
    made.back().assigned = true;
    made.back().xml.emplace_back(text.value());
    return made.back();
  };
  if ((!std::strcmp(element, "String") || !std::strcmp(element, "Uuid") || !std::strcmp(element, "Path")) && text) {
    RequireUtf8(object, name, text.value());
    single(tk_string, PlannedKind::kString, "string").value.strings.emplace_back(text.value());
    if (name == "Label") object.label = text.value();
  } else if (!std::strcmp(element, "Bool")) {
    const bool isTrue = !std::strcmp(text.value(), "true");
    if (!isTrue && std::strcmp(text.value(), "false") != 0) return Skip("Bool of another spelling");
    if (name == "HighOrderOptimize" && object.type == "Fem::FemMeshObjectPython") {
      // FreeCAD 0.20 reads an older mesh's switch as its enumeration: false is "None" (0), true
      // "Optimization" (1).
      made.push_back(Made(name, tk_long, tk_null, PlannedKind::kInteger, "long"));
      made.back().assigned = true;
      made.back().xml.emplace_back(isTrue ? "1" : "0");
      made.back().value.integers.push_back(isTrue ? 1 : 0);
      return Enumeration(object, name, isTrue ? 1 : 0, {}, KnownEnumerationNames(object.type, name), made);
    }
    single(tk_boolean, PlannedKind::kBoolean, "boolean").value.integers.push_back(isTrue ? 1 : 0);
  } else if (!std::strcmp(element, "Integer")) {
    int parsed = 0;
    if (!ParseInteger(text.value(), parsed)) return Skip("Integer beyond 32 bits");
    single(tk_long, PlannedKind::kInteger, "long").value.integers.push_back(parsed);
    if (type == "App::PropertyEnumeration") {
      return Enumeration(object, name, parsed, value.next_sibling("CustomEnumList"),
                         KnownEnumerationNames(object.type, name), made);
    }
  } else if (!std::strcmp(element, "Float")) {
    double parsed = 0;
    if (!ParseReal(text.value(), parsed)) return Skip("Float that is not a number");
    single(tk_double, PlannedKind::kReal, "double").value.reals.push_back(parsed);
  } else if (!std::strcmp(element, "StringList") || !std::strcmp(element, "IntegerList") ||
             !std::strcmp(element, "FloatList")) {
    const char kind = element[0];  // 'S', 'I' or 'F'
    if (pugi::xml_attribute file = value.attribute("file")) {
      if (kind != 'F') return Skip(std::string(element) + " kept in a file of the archive");
      return ArchiveReals(name, element, file.value(), 1, made);
    }
    ImportedAttribute list = kind == 'S'   ? Made(name, tk_list, tk_string, PlannedKind::kString, "strings")
                             : kind == 'I' ? Made(name, tk_list, tk_long, PlannedKind::kInteger, "longs")
                                           : Made(name, tk_list, tk_double, PlannedKind::kReal, "doubles");
    list.assigned = true;
    const char* child = kind == 'S' ? "String" : kind == 'I' ? "I" : "F";
    const char* attribute = kind == 'S' ? "value" : "v";
    for (pugi::xml_node item : value.children(child)) {
      const char* raw = item.attribute(attribute).value();
      list.xml.emplace_back(raw);
      if (kind == 'S') {
        RequireUtf8(object, name, raw);
        list.value.strings.emplace_back(raw);
      } else if (kind == 'I') {
        int parsed = 0;
        if (!ParseInteger(raw, parsed)) return Skip(std::string(element) + " with a value that does not parse");
        list.value.integers.push_back(parsed);
      } else {
        double parsed = 0;
        if (!ParseReal(raw, parsed)) return Skip(std::string(element) + " with a value that does not parse");
        list.value.reals.push_back(parsed);
      }
    }
    made.push_back(std::move(list));
  } else if (!std::strcmp(element, "VectorList")) {
    const pugi::xml_attribute file = value.attribute("file");
    if (!file) return Skip("VectorList");
    return ArchiveReals(name, element, file.value(), 3, made);
  } else if (!std::strcmp(element, "PropertyPlacement") || !std::strcmp(element, "PropertyVector")) {
    // A placement is its position and its rotation's quaternion in every version: older files
    // write these 7 numbers alone, newer ones add the rotation's angle and axis, which the
    // quaternion already gives.
    static constexpr const char* kPlacement[] = {"Px", "Py", "Pz", "Q0", "Q1", "Q2", "Q3"};
    static constexpr const char* kVector[] = {"valueX", "valueY", "valueZ"};
    const bool placement = element[8] == 'P';
    ImportedAttribute list = Made(name, tk_list, tk_double, PlannedKind::kReal, "doubles");
    list.assigned = true;
    for (std::size_t i = 0; i < (placement ? 7u : 3u); ++i) {
      const char* raw = value.attribute(placement ? kPlacement[i] : kVector[i]).value();
      double parsed = 0;
      if (!ParseReal(raw, parsed)) return Skip(std::string(element) + " with a value that does not parse");
      list.value.reals.push_back(parsed);
      list.xml.emplace_back(raw);
    }
    made.push_back(std::move(list));
  } else if ((!std::strcmp(element, "Link") && type.find("Link") != std::string::npos) ||
             !std::strcmp(element, "LinkList") || !std::strcmp(element, "LinkSub") ||
             !std::strcmp(element, "LinkSubList")) {
    return Links(object, name, value, made);
  } else if (!std::strcmp(element, "Map")) {
    // A map: its keys in the attribute, their values in "<name>.Values", element for element.
    Pairs(object, name, value.children("Item"), {"key", "value"}, ".Values", made);
  } else if (!std::strcmp(element, "ExpressionEngine")) {
    // Expressions: the property paths they drive in the attribute, their texts in
    // "<name>.Expressions", element for element.
    Pairs(object, name, value.children("Expression"), {"path", "expression"}, ".Expressions", made);
  } else if (!std::strcmp(element, "Python") && type == "App::PropertyPythonObject") {
    // A Python object: the class of the object as "module.class"; its pickled state is not kept.
    ImportedAttribute proxy = Made(name, tk_string, tk_null, PlannedKind::kString, "string");
    const std::string module = value.attribute("module").value();
    const std::string className = value.attribute("class").value();
    const std::string qualified = module.empty() ? className : className.empty() ? module : module + "." + className;
    RequireUtf8(object, name, qualified.c_str());
    proxy.assigned = !qualified.empty();
    if (proxy.assigned) proxy.value.strings.push_back(qualified);
    proxy.xml.push_back(qualified);
    made.push_back(std::move(proxy));
  } else {
    return Skip(type.empty() ? std::string(element) : type);
  }
  return true;
}

// An enumeration's name beside its index, in "<name>.Name": from the names the file keeps, else
// from FreeCAD's own; without a name at the index (unknown, or index -1) it has no value.
bool PropertyConverter::Enumeration(const ImportedObject& object, const std::string& name, int index,
                                    pugi::xml_node fileNames, Names knownNames,
                                    std::vector<ImportedAttribute>& made) const {
  ImportedAttribute named = Made(name + ".Name", tk_string, tk_null, PlannedKind::kString, "string");
  const char* found = nullptr;
  if (fileNames) {
    int at = 0;
    for (pugi::xml_node entry : fileNames.children("Enum")) {
      if (at++ == index) found = entry.attribute("value").value();
    }
  } else if (index >= 0 && static_cast<std::size_t>(index) < knownNames.size()) {
    found = knownNames[static_cast<std::size_t>(index)];
  }
  if (found) {
    RequireUtf8(object, name, found);
    named.assigned = true;
    named.value.strings.emplace_back(found);
  }
  named.xml.emplace_back(found ? found : "");
  made.push_back(std::move(named));
  return true;
}

bool PropertyConverter::ArchiveReals(const std::string& name, const char* element, const char* entry,
                                     std::size_t perElement, std::vector<ImportedAttribute>& made) {
  ImportedAttribute list = Made(name, tk_list, tk_double, PlannedKind::kReal, "doubles");
  if (*entry && !ReadArchiveReals(entry, perElement, list.value.reals)) {
    return Skip(std::string(element) + " kept in a file of the archive that does not hold one");
  }
  list.assigned = true;
  for (double real : list.value.reals) list.xml.push_back(RealText(real));
  made.push_back(std::move(list));
  return true;
}

bool PropertyConverter::Links(const ImportedObject& object, const std::string& name, pugi::xml_node value,
                              std::vector<ImportedAttribute>& made) {
  const std::string_view element = value.name();
  const bool one = element == "Link" || element == "LinkSub";
  const bool withSubs = element == "LinkSub" || element == "LinkSubList";
  ImportedAttribute links = one ? Made(name, tk_specobject, tk_null, PlannedKind::kFeature, "link")
                                : Made(name, tk_list, tk_specobject, PlannedKind::kFeature, "links");
  // FreeCAD shows children through plain links only.
  links.owning = !withSubs && IsOwningProperty(object.type, name);
  ImportedAttribute subs = Strings(name + ".Sub");
  auto link = [&](const char* target) {
    int index = 0;
    if (!Target(target, index)) return false;
    links.value.targets.push_back(index);
    links.xml.emplace_back(target);
    return true;
  };
  auto sub = [&](const char* raw) {
    RequireUtf8(object, name, raw);
    subs.value.strings.emplace_back(raw);
    subs.xml.emplace_back(raw);
  };
  if (one) {
    // An empty target is a link that is not set.
    const char* target = value.attribute("value").value();
    if (!*target) {
      links.xml.emplace_back(target);
    } else if (!link(target)) {
      return Skip("link to an object outside the document");
    } else {
      links.assigned = true;
    }
    if (withSubs) {
      for (pugi::xml_node entry : value.children("Sub")) sub(entry.attribute("value").value());
    }
  } else {
    links.assigned = true;
    for (pugi::xml_node entry : value.children("Link")) {
      if (!link(entry.attribute(withSubs ? "obj" : "value").value())) {
        return Skip("link list reaching outside the document");
      }
      if (withSubs) sub(entry.attribute("sub").value());
    }
  }
  made.push_back(std::move(links));
  if (withSubs) made.push_back(std::move(subs));
  return true;
}

void PropertyConverter::Pairs(const ImportedObject& object, const std::string& name,
                              pugi::xml_object_range<pugi::xml_named_node_iterator> entries,
                              std::pair<const char*, const char*> fields, const char* secondSuffix,
                              std::vector<ImportedAttribute>& made) const {
  ImportedAttribute first = Strings(name);
  ImportedAttribute second = Strings(name + secondSuffix);
  for (pugi::xml_node entry : entries) {
    for (auto [attribute, text] : {std::pair{&first, fields.first}, std::pair{&second, fields.second}}) {
      const char* raw = entry.attribute(text).value();
      RequireUtf8(object, name, raw);
      attribute->value.strings.emplace_back(raw);
      attribute->xml.emplace_back(raw);
    }
  }
  made.push_back(std::move(first));
  made.push_back(std::move(second));
}

// A list FreeCAD keeps in an entry of its own: a 32-bit little-endian count, then count elements
// of perElement 64-bit little-endian reals each (the form of files of version 1 and later).
bool PropertyConverter::ReadArchiveReals(const std::string& entry, std::size_t perElement,
                                         std::vector<double>& values) {
  if (!archive_.Has(entry)) return false;
  const std::string bytes = archive_.Read(entry, kLargestListFile);
  if (bytes.size() < 4) return false;
  std::uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  const std::size_t reals = static_cast<std::size_t>(count) * perElement;
  if (bytes.size() != 4 + reals * 8) return false;
  values.resize(reals);
  for (std::size_t k = 0; k < reals; ++k) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
      bits = bits << 8 | static_cast<unsigned char>(bytes[4 + k * 8 + static_cast<std::size_t>(i)]);
    std::memcpy(&values[k], &bits, sizeof bits);
  }
  return true;
}

}  // namespace qor::embedded::detail
