// The FreeCAD import: values and their companions as FreeCAD 0.20 reads them, the tree FreeCAD
// shows, any number of documents in one process, and refusals that name the file and say what is
// wrong while making nothing. Small archives are made here; the real documents of Debian's
// freecad-common are imported all together when the package is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedFreeCadImport.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"
#include "ZipWriter.h"

namespace {

using namespace qor::embedded;
using Json = nlohmann::json;
using qor::test::ExpectRaised;
using qor::test::MakeZip;
using qor::test::ZipEntry;

// Small FreeCAD archives are put together in memory from objects and property XML, imported, and
// then judged by the JSON of the model text they are saved as. DocumentXml and RealsEntry produce
// the entries and Archive packs them; on the way back Saved reads the saved text, while Walk
// follows the live features. Where a test audits references and keeps documents, an inner scope
// ends the documents before the balance is asked for. The last test puts installed documents
// through the same import, checks them against known top-level counts and holds them all in memory
// together.
struct TestObject {
  std::string type;
  std::string name;
  std::string properties;  // the XML of its Property elements
};

// The value goes in as raw XML, unescaped, so it must be the complete element that the property
// type expects. Bytes pass through unchanged, which lets the refusal test plant text that is not
// UTF-8.
std::string Property(const std::string& name, const std::string& type, const std::string& value) {
  return "<Property name=\"" + name + "\" type=\"" + type + "\">" + value + "</Property>\n";
}

// FreeCAD lists its objects twice: first type and name, then the data, matched by name. Both loops
// run over the same vector in the same order and nothing is checked here, so a repeated name
// reaches the import as it stands, as the refusal of duplicate names requires.
std::string DocumentXml(const std::vector<TestObject>& objects, const std::string& label = "Doc") {
  std::string xml = "<?xml version='1.0' encoding='utf-8'?>\n<Document SchemaVersion=\"4\" FileVersion=\"1\">\n";
  xml += "<Properties Count=\"1\">" + Property("Label", "App::PropertyString", "<String value=\"" + label + "\"/>") +
         "</Properties>\n<Objects>\n";
  for (const TestObject& object : objects)
    xml += "<Object type=\"" + object.type + "\" name=\"" + object.name + "\"/>\n";
  xml += "</Objects>\n<ObjectData>\n";
  for (const TestObject& object : objects) {
    xml += "<Object name=\"" + object.name + "\"><Properties>\n" + object.properties + "</Properties></Object>\n";
  }
  return xml + "</ObjectData>\n</Document>\n";
}

// A list kept in an entry of its own: a 32-bit count, then the reals (little-endian).
std::string RealsEntry(std::uint32_t count, const std::vector<double>& reals) {
  std::string bytes;
  // Shifting instead of copying memory gives the little-endian order on any host: a count of 2
  // becomes the bytes 02 00 00 00. The count is written as given and not compared with the number
  // of reals, so a list can announce more than it holds.
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((count >> (8 * i)) & 0xFF);
  for (double real : reals) {
    std::uint64_t bits = 0;
    // Copying the bytes is the defined way to get at the bits of a double. 1.5 has the bits
    // 3FF8000000000000, so its entry ends with the bytes F8 3F.
    std::memcpy(&bits, &real, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  return bytes;
}

std::string Archive(const std::vector<TestObject>& objects, std::vector<ZipEntry> more = {},
                    const std::string& label = "Doc") {
  // Document.xml goes in front of the other entries, and the refusal test counts on that when it
  // computes byte offsets from the start of the archive. The vector is taken by value, so the
  // caller's list stays as it was.
  more.insert(more.begin(), ZipEntry{"Document.xml", DocumentXml(objects, label)});
  return MakeZip(more);
}

// The document as its model file says it, features by name.
struct Saved {
  // The whole model text, parsed. The two maps below are filled from it once, in the constructor,
  // so a Saved shows the document as it was at that moment.
  Json file;
  std::map<std::string, Json> byName;
  // Links and fathers are written in the model text as aliases, while the tests speak of object
  // names; this map leads from the one to the other.
  std::map<std::string, std::string> nameOfAlias;

  explicit Saved(const Document& document) : file(Json::parse(WriteModelText(document))) {
    for (const Json& feature : file.at("features")) {
      byName[feature.at("name")] = feature;
      // A feature saved without an alias is entered under its own name, so a link to it is found
      // in the same way. If two features had the same alias the later one would replace the
      // earlier, so the test documents need distinct aliases.
      nameOfAlias[feature.value("alias", feature.at("name").get<std::string>())] = feature.at("name");
    }
  }
  // Lookup is by at, so a name that was not imported throws and ends the test instead of quietly
  // adding an empty entry.
  const Json& Values(const std::string& name) { return byName.at(name).at("attributes"); }
  // Gives the father's name, or an empty string when the feature has none, whether the key is
  // absent or null. A father whose alias no feature carries throws, so a dangling reference cannot
  // pass for a missing father.
  std::string Father(const std::string& name) {
    const Json& father = byName.at(name).value("father", Json());
    return father.is_null() ? "" : nameOfAlias.at(father.get<std::string>());
  }
  // Names of the attributes that the feature has of its own, beyond its type, in the order of the
  // file. A feature with none gives an empty list. Since the order is kept, comparing the result
  // also checks where companions are placed.
  std::vector<std::string> Added(const std::string& name) {
    std::vector<std::string> names;
    for (const Json& schema : byName.at(name).value("added", Json::array())) names.push_back(schema.at("name"));
    return names;
  }
};

// Every feature reached from the part through owned components, by display name, each once.
std::multiset<std::string> Walk(const Document& document) {
  // A multiset, so a feature reached along two paths is counted twice and the comparison with the
  // expected names fails; a plain set would hide it.
  std::multiset<std::string> reached;
  std::vector<ZYMBaseUnknown_var> pending{ZYMBaseUnknown_var(document.part)};
  // Depth first, with the vector as a stack. No visited features are remembered, so the loop ends
  // only because ownership forms a tree: two components owning each other would keep it running.
  while (!pending.empty()) {
    ZYMBaseUnknown_var feature = pending.back();
    pending.pop_back();
    reached.insert(QORUtSpecManagement::GetDisplayName(feature).Str());
    ZYMListValZYMBaseUnknown_var children = GetComponentChildren(feature);
    // The platform's lists count from 1 to Size inclusive. Only owned components are listed here,
    // so a plain link such as a body's Tip does not lead to a second visit.
    for (int i = 1; i <= children.Size(); ++i) pending.push_back(children[i]);
  }
  return reached;
}

TEST(FreeCadImportTest, EveryPropertyKindIsReadAsFreeCadReadsIt) {
  // The quaternion (0, 0, 0.7071, 0.7071) is a quarter turn about Z, since 2 * acos(0.7071) is
  // 1.5708. A and the axis O repeat that same rotation, so this form and the shorter one below
  // must come out as equal values.
  const std::string placement11 =
      "<PropertyPlacement Px=\"1\" Py=\"2\" Pz=\"3\" Q0=\"0\" Q1=\"0\" Q2=\"0.7071067811865476\" "
      "Q3=\"0.7071067811865476\" A=\"1.5707963267948966\" Ox=\"0\" Oy=\"0\" Oz=\"1\"/>";
  const std::string placement7 =
      "<PropertyPlacement Px=\"1\" Py=\"2\" Pz=\"3\" Q0=\"0\" Q1=\"0\" Q2=\"0.7071067811865476\" "
      "Q3=\"0.7071067811865476\"/>";
  // Box carries one property for each case to be read, and Base is mainly there to be linked to.
  // Some links lead from Box to itself, and others to Base, which stands later in the file, so
  // links can only be resolved once all objects are known.
  const std::vector<TestObject> objects = {
      {"Part::Box", "Box",
       Property("Label", "App::PropertyString", "<String value=\"Cube\"/>") +
           Property("Visible", "App::PropertyBool", "<Bool value=\"true\"/>") +
           Property("Count", "App::PropertyInteger", "<Integer value=\"-7\"/>") +
           Property("Length", "App::PropertyLength", "<Float value=\"10.5\"/>") +
           Property("Side", "App::PropertyEnumeration",
                    "<Integer value=\"1\" CustomEnum=\"true\"/><CustomEnumList count=\"3\"><Enum value=\"Inside\"/>"
                    "<Enum value=\"Outside\"/><Enum value=\"On\"/></CustomEnumList>") +
           Property("MapMode", "App::PropertyEnumeration", "<Integer value=\"2\"/>") +
           Property("Scalars", "App::PropertyEnumeration", "<Integer value=\"-1\"/>") +
           Property("Material", "App::PropertyMap",
                    "<Map count=\"2\"><Item key=\"Density\" value=\"7900 kg/m^3\"/><Item key=\"Name\" "
                    "value=\"Steel\"/></Map>") +
           Property("ExpressionEngine", "App::PropertyExpressionEngine",
                    "<ExpressionEngine count=\"1\"><Expression path=\"Length\" expression=\"Width * 2\"/>"
                    "</ExpressionEngine>") +
           Property("Proxy", "App::PropertyPythonObject",
                    "<Python value=\"bnVsbA==\" encoded=\"yes\" module=\"PathScripts.PathProfile\" "
                    "class=\"ObjectProfile\"/>") +
           Property("Placement", "App::PropertyPlacement", placement11) +
           Property("superPlacement", "App::PropertyPlacement", placement7) +
           Property("Direction", "App::PropertyVector", "<PropertyVector valueX=\"0\" valueY=\"0\" valueZ=\"1\"/>") +
           Property("Support", "App::PropertyLinkSub",
                    "<LinkSub value=\"Base\" count=\"1\"><Sub value=\"Face6\"/></LinkSub>") +
           Property("Edges", "App::PropertyLinkSubList",
                    "<LinkSubList count=\"2\"><Link obj=\"Base\" sub=\"Edge1\"/><Link obj=\"Box\" sub=\"Edge3\"/>"
                    "</LinkSubList>") +
           Property("Inputs", "App::PropertyLinkList",
                    "<LinkList count=\"2\"><Link value=\"Box\"/><Link value=\"Base\"/></LinkList>") +
           Property("Profile", "App::PropertyLink", "<Link value=\"Base\"/>") +
           Property("Unset", "App::PropertyLink", "<Link value=\"\"/>") +
           Property("Stress", "App::PropertyFloatList", "<FloatList file=\"Stress\"/>") +
           Property("Points", "App::PropertyVectorList", "<VectorList file=\"Points\"/>") +
           Property("Empty", "App::PropertyFloatList", "<FloatList file=\"\"/>") +
           Property("Torn", "App::PropertyFloatList", "<FloatList file=\"Torn\"/>") +
           Property("Shape", "Part::PropertyPartShape", "<Part file=\"PartShape.brp\"/>")},
      {"Part::Feature", "Base", Property("Label", "App::PropertyString", "<String value=\"Base\"/>")},
  };
  // The count of Points is in vectors, not reals: one vector means three reals. Torn announces
  // three reals but holds one, 12 bytes where 4 + 3 * 8 = 28 are needed, so it must be skipped as
  // a whole and not shortened to what is there.
  const std::vector<ZipEntry> entries = {
      {"Stress", RealsEntry(2, {1.5, -2.25})}, {"Points", RealsEntry(1, {1, 2, 3})}, {"Torn", RealsEntry(3, {1.0})}};
  qor::test::ReferenceAudit audit;
  {
    FreeCadImportReport report;
    const Document document = ImportFreeCadBytes(Archive(objects, entries), "kinds.FCStd", &report);
    Saved saved(document);
    // Exactly the file's properties (renamed as FreeCAD 0.20 names them) and their companions.
    EXPECT_EQ(saved.Added("Box"), (std::vector<std::string>{"Label",
                                                            "Visible",
                                                            "Count",
                                                            "Length",
                                                            "Side",
                                                            "Side.Name",
                                                            "MapMode",
                                                            "MapMode.Name",
                                                            "Scalars",
                                                            "Scalars.Name",
                                                            "Material",
                                                            "Material.Values",
                                                            "ExpressionEngine",
                                                            "ExpressionEngine.Expressions",
                                                            "Proxy",
                                                            "Placement",
                                                            "AttachmentOffset",
                                                            "Direction",
                                                            "Support",
                                                            "Support.Sub",
                                                            "Edges",
                                                            "Edges.Sub",
                                                            "Inputs",
                                                            "Profile",
                                                            "Unset",
                                                            "Stress",
                                                            "Points",
                                                            "Empty"}));
    const Json& box = saved.Values("Box");
    EXPECT_EQ(box.at("Label"), "Cube");
    EXPECT_EQ(box.at("Visible"), true);
    EXPECT_EQ(box.at("Count"), -7);
    EXPECT_EQ(box.at("Length"), 10.5);
    EXPECT_EQ(box.at("Side"), 1);
    // The stored index counts from 0, so 1 in the list Inside, Outside, On is Outside. The list
    // comes from the file itself here.
    EXPECT_EQ(box.at("Side.Name"), "Outside");
    EXPECT_EQ(box.at("MapMode.Name"), "ObjectXY");  // a name FreeCAD's class gives, not the file
    EXPECT_EQ(box.at("Scalars"), -1);
    // The companion is still declared, as the list of added names above shows; just its value is
    // absent.
    EXPECT_FALSE(box.contains("Scalars.Name"));  // no name at index -1: no value
    EXPECT_EQ(box.at("Material"), Json({"Density", "Name"}));
    // A map becomes two parallel lists in the order of the file, so entry 0 of the keys belongs to
    // entry 0 of the values. The expressions below are kept the same way, path beside expression.
    EXPECT_EQ(box.at("Material.Values"), Json({"7900 kg/m^3", "Steel"}));
    EXPECT_EQ(box.at("ExpressionEngine"), Json({"Length"}));
    EXPECT_EQ(box.at("ExpressionEngine.Expressions"), Json({"Width * 2"}));
    // The module and the class joined by a dot; the encoded value of the property does not appear
    // in the result.
    EXPECT_EQ(box.at("Proxy"), "PathScripts.PathProfile.ObjectProfile");
    // A placement is position and quaternion in both forms of the file.
    const Json placement = Json({1.0, 2.0, 3.0, 0.0, 0.0, 0.7071067811865476, 0.7071067811865476});
    EXPECT_EQ(box.at("Placement"), placement);
    // This was superPlacement in the file, written without angle and axis, and it still equals the
    // placement written with them.
    EXPECT_EQ(box.at("AttachmentOffset"), placement);
    EXPECT_EQ(box.at("Direction"), Json({0.0, 0.0, 1.0}));
    EXPECT_EQ(saved.nameOfAlias.at(box.at("Support")), "Base");
    EXPECT_EQ(box.at("Support.Sub"), Json({"Face6"}));
    // Link lists with and without sub-element names, and a single link set and not set.
    auto names = [&](const Json& aliases) {
      std::vector<std::string> named;
      for (const Json& alias : aliases) named.push_back(saved.nameOfAlias.at(alias));
      return named;
    };
    // The objects and their sub-elements are again parallel lists: Edge1 belongs to Base and Edge3
    // to Box. The order of the file must survive, or the pairs would be mixed up.
    EXPECT_EQ(names(box.at("Edges")), (std::vector<std::string>{"Base", "Box"}));
    EXPECT_EQ(box.at("Edges.Sub"), Json({"Edge1", "Edge3"}));
    EXPECT_EQ(names(box.at("Inputs")), (std::vector<std::string>{"Box", "Base"}));
    EXPECT_EQ(saved.nameOfAlias.at(box.at("Profile")), "Base");
    // A link to nothing leaves the attribute declared but without a value. An empty list, checked
    // as Empty below, is different: it has a value, and that value is an empty array.
    EXPECT_FALSE(box.contains("Unset"));
    EXPECT_EQ(box.at("Stress"), Json({1.5, -2.25}));
    // Vectors are laid out flat, three reals to each, so the single point gives three numbers and
    // not a nested list.
    EXPECT_EQ(box.at("Points"), Json({1.0, 2.0, 3.0}));
    EXPECT_EQ(box.at("Empty"), Json::array());
    // Skipped and counted: the shape, and a list whose entry does not hold as many reals as it says.
    EXPECT_EQ(report.skipped, 2);
    // A skipped property is entered under its type, so the report tells which kind was left out
    // and not just how many.
    EXPECT_EQ(report.skippedByKind.count("Part::PropertyPartShape"), 1u);
    // Box has 23 properties and Base has one. The two skipped ones are included in the 24, while
    // the document's own Label is not.
    EXPECT_EQ(report.properties, 24);
    EXPECT_EQ(report.objects, 2);
    EXPECT_TRUE(CheckConsistency(document).empty());
  }
  EXPECT_TRUE(audit.Balanced());
}

TEST(FreeCadImportTest, OlderFilesAreReadWithFreeCadsRenames) {
  // Each object has properties under names or types of older files, and the checks below look for
  // what they turn into. The list of Result is written inline, with its reals as elements, where
  // the previous test kept such lists in entries of their own.
  const std::vector<TestObject> objects = {
      {"Fem::FemAnalysisPython", "Analysis",
       Property("Member", "App::PropertyLinkList", "<LinkList count=\"1\"><Link value=\"Result\"/></LinkList>")},
      {"Fem::FemResultObjectPython", "Result",
       Property("StressValues", "App::PropertyFloatList", "<FloatList count=\"1\"><F v=\"2.5\"/></FloatList>")},
      {"Fem::FeaturePython", "Nonlinear",
       Property("YieldPoint1", "App::PropertyString", "<String value=\"235.0, 0.0\"/>") +
           Property("YieldPoint2", "App::PropertyString", "<String value=\"241.0, 0.025\"/>") +
           Property("YieldPoint3", "App::PropertyString", "<String value=\"\"/>")},
      {"Fem::FemMeshObjectPython", "Mesh",
       Property("HighOrderOptimize", "App::PropertyBool", "<Bool value=\"false\"/>")},
      {"PartDesign::LinearPattern", "Pattern",
       Property("Overlap", "App::PropertyEnumeration", "<Integer value=\"0\"/>") +
           Property("Occurrences", "App::PropertyIntegerConstraint", "<Integer value=\"3\"/>")},
  };
  FreeCadImportReport report;
  const Document document = ImportFreeCadBytes(Archive(objects), "old.FCStd", &report);
  Saved saved(document);
  EXPECT_EQ(saved.Added("Analysis"), std::vector<std::string>{"Group"});
  // Member arrives as Group, and the renamed property owns what it lists. The rename therefore has
  // to happen before the tree is worked out, or Result would have no owner here.
  EXPECT_EQ(saved.Father("Result"), "Analysis");
  EXPECT_EQ(saved.Values("Result").at("vonMises"), Json({2.5}));
  // Three numbered properties are gathered into one list in the order of their numbers. The third
  // is empty and adds no entry, so two strings remain.
  EXPECT_EQ(saved.Values("Nonlinear").at("YieldPoints"), Json({"235.0, 0.0", "241.0, 0.025"}));
  EXPECT_EQ(saved.Added("Nonlinear"), std::vector<std::string>{"YieldPoints"});
  // A truth value from the older file becomes an enumeration: false turns into index 0, and the
  // companion gives the name that belongs to it.
  EXPECT_EQ(saved.Values("Mesh").at("HighOrderOptimize"), 0);
  EXPECT_EQ(saved.Values("Mesh").at("HighOrderOptimize.Name"), "None");
  EXPECT_EQ(saved.Added("Pattern"), std::vector<std::string>{"Occurrences"});  // FreeCAD drops Overlap
  // A property that is dropped on purpose is counted under a reason in words, not under its
  // property type as the shape was.
  EXPECT_EQ(report.skippedByKind.at("dropped by FreeCAD 0.20 as it reads the file"), 1);
}

// The element is the container, so the same helper can serve other list types. No count attribute
// is written, unlike in the hand-written lists above, so these tests need an import that takes the
// links as they come.
std::string Links(const std::string& element, const std::vector<std::string>& names) {
  std::string xml = "<" + element + ">";
  for (const std::string& name : names) xml += "<Link value=\"" + name + "\"/>";
  return xml + "</" + element + ">";
}
std::string Group(const std::vector<std::string>& names) {
  return Property("Group", "App::PropertyLinkList", Links("LinkList", names));
}
// An empty target would give the form that the first test expects to be read as a link that is not
// set.
std::string Link(const std::string& property, const std::string& target) {
  return Property(property, "App::PropertyLink", "<Link value=\"" + target + "\"/>");
}
// Module and class are what set apart two objects whose type is the same, such as the two
// Path::FeaturePython objects of the tree test. The encoded value is the same for each.
std::string Proxy(const std::string& module, const std::string& className) {
  return Property("Proxy", "App::PropertyPythonObject",
                  "<Python value=\"bnVsbA==\" encoded=\"yes\" module=\"" + module + "\" class=\"" + className + "\"/>");
}

TEST(FreeCadImportTest, EachObjectIsUnderTheObjectFreeCadShowsItUnder) {
  const std::vector<TestObject> objects = {
      {"PartDesign::Body", "Body", Group({"Pad"}) + Link("Origin", "Origin") + Link("Tip", "Pad")},
      {"App::Origin", "Origin", Property("OriginFeatures", "App::PropertyLinkList", Links("LinkList", {"X_Axis"}))},
      {"App::Line", "X_Axis", ""},
      {"PartDesign::Pad", "Pad", Link("BaseFeature", "X_Axis")},
      {"Path::FeaturePython", "Job",
       Link("Operations", "Operations") + Link("Stock", "Stock") + Proxy("PathScripts.PathJob", "ObjectJob")},
      {"App::DocumentObjectGroup", "Operations", Group({"Profile"})},
      {"Part::FeaturePython", "Stock", ""},
      // Not a Job: its link of the same name is a plain link.
      {"Path::FeaturePython", "Profile", Link("Stock", "Loose") + Proxy("PathScripts.PathProfile", "ObjectProfile")},
      {"Part::Box", "Loose", ""},
      // Two groups that list each other: the walk that meets itself drops the first one's claim.
      {"App::DocumentObjectGroup", "Ring1", Group({"Ring2"})},
      {"App::DocumentObjectGroup", "Ring2", Group({"Ring1"})},
      // One object in two groups: the first owns it, the second keeps a plain link.
      {"App::DocumentObjectGroup", "First", Group({"Shared"})},
      {"App::DocumentObjectGroup", "Second", Group({"Shared", "Loose"})},
      {"Part::Box", "Shared", ""},
  };
  qor::test::ReferenceAudit audit;
  {
    const Document document = ImportFreeCadBytes(Archive(objects), "tree.FCStd");
    Saved saved(document);
    // FeatureSet.1 takes the objects that nobody owns, and the part is its father. Loose is linked
    // from Profile and from Second yet stays at the top: Shared already belongs to First, so the
    // whole Group of Second becomes a plain link and claims none of its entries. Of the two rings,
    // Ring1 keeps its claim on Ring2 and is itself left without an owner.
    const std::map<std::string, std::string> fathers = {
        {"Body", "FeatureSet.1"},   {"Origin", "Body"},        {"X_Axis", "Origin"}, {"Pad", "Body"},
        {"Job", "FeatureSet.1"},    {"Operations", "Job"},     {"Stock", "Job"},     {"Profile", "Operations"},
        {"Loose", "FeatureSet.1"},  {"Ring1", "FeatureSet.1"}, {"Ring2", "Ring1"},   {"First", "FeatureSet.1"},
        {"Second", "FeatureSet.1"}, {"Shared", "First"}};
    for (const auto& [object, father] : fathers) EXPECT_EQ(saved.Father(object), father) << object;
    EXPECT_EQ(saved.Father("FeatureSet.1"), "Doc");
    // The README's walk finds every object once.
    std::multiset<std::string> expected{"Doc", "FeatureSet.1"};
    // None of these objects has a Label, so the display names that Walk collects are the object
    // names. With the part and FeatureSet.1 that makes 16 entries for 14 objects.
    for (const TestObject& object : objects) expected.insert(object.name);
    EXPECT_EQ(Walk(document), expected);
    EXPECT_TRUE(CheckConsistency(document).empty());
    // The kinds: owning properties are component attributes, the rest plain links.
    auto kind = [&](const std::string& object, const std::string& attribute) {
      for (const Json& schema : saved.byName.at(object).at("added")) {
        // A list is described by the type of its elements and a single link by its own type, so
        // the same comparison serves for Group and for Origin.
        if (schema.at("name") == attribute) return schema.value("elementType", schema.at("type").get<std::string>());
      }
      // An attribute that was not added gives a word that equals no kind, so the check fails with
      // a readable message instead of an exception.
      return std::string("none");
    };
    EXPECT_EQ(kind("Body", "Group"), "component");
    EXPECT_EQ(kind("Body", "Origin"), "component");
    EXPECT_EQ(kind("Body", "Tip"), "specobject");
    // Job and Profile have the same type and a link of the same name. Job owns through it and
    // Profile does not, so the type alone cannot decide; the class named by Proxy has to be looked
    // at.
    EXPECT_EQ(kind("Job", "Stock"), "component");
    EXPECT_EQ(kind("Profile", "Stock"), "specobject");
    EXPECT_EQ(kind("Ring2", "Group"), "specobject");
    EXPECT_EQ(kind("Second", "Group"), "specobject");
  }
  EXPECT_TRUE(audit.Balanced());
}

TEST(FreeCadImportTest, DocumentsWhoseObjectsOfOneTypeDifferLiveSideBySide) {
  // In this document Length of Test::Shared is a real number. The next one uses the same type with
  // Length as a string, and its second object has no Length at all, so the attributes have to
  // belong to each feature and not to the shared type.
  const Document first = ImportFreeCadBytes(
      Archive({{"Test::Shared", "A", Property("Length", "App::PropertyLength", "<Float value=\"1\"/>")}}, {}, "One"),
      "one.FCStd");
  const Document second = ImportFreeCadBytes(
      Archive({{"Test::Shared", "A", Property("Length", "App::PropertyString", "<String value=\"long\"/>")},
               {"Test::Shared", "B", Property("Width", "App::PropertyBool", "<Bool value=\"false\"/>")}},
              {}, "Two"),
      "two.FCStd");
  Saved one(first), two(second);
  EXPECT_EQ(one.Values("A").at("Length"), 1.0);
  EXPECT_EQ(two.Values("A").at("Length"), "long");
  // B has its own property only. If the schema of A had been put on the type, Length would turn up
  // here too.
  EXPECT_EQ(two.Added("B"), std::vector<std::string>{"Width"});
  for (const Document* document : {&first, &second}) {
    const std::string text = WriteModelText(*document);
    // The text has to come back character for character although both originals are still alive
    // and disagree about the type of Length.
    EXPECT_EQ(WriteModelText(ReadModelText(text, "copy")), text);
  }
}

// Each refusal names the file, the place and what is wrong, and leaves nothing made.
TEST(FreeCadImportTest, ABadArchiveOrDocumentIsRefusedInWordsAndMakesNothing) {
  const std::vector<TestObject> good = {
      {"Test::Refused", "Box",
       Property("Label", "App::PropertyString", "<String value=\"Cube\"/>") +
           Property("Stress", "App::PropertyFloatList", "<FloatList file=\"Stress\"/>")}};
  const std::string archive = Archive(good, {{"Stress", RealsEntry(1, {2.0})}});
  // Flips the lowest bit of one byte in a copy. The byte is certain to change while the length and
  // every other offset stay the same, so each case has exactly one difference from the good
  // archive.
  auto edited = [&](std::size_t offset) {
    std::string bytes = archive;
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x01);
    return bytes;
  };
  // The signature PK 01 02 opens a central directory record, and its CRC-32 stands 16 bytes in.
  // The first match is the record of Document.xml, the first entry. In a local header the same
  // field stands 14 bytes in, which is the offset used in the case after it.
  const std::size_t centralCrc = archive.find("PK\x01\x02") + 16;
  // A local header is 30 bytes followed by the name, 12 characters here, so the data starts at 42.
  // This holds for a header without an extra field.
  const std::size_t documentData = 30 + std::string("Document.xml").size();
  // The XML mentions Stress as well, so the search runs backwards from the central directory to
  // find the name in the entry's own local header. Skipping the 6 letters and the 4 bytes of the
  // count reaches the first real: the count still fits, and the checksum is all that can tell.
  const std::size_t stressData = archive.rfind("Stress", archive.find("PK\x01\x02")) + 6 + 4;
  auto withObjects = [](const std::vector<TestObject>& objects, const std::string& label = "Doc") {
    return Archive(objects, {}, label);
  };
  // This type is in the catalog before the import meets it with no Length. In that case Box comes
  // first with a type that is still free, so the refusal of the second object must also leave the
  // first one's type undefined.
  DefineStartup({.type = "Test::Taken", .catalog = "FreeCAD", .attributes = {{"Length", tk_double}}});
  struct Case {
    const char* what;
    std::string bytes;
    // Left empty where the archive as a whole is at fault; an empty text is found in any message,
    // so the check then asks for nothing.
    const char* place;   // in the message
    const char* reason;  // in the message
  };
  // The damaged texts fail UTF-8 in different ways: FF occurs in no sequence, C3 needs a
  // continuation byte but is followed by a bracket, and E9 opens a sequence that is cut short.
  // Objects without a usable name are called by their position counted from 1, hence object 1.
  const Case cases[] = {
      {"not a zip archive", "not a zip", "", "not a zip archive"},
      {"the central directory's CRC-32 changed", edited(centralCrc), "", "local header disagrees"},
      {"the local header's CRC-32 changed", edited(14), "", "local header disagrees"},
      {"both CRC-32 fields changed", MakeZip({{"Document.xml", DocumentXml(good), 0x00010000}}), "Document.xml",
       "CRC-32 mismatch"},
      {"Document.xml changed under its CRC-32", edited(documentData + 10), "Document.xml", "CRC-32 mismatch"},
      {"a result list changed under its CRC-32", edited(stressData), "Stress", "CRC-32 mismatch"},
      {"no Document.xml", MakeZip({{"Other.xml", "<Document/>"}}), "Document.xml", "no such entry"},
      {"XML that is not well-formed", MakeZip({{"Document.xml", "<Document><Objects>"}}), "Document.xml, byte",
       "not well-formed XML"},
      {"an object's Name that is not UTF-8", withObjects({{"Test::Refused", "Bad\xff", ""}}), "object 1",
       "Name is not UTF-8"},
      {"a Label that is not UTF-8",
       withObjects({{"Test::Refused", "Box", Property("Label", "App::PropertyString", "<String value=\"\xc3(\"/>")}}),
       "object \"Box\", property \"Label\"", "not UTF-8"},
      {"a document Label that is not UTF-8", withObjects(good, "D\xe9"), "the document's Label", "not UTF-8"},
      {"two objects of one Name", withObjects({{"Test::Refused", "Box", ""}, {"Test::Refused", "Box", ""}}),
       "object \"Box\"", "two objects have this Name"},
      {"a property given twice",
       withObjects({{"Test::Refused", "Box",
                     Property("Length", "App::PropertyFloat", "<Float value=\"1\"/>") +
                         Property("Length", "App::PropertyFloat", "<Float value=\"2\"/>")}}),
       "property \"Length\"", "given twice"},
      {"a type the catalog holds with another schema",
       withObjects({{"Test::Refused", "Box", ""}, {"Test::Taken", "Taken", ""}}), "object \"Taken\"", "another schema"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // A new audit for each case, so that a reference left behind is reported under the case that
    // caused it.
    qor::test::ReferenceAudit audit;
    ExpectRaised<ModelFileError>([&] { ImportFreeCadBytes(test.bytes, "bad.FCStd"); },
                                 [&](const ModelFileError& error) {
                                   // With bytes in memory the only name there is to report is the
                                   // one passed in by the caller. For a file on disk, below, it is
                                   // the full path.
                                   EXPECT_EQ(error.File(), "bad.FCStd");
                                   EXPECT_NE(std::string(error.what()).find(test.place), std::string::npos)
                                       << error.what();
                                   EXPECT_NE(error.Reason().find(test.reason), std::string::npos) << error.what();
                                 });
    // The catalog lasts as long as the process, so this also requires that no other test imports
    // Test::Refused with success. A case that defined it would make the later cases fail here as
    // well.
    EXPECT_FALSE(HasStartup("Test::Refused", "FreeCAD"));  // nothing was defined
    EXPECT_TRUE(audit.Balanced());
  }
  // The file itself: a missing path and a folder are refused naming them.
  for (const std::string& path :
       {std::string("/nonexistent/box.FCStd"), std::filesystem::temp_directory_path().string()}) {
    SCOPED_TRACE(path);
    ExpectRaised<ModelFileError>([&] { ImportFreeCad(path); },
                                 [&](const ModelFileError& error) {
                                   EXPECT_EQ(error.File(), path);
                                   // No wording is asked for, just that there is a reason.
                                   EXPECT_FALSE(error.Reason().empty());
                                 });
  }
}

// FreeCAD 0.20's own count of the objects it shows at the top of each document (no father), as
// `freecadcmd` measured it (docs/REAL-MODELS.md).
const std::map<std::string, int> kFreeCadTopLevel = {
    {"Mod/Fem/femtest/data/calculix/box.FCStd", 2},
    {"Mod/Fem/femtest/data/calculix/box_frequency.FCStd", 2},
    {"Mod/Fem/femtest/data/calculix/box_static.FCStd", 2},
    {"Mod/Fem/femtest/data/calculix/constraint_contact_shell_shell.FCStd", 6},
    {"Mod/Fem/femtest/data/calculix/constraint_contact_solid_solid.FCStd", 6},
    {"Mod/Fem/femtest/data/calculix/thermomech_flow1D.FCStd", 2},
    {"Mod/Fem/femtest/data/calculix/thermomech_spine.FCStd", 2},
    {"Mod/Fem/femtest/data/open/all_objects_de9b3fb438.FCStd", 9},
    {"Mod/Path/PathTests/Drilling_1.FCStd", 1},
    {"Mod/Path/PathTests/Tools/Shape/test-path-tool-bit-shape-00.fcstd", 1},
    {"Mod/Path/PathTests/boxtest.fcstd", 7},
    {"Mod/Path/PathTests/test-path-tool-bit-shape-00.fcstd", 1},
    {"Mod/Path/PathTests/test_adaptive.fcstd", 5},
    {"Mod/Path/PathTests/test_geomop.fcstd", 15},
    {"Mod/Path/PathTests/test_holes00.fcstd", 1},
    {"Mod/Path/Tools/Shape/ballend.fcstd", 1},
    {"Mod/Path/Tools/Shape/bullnose.fcstd", 1},
    {"Mod/Path/Tools/Shape/chamfer.fcstd", 1},
    {"Mod/Path/Tools/Shape/drill.fcstd", 1},
    {"Mod/Path/Tools/Shape/endmill.fcstd", 1},
    {"Mod/Path/Tools/Shape/probe.fcstd", 1},
    {"Mod/Path/Tools/Shape/slittingsaw.fcstd", 1},
    {"Mod/Path/Tools/Shape/thread-mill.fcstd", 1},
    {"Mod/Path/Tools/Shape/v-bit.fcstd", 1},
};

TEST(FreeCadImportTest, EveryRealDocumentLoadsIntoOneProcessWithFreeCadsTree) {
  const std::filesystem::path corpus = "/usr/share/freecad";
  // Skipping returns from the test at once, before the audit exists, so machines without the
  // package report a skip and not a failure.
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "Debian's freecad-common is not installed";
  qor::test::ReferenceAudit audit;
  {
    std::vector<Document> documents;  // all alive at once
    // The map is walked in the order of its keys, so the document at index i belongs to the i-th
    // key. The lookup after the loop depends on this, so no entry may be passed over.
    for (const auto& [name, topLevel] : kFreeCadTopLevel) {
      SCOPED_TRACE(name);
      FreeCadImportReport report;
      documents.push_back(ImportFreeCad((corpus / name).string(), &report));
      // The reference is good until the next push_back, which may move the elements; it is used
      // within this round only.
      const Document& document = documents.back();
      EXPECT_TRUE(CheckConsistency(document).empty());
      Saved saved(document);
      int members = 0;
      // FeatureSet.1 is the father of what FreeCAD shows at the top, so counting its direct
      // children gives the number to compare.
      for (const auto& [feature, file] : saved.byName) members += saved.Father(feature) == "FeatureSet.1" ? 1 : 0;
      EXPECT_EQ(members, topLevel);
      // The two extra features are the part and FeatureSet.1. Objects with equal labels are still
      // counted one by one, so a lost object or one reached twice changes the size.
      EXPECT_EQ(Walk(document).size(), static_cast<std::size_t>(report.objects) + 2);
      // The import and the model file it saves are the same model, side by side.
      const std::string text = WriteModelText(document);
      const Document loaded = ReadModelText(text, name);
      EXPECT_TRUE(CompareDocuments(document, loaded).empty());
      // An equal text is stricter than an empty comparison, since it also fixes the order and the
      // spelling of what is written.
      EXPECT_EQ(WriteModelText(loaded), text);
    }
    // One document for each entry of the table; an entry added there has to be counted here.
    EXPECT_EQ(documents.size(), 24u);
    // Two imports of one file are one model; two tool bits differ where their shapes do.
    auto at = [&](const std::string& name) {
      // The position of the name in the map is its index in the vector. The name must be a key of
      // the table, as an unknown one would give an index past the end. The lambda returns a copy
      // of the Document, which is gone at the end of the expression and so before the audit is
      // asked.
      return documents[static_cast<std::size_t>(std::distance(kFreeCadTopLevel.begin(), kFreeCadTopLevel.find(name)))];
    };
    EXPECT_TRUE(CompareDocuments(at("Mod/Path/PathTests/test-path-tool-bit-shape-00.fcstd"),
                                 at("Mod/Path/PathTests/Tools/Shape/test-path-tool-bit-shape-00.fcstd"))
                    .empty());
    // The counterpart to the check above: it shows that the comparison does find differences,
    // without which the empty results would prove nothing.
    EXPECT_FALSE(
        CompareDocuments(at("Mod/Path/Tools/Shape/ballend.fcstd"), at("Mod/Path/Tools/Shape/endmill.fcstd")).empty());
  }
  EXPECT_TRUE(audit.Balanced());
}

}  // namespace
