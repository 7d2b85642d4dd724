// Model files: a model of every value kind survives save and load exactly (read back through the
// library's services), the bytes of save, load, save are the same, and a bad file loads nothing
// and says where it is bad.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedFaults.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "QOREmbeddedTesting.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TemporaryFolder.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;
using qor::test::ExpectRaised;
using qor::test::TemporaryFolder;

// Between them the attributes take each value type alone and, where the tests use one, as a list,
// so a model of these types reaches the matching reading and writing paths. FileBase comes first,
// so that the supertype FileBlock names is already in the catalog.
void DefineFileStartups() {
  DefineStartup({.type = "FileBase", .catalog = "Files"});
  DefineStartup({.type = "FileBlock",
                 .catalog = "Files",
                 .supertype = "FileBase",
                 .attributes = {{"Flag", tk_boolean},
                                {"Count", tk_long, tk_null, 1},
                                {"Length", tk_double},
                                {"Label", tk_string},
                                {"Blob", tk_octet},
                                {"Counts", tk_list, tk_long},
                                {"Flags", tk_list, tk_boolean},
                                {"Reals", tk_list, tk_double},
                                {"Texts", tk_list, tk_string},
                                {"Profile", tk_specobject},
                                {"Inputs", tk_list, tk_specobject},
                                {"Owned", tk_list, tk_component},
                                {"Tool", tk_external},
                                {"Tools", tk_list, tk_external},
                                {"Watch", tk_attrref},
                                {"Watches", tk_list, tk_attrref}},
                 .shapeModeler = true});
}

// A model that uses every kind of value the modeler stores.
Document MakeEveryKindModel() {
  DefineFileStartups();
  // The names and the order of creation matter below: the golden file and the lookups by alias in
  // the tests depend on them, so a change here means a change there too.
  Document document = CreateDocument("Part7");
  // An empty name asks for an automatic one. The block becomes FileBlock.1 and the child
  // FileBlock.2, because the sketch made between them has its own name and uses up no number.
  ZYMISpecObject_var block = CreateFeature(document, "FileBlock", "", "Files");
  ZYMISpecObject_var sketch = CreateFeature(document, "FileBlock", "Sketch", "Files");
  ZYMISpecObject_var child = CreateFeature(document, "FileBlock", "", "Files");
  using A = QORUtSpecAccess;
  A::SetBool(block, "Flag", true);
  A::SetInt(block, "Count", -42);
  // 0.1 has no exact binary form, and the reading test compares it with ==, so the file must carry
  // enough digits to give back the very same double.
  A::SetDouble(block, "Length", 0.1);
  // A two-byte UTF-8 letter, quotes and a line feed: the last two must be escaped in JSON, and the
  // first must pass through as it is.
  A::SetString(block, "Label", "h\xc3\xa9llo \"quoted\"\n");
  _SEQUENCE_octet blob;
  // The octets sit at the edges: zero, the largest value a signed byte holds (0x7f) and the
  // largest octet (0xff), which a detour through a signed char would turn negative.
  for (int octet : {0, 1, 0x7f, 0xff}) blob.Append(static_cast<std::uint8_t>(octet));
  A::SetListOctet(block, "Blob", blob);
  ZYMRawCollint counts;
  counts.Append(3);
  // The largest 32-bit signed integer, which must not be refused as too large.
  counts.Append(2147483647);
  A::SetIntArr(block, "Counts", counts);
  ZYMRawColldouble reals;
  // JSON has no number for NaN or for infinity, so the list holds both beside an ordinary double
  // that is too big for a float.
  reals.Append(std::numeric_limits<double>::quiet_NaN());
  reals.Append(-std::numeric_limits<double>::infinity());
  reals.Append(1e300);
  A::SetDoubleArr(block, "Reals", reals);
  ZYMListValZYMUnicodeString texts;
  texts.Append("a");
  // An empty string is an element like another: the list has two texts, not one.
  texts.Append("");
  A::SetStringArr(block, "Texts", texts);
  A::SetIntArr(block, "Flags", ZYMRawCollint());  // assigned, and empty
  A::SetFeature(block, "Profile", sketch);
  // The sketch goes in twice on purpose. The list keeps duplicates, and the reading test expects
  // two members back.
  A::AppendFeature(block, "Inputs", sketch);
  A::AppendFeature(block, "Inputs", sketch);
  // Owned is a list of components, so this also makes the block the owner of the child, which the
  // reading test asks for with GetOwner.
  A::AppendFeature(block, "Owned", child);
  // One object is put in both Tool and Tools. After a load the two attributes must again lead to a
  // single object, not to two with equal identifiers.
  ZYMILinkableObject_var tool = CreateExternalObject("tool:7");
  A::AppendExternalObject(block, "Tool", tool);
  A::AppendExternalObject(block, "Tools", tool);
  A::AppendExternalObject(block, "Tools", CreateExternalObject("tool:8"));
  // An attribute reference is a pair, the feature and the name of one of its attributes, so both
  // halves must survive.
  A::SetAttribute(block, "Watch", sketch, "Length");
  A::SetAttribute(block, "Watches", child, "Label");
  // The attribute is added to this one feature and not to its type, so the file has to keep it
  // with the sketch; the block must come back without it.
  AddAttribute(sketch, {.name = "Extra", .type = tk_list, .elementType = tk_string, .kind = 2});
  A::AppendFeature(document.part, "FeatureSets", ZYMBaseUnknown_var());  // a list may hold no feature
  // From here the alias and the display name differ: the sketch is found as "The sketch" but still
  // displays as "Sketch". A file that kept just one of them would fail the reading test.
  QORUtSpecManagement::SetAlias(sketch, "The sketch");
  // Only the block is marked, so that the test can tell a flag that was restored from one that is
  // the same for every feature.
  QORUtSpecManagement::SetUpToDate(block, true);
  AddPointingRecord(child, block);
  return document;
}

// Walks the features of the container one by one and returns the first whose alias matches, or a
// null handle if there is none. Callers that go on to use the result should check it first, as the
// reading test does.
ZYMBaseUnknown_var FeatureNamed(const Document& document, const std::string& alias) {
  ZYMListValZYMBaseUnknown_var members;
  QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(document.container.get()), "ZYMISpecObject",
                                                  members);
  // The platform's lists count from 1, so the last index is Size() itself.
  for (int i = 1; i <= members.Size(); ++i) {
    if (QORUtSpecManagement::GetAlias(members[i]).Str() == alias) return members[i];
  }
  return {};
}

// GoogleTest makes a new fixture object for each test, so each test gets a folder of its own and
// sees no file that another test wrote.
class ModelFilesTest : public ::testing::Test {
 protected:
  // A folder of the test's own: tests of this and other build trees run in processes at the same time.
  std::string Path(const std::string& name) const { return folder_.PathOf(name); }
  qor::test::TemporaryFolder folder_{"ModelFilesTest"};
};

// The model of every kind, as its golden file holds it, and the same after a save and a load.
TEST_F(ModelFilesTest, TheModelOfEveryKindIsItsGoldenModelAlsoAfterASaveAndALoad) {
  // The macro must expand to a string literal, since the path is made by joining two adjacent
  // literals.
  const std::string golden = QOR_TEST_GOLDEN_DIR "/every-kind.json";
  Document original = MakeEveryKindModel();
  EXPECT_THAT(original, MatchesModelFile(golden));
  // The round trip stays in memory. Comparing the loaded model with the golden file as well, and
  // not just the original, shows a value that the reader drops or changes.
  Document loaded = ReadModelText(WriteModelText(original));
  EXPECT_THAT(loaded, MatchesModelFile(golden));
}

// The loaded model is examined through the library's own getters, not by writing it again, so a
// mistake that the writer and the reader share cannot cancel itself out.
TEST_F(ModelFilesTest, EveryValueKindComesBackThroughTheLibrary) {
  // The text is declared outside the block so that it outlives the original document, which is
  // gone before the audit starts and so does not disturb its count.
  std::string text;
  {
    Document original = MakeEveryKindModel();
    text = WriteModelText(original);
  }
  // The audit must stand outside the next block: it is asked for its balance only after the loaded
  // document and every handle taken from it have been released.
  qor::test::ReferenceAudit audit;
  {
    Document loaded = ReadModelText(text);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // rules that were broken.
    EXPECT_EQ(CheckConsistency(loaded), std::vector<std::string>());
    using A = QORUtSpecAccess;
    ZYMBaseUnknown_var block = FeatureNamed(loaded, "FileBlock.1");
    ZYMBaseUnknown_var sketch = FeatureNamed(loaded, "The sketch");
    ZYMBaseUnknown_var child = FeatureNamed(loaded, "FileBlock.2");
    // A missing feature ends the test here, because everything below reads through these three
    // handles.
    ASSERT_TRUE(block && sketch && child);
    bool flag = false;
    int count = 0;
    double length = 0;
    ZYMUnicodeString label;
    EXPECT_EQ(A::GetBool(block, "Flag", &flag), S_OK);
    A::GetInt(block, "Count", &count);
    A::GetDouble(block, "Length", &length);
    A::GetString(block, "Label", &label);
    EXPECT_TRUE(flag);
    EXPECT_EQ(count, -42);
    EXPECT_EQ(length, 0.1);
    EXPECT_EQ(label.Str(), "h\xc3\xa9llo \"quoted\"\n");
    _SEQUENCE_octet blob;
    ASSERT_EQ(A::GetListOctet(block, "Blob", blob), S_OK);
    ASSERT_EQ(blob._length(), 4u);
    // The octet sequence counts from 0, so index 3 is the fourth octet, while the lists of doubles
    // below count from 1.
    EXPECT_EQ(blob[3], 0xff);
    ZYMRawColldouble reals;
    A::GetDoubleArr(block, "Reals", reals);
    ASSERT_EQ(reals.Size(), 3);
    // NaN is not equal to anything, itself included, so it needs isnan where the other two are
    // compared exactly.
    EXPECT_TRUE(std::isnan(reals[1]));
    EXPECT_EQ(reals[2], -std::numeric_limits<double>::infinity());
    EXPECT_EQ(reals[3], 1e300);
    // An empty list that was assigned and a list never assigned are two states. The block was
    // given an empty list and the sketch nothing, and the file must keep them apart.
    EXPECT_TRUE(A::HasValueAssigned(block, "Flags"));
    EXPECT_FALSE(A::HasValueAssigned(sketch, "Flags"));
    ZYMBaseUnknown_var profile;
    A::GetFeature(block, "Profile", profile);
    // The comparison is of identity: the link must lead to the very sketch that is in the loaded
    // document, not to a copy of it.
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(profile.get(), sketch.get()));
    ZYMListValZYMBaseUnknown_var inputs;
    A::GetFeatureArr(block, "Inputs", inputs);
    EXPECT_EQ(inputs.Size(), 2);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(QORUtSpecManagement::GetOwner(child).get(), block.get()));
    ZYMBaseUnknown_var tool, firstOfTools;
    // Index 0 reads the single value of Tool, and index 1 the first entry of the list Tools.
    A::GetExternalObject(block, "Tool", tool, 0);
    A::GetExternalObject(block, "Tools", firstOfTools, 1);
    EXPECT_TRUE(tool && ZYMBaseUnknown_var::equal_to(tool.get(), firstOfTools.get()));  // one object per identifier
    ZYMBaseUnknown_var watched;
    ZYMUnicodeString watchedName;
    EXPECT_EQ(A::GetAttribute(block, "Watch", watched, &watchedName, -1), S_OK);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(watched.get(), sketch.get()));
    EXPECT_EQ(watchedName.Str(), "Length");
    EXPECT_TRUE(A::HasAttribute(sketch, "Extra"));
    EXPECT_FALSE(A::HasAttribute(block, "Extra"));
    EXPECT_TRUE(QORUtSpecManagement::IsUpToDate(block));
    EXPECT_FALSE(QORUtSpecManagement::IsUpToDate(sketch));
    // This is the trace of the pointing record that the model gave the child.
    EXPECT_TRUE(QORUtSpecManagement::IsNewExternalRef(child));
    EXPECT_EQ(QORUtSpecManagement::GetDisplayName(sketch).Str(), "Sketch");
    // The name counters come back: the next automatic name is not one already taken.
    EXPECT_EQ(QORUtSpecManagement::GetDisplayName(CreateFeature(loaded, "FileBlock", "", "Files")).Str(),
              "FileBlock.3");
  }
  // Checked after the inner block has closed. One line earlier the document would still hold its
  // references.
  EXPECT_TRUE(audit.Balanced());
}

// Equal bytes mean that the order of members and features, the number format and the layout depend
// on the model alone, not on whether it was built by calls or read from a file.
TEST_F(ModelFilesTest, SaveLoadSaveGivesTheSameBytes) {
  const std::string first = Path("first.json"), second = Path("second.json");
  {
    Document original = MakeEveryKindModel();
    SaveDocument(original, first);
  }
  {
    Document loaded = LoadDocument(first);
    SaveDocument(loaded, second);
  }
  const std::string bytes = TemporaryFolder::Contents(first);
  // Two empty files would also be equal, so the first must be shown to hold something.
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, TemporaryFolder::Contents(second));
  // A finished save may leave no file behind with ".saving" added to its name.
  EXPECT_FALSE(std::filesystem::exists(second + ".saving"));
}

// Each platform operation that a save makes (reading an external object's identifier) fails in
// turn: the save raises, the previous file stays whole, and no reference is left behind.
TEST_F(ModelFilesTest, AFaultDuringASaveLeavesThePreviousFileAndEveryCount) {
  const std::string path = Path("faults.json");
  Document document = MakeEveryKindModel();
  SaveDocument(document, path);
  const std::string saved = TemporaryFolder::Contents(path);
  QORUtSpecManagement::SetAlias(document.part, "Renamed");  // so that a completed save would differ
  // Each round arms a fault one operation later, and the loop ends with the first round in which
  // none was injected. If a save made two such operations, rounds 1 and 2 would fail and round 3
  // would run to its end. No count is written down, so the test follows the writer when it
  // changes.
  for (long long failAt = 1;; ++failAt) {
    SCOPED_TRACE(failAt);
    // A new audit for each round, so that a lost reference is blamed on the operation that failed
    // in it.
    qor::test::ReferenceAudit audit;
    InjectFault({.failAt = failAt, .kind = FaultKind::kThrow});
    bool completed = false;
    try {
      SaveDocument(document, path);
      completed = true;
    } catch (const ZYMError::ThrowSmartPtr& error) {
      error->MarkFlushed();
    }
    // The count is taken before the fault is cleared, so the result does not depend on what
    // clearing does to it.
    const bool injected = FaultsInjected() > 0;
    // The fault is disarmed before the checks, or it could still strike in a later platform call
    // that has nothing to do with the save.
    ClearFault();
    EXPECT_TRUE(audit.Balanced());
    if (!injected) {
      // With no fault the save must complete and, thanks to the new alias, change the file. That
      // shows the equality checked in the earlier rounds could have failed.
      EXPECT_TRUE(completed);
      EXPECT_NE(TemporaryFolder::Contents(path), saved);
      EXPECT_GT(failAt, 1) << "a save of external objects reads their identifiers";
      break;
    }
    // A fault was injected, so the save must not have returned as if it had worked, and the file
    // must hold its former bytes exactly.
    EXPECT_FALSE(completed);
    EXPECT_EQ(TemporaryFolder::Contents(path), saved);
  }
}

// Here the model itself is at fault, not the platform: an alias stands for one feature in the
// file, so a document with two equal aliases cannot be written.
TEST_F(ModelFilesTest, AFailedSaveLeavesThePreviousFile) {
  const std::string path = Path("kept.json");
  { std::ofstream(path) << "previous"; }
  Document document = CreateDocument("Twins");
  DefineStartup({.type = "FileTwin", .catalog = "Files"});
  CreateFeature(document, "FileTwin", "Twin", "Files");
  CreateFeature(document, "FileTwin", "Twin", "Files");  // two features with one alias
  ExpectRaised<ModelFileError>([&] { SaveDocument(document, path); },
                               [&](const ModelFileError& error) {
                                 EXPECT_EQ(error.File(), path);
                                 // The index counts from 0, so this is the fourth feature of the
                                 // file; the document has features of its own ahead of the twins.
                                 EXPECT_EQ(error.Location(), "/features/3/alias");
                               });
  // The earlier content is not even a model, which shows that the save neither reads nor needs
  // what it would replace.
  EXPECT_EQ(TemporaryFolder::Contents(path), "previous");
}

// A file names the features of one document, so a link that leaves it has nothing to refer to.
// Writing must raise an error rather than drop the link.
TEST_F(ModelFilesTest, ALinkToAnotherDocumentIsNotSavedSilently) {
  DefineFileStartups();
  Document one = CreateDocument("One");
  Document other = CreateDocument("Other");
  ZYMISpecObject_var block = CreateFeature(one, "FileBlock", "", "Files");
  ZYMISpecObject_var foreign = CreateFeature(other, "FileBlock", "", "Files");
  ZYMISpecAttrAccess_var access(block.get());
  // The link has to be really in place, or the error expected below would have nothing to do with
  // it.
  ASSERT_EQ(access->SetSpecObject("Profile", foreign, 0, false), S_OK);
  EXPECT_THROW(WriteModelText(one), ModelFileError);
}

// Each row turns a good file into a bad one; the load must raise an error naming the place and
// the reason, and define or make nothing.
struct BadFile {
  // Shown by SCOPED_TRACE when a row fails; it plays no part in the load.
  const char* name;
  std::string text;
  const char* location;
  // A part of the reason, looked for anywhere in it, so the wording around it may change.
  const char* reason;
};

// Changes the first occurrence only, in a copy. The text must contain what is to be replaced:
// otherwise find gives npos and replace throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

std::string GoodFile(const std::string& type, const std::string& features) {
  return R"({"format": "qor-model", "version": 1,
  "startups": [{"type": ")" +
         type + R"(", "catalog": "Files", "attributes": [
      {"name": "Length", "type": "double"},
      {"name": "Profile", "type": "specobject"},
      {"name": "Owned", "type": "list", "elementType": "component"},
      {"name": "Watch", "type": "attrref"}]}],
  "part": null,
  "features": [)" +
         features + "]}";
}

TEST_F(ModelFilesTest, ABadFileLoadsNothingAndSaysWhereAndWhy) {
  // A feature with nothing wrong in it, for the rows whose fault lies elsewhere or in using it
  // twice.
  const std::string ok = R"({"type": "FileBad", "catalog": "Files", "name": "A"})";
  // A location names the place where the rule is broken: for a duplicate that is the second use,
  // so two features called A give /features/1/name. In the first row the second comma is character
  // 16 of its line. The two repeated UUIDs differ only in the case of one letter and still count
  // as equal. In the row with deep nesting the outermost bracket is the feature list itself, so
  // the error is already at its first element.
  const BadFile rows[] = {
      {"not JSON", "{\"format\": \"qor-model\",\n  \"version\": 1,,}", "line 2, column 16", "not JSON"},
      {"another format", R"({"format": "other", "version": 1, "part": null, "features": []})", "/format",
       "not a model file"},
      {"unknown member", GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A", "colour": 1})"),
       "/features/0/colour", "unknown member"},
      {"unknown type", GoodFile("FileBad", R"({"type": "Nothing", "name": "A"})"), "/features/0/type",
       "unknown type \"Nothing\""},
      {"unknown type code",
       R"({"format": "qor-model", "version": 1, "startups": [{"type": "FileBad", "attributes": [{"name": "X", "type": "float"}]}], "part": null, "features": []})",
       "/startups/0/attributes/0/type", "unknown type \"float\""},
      {"value of the wrong type",
       GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A", "attributes": {"Length": "long"}})"),
       "/features/0/attributes/Length", "expected a number"},
      {"unknown attribute",
       GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A", "attributes": {"Width": 1}})"),
       "/features/0/attributes/Width", "no attribute \"Width\""},
      {"link to no feature",
       GoodFile("FileBad",
                R"({"type": "FileBad", "catalog": "Files", "name": "A", "attributes": {"Profile": "Ghost"}})"),
       "/features/0/attributes/Profile", "no feature has the alias or UUID \"Ghost\""},
      {"ownership cycle",
       GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A", "attributes": {"Owned": ["B"]}},
                {"type": "FileBad", "catalog": "Files", "name": "B", "attributes": {"Owned": ["A"]}})"),
       "/features/0", "ownership cycle"},
      {"owning itself",
       GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A", "attributes": {"Owned": ["A"]}})"),
       "/features/0/attributes/Owned/0", "cannot own itself"},
      {"two fathers",
       GoodFile("FileBad",
                ok + R"(, {"type": "FileBad", "catalog": "Files", "name": "B", "attributes": {"Owned": ["A"]}},
                {"type": "FileBad", "catalog": "Files", "name": "C", "attributes": {"Owned": ["A"]}})"),
       "/features/2/attributes/Owned/0", "owned by two features"},
      {"member given twice",
       GoodFile("FileBad",
                R"({"type": "FileBad", "catalog": "Files", "name": "A", "attributes": {"Length": 1, "Length": 2}})"),
       "/features/0/attributes/Length", "appears twice"},
      {"duplicate alias", GoodFile("FileBad", ok + ", " + ok), "/features/1/name", "given to two features"},
      {"attribute reference to no attribute",
       GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A",
                 "attributes": {"Watch": {"feature": "A", "attribute": "Depth"}}})"),
       "/features/0/attributes/Watch", "no attribute \"Depth\""},
      {"integer too large",
       R"({"format": "qor-model", "version": 1, "startups": [{"type": "FileBad", "attributes": [{"name": "N", "type": "long"}]}], "part": null,
         "features": [{"type": "FileBad", "name": "A", "attributes": {"N": 4294967296}}]})",
       "/features/0/attributes/N", "32 bits"},
      {"wrong father", GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A", "father": "A"})"),
       "/features/0/father", "does not match"},
      {"nesting 10^5 deep",
       R"({"format": "qor-model", "version": 1, "part": null, "features": )" + std::string(100000, '[') +
           std::string(100000, ']') + "}",
       "/features/0", "expected an object, found an array"},
      // What the document must be, each a rule of the consistency check that a file could break.
      {"the part is not a Part",
       R"({"format": "qor-model", "version": 1, "startups": [{"type": "FileBad", "attributes": []}],
         "part": "Sketch.1", "features": [{"type": "FileBad", "name": "Sketch.1"}]})",
       "/part", "not a Part"},
      {"the part has a father",
       Replaced(GoodFile("FileBad", R"({"type": "Part", "name": "Part1"},
                {"type": "FileBad", "catalog": "Files", "name": "A", "attributes": {"Owned": ["Part1"]}})"),
                R"("part": null)", R"("part": "Part1")"),
       "/features/1/attributes/Owned/0", "a part has no father"},
      {"repeated UUID",
       GoodFile("FileBad",
                R"({"type": "FileBad", "catalog": "Files", "name": "A", "uuid": "00000000-0000-0000-0000-00000000000a"},
                {"type": "FileBad", "catalog": "Files", "name": "B", "uuid": "00000000-0000-0000-0000-00000000000A"})"),
       "/features/1/uuid", "given to two features"},
      {"an added attribute repeats the type's",
       GoodFile(
           "FileBad",
           R"({"type": "FileBad", "catalog": "Files", "name": "A", "added": [{"name": "Length", "type": "long"}]})"),
       "/features/0/added/0", "already has an attribute"},
      {"a single link to no feature",
       GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A", "attributes": {"Profile": null}})"),
       "/features/0/attributes/Profile", "single link holds a feature"},
      {"pointing record of no feature",
       GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A", "pointedBy": ["Ghost"]})"),
       "/features/0/pointedBy/0", "no feature has"},
      // Names the platform looks things up by hold no NUL: "Sk\u0000etch" would be read as "Sk".
      {"NUL in a type name", GoodFile("File\\u0000Bad", ok), "/startups/0/type", "NUL"},
      {"NUL in a feature's type", GoodFile("FileBad", R"({"type": "FileBad\u0000", "catalog": "Files", "name": "A"})"),
       "/features/0/type", "NUL"},
      {"NUL in a catalog", GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files\u0000x", "name": "A"})"),
       "/features/0/catalog", "NUL"},
      {"NUL in a supertype",
       R"({"format": "qor-model", "version": 1, "startups": [{"type": "FileBad", "supertype": "Part\u0000"}],
         "part": null, "features": []})",
       "/startups/0/supertype", "NUL"},
      {"NUL in an attribute name", GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A",
                 "added": [{"name": "Length\u0000B", "type": "long"}]})"),
       "/features/0/added/0/name", "NUL"},
      {"NUL in a referred attribute", GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A",
                 "attributes": {"Watch": {"feature": "A", "attribute": "Length\u0000"}}})"),
       "/features/0/attributes/Watch/attribute", "NUL"},
      {"NUL in a member name",
       GoodFile("FileBad", R"({"type": "FileBad", "catalog": "Files", "name": "A", "\u0000": 1})"), "/features/0",
       "member name holds a NUL"},
      {"NUL in a name counter",
       Replaced(GoodFile("FileBad", ok), R"("part": null)", R"("part": null, "nextNames": {"FileBad\u0000": 1})"),
       "/nextNames", "NUL"},
  };
  // Nearly all rows define the same type, FileBad. That works because each load must leave the
  // catalog as it was; a definition left over from one row would change what the next one tests.
  for (const BadFile& row : rows) {
    SCOPED_TRACE(row.name);
    qor::test::ReferenceAudit audit;
    ExpectRaised<ModelFileError>([&] { ReadModelText(row.text, "bad.json"); },
                                 [&](const ModelFileError& error) {
                                   EXPECT_EQ(error.File(), "bad.json");
                                   EXPECT_EQ(error.Location(), row.location);
                                   EXPECT_NE(error.Reason().find(row.reason), std::string::npos) << error.what();
                                   // rfind with position 0 can match only at the start, so this
                                   // asks whether the message begins with the file and the
                                   // location.
                                   EXPECT_EQ(std::string(error.what()).rfind("bad.json: " + error.Location(), 0), 0u)
                                       << error.what();
                                 });
    EXPECT_FALSE(HasStartup("FileBad", "Files"));  // nothing was defined
    EXPECT_TRUE(audit.Balanced());                 // nothing was made
  }
}

// Every kind of refusal the JSON parser has reaches the caller as a ModelFileError at its line and
// column, the place stated once and the parser's own exception text left out.
TEST_F(ModelFilesTest, EveryRefusalOfTheParserIsAModelFileErrorAtItsPlace) {
  struct Case {
    const char* name;
    std::string text;
    int line, column;
    const char* reason;
  };
  // The column is that of the first byte that cannot stand, or of the start of a bad number or
  // literal: 1e309 begins at column 33. A text cut short gives one past its end, 38 after 37
  // characters, and a lone high surrogate the place where its low half should begin, column 19.
  // The text with a NUL is built with its length, 16, because a plain C string would end at the
  // NUL.
  const Case cases[] = {
      {"syntax", "{\"format\": \"qor-model\",\n  \"version\": 1,,}", 2, 16, "not JSON"},
      {"a number beyond a double", R"({"format":"qor-model","version":1e309})", 1, 33, "1e309 is beyond the range"},
      {"a negative number beyond a double", "{\"format\": \"qor-model\",\n\"version\": -2e400}", 2, 12,
       "-2e400 is beyond the range"},
      {"bad UTF-8 in a string", "{\"format\": \"qor-\xff\"}", 1, 17, "UTF-8"},
      {"a control character in a string", std::string("{\"format\": \"q\0\"}", 16), 1, 14, "not JSON"},
      {"bad UTF-8 after a long run", "{\"format\": \"" + std::string(20, 'a') + "\xc3(\"}", 1, 33, "UTF-8"},
      {"a control character after a long run", "{\"format\": \"" + std::string(20, 'a') + "\x01\"}", 1, 33,
       "control character"},
      {"a lone high surrogate", R"({"format": "\uD800"})", 1, 19, "high surrogate without its low"},
      {"an unknown escape", R"({"format": "\q"})", 1, 14, "unknown escape"},
      {"a misspelt literal", R"({"format": tru})", 1, 12, "not a literal"},
      {"empty", "", 1, 1, "not JSON"},
      {"cut short", "{\"format\": \"qor-model\", \"features\": [", 1, 38, "not JSON"},
      {"two documents", "{} {}", 1, 4, "not JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qor::test::ReferenceAudit audit;
    ExpectRaised<ModelFileError>([&] { ReadModelText(c.text, "bad.json"); },
                                 [&](const ModelFileError& error) {
                                   EXPECT_EQ(error.File(), "bad.json");
                                   EXPECT_EQ(error.Line(), c.line);
                                   EXPECT_EQ(error.Column(), c.column);
                                   // The text never became JSON, so there is no value for a
                                   // pointer to name; the line and column are the whole place.
                                   EXPECT_EQ(error.Pointer(), "");
                                   EXPECT_NE(error.Reason().find(c.reason), std::string::npos) << error.Reason();
                                   const std::string what = error.what();
                                   EXPECT_EQ(what, "bad.json: line " + std::to_string(c.line) + ", column " +
                                                       std::to_string(c.column) + ": " + error.Reason());
                                   EXPECT_EQ(what.find("json.exception"), std::string::npos) << what;
                                   // The first "line" belongs to the prefix. Another one after it
                                   // would mean that the reason repeats the place, so a reason may
                                   // not contain that word at all.
                                   EXPECT_EQ(what.find("line", what.find("line") + 1), std::string::npos)
                                       << "the place is given twice: " << what;
                                 });
    EXPECT_TRUE(audit.Balanced());
  }
}

// Neither case gets as far as the text, so the error names the file and gives no location within
// it.
TEST_F(ModelFilesTest, AFolderOrAMissingFileIsRefusedInWords) {
  const std::string folder = Path("folder");
  std::filesystem::create_directories(folder);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {{folder, "is a folder"}, {Path("absent.json"), "cannot be read: No such file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ExpectRaised<ModelFileError>([&] { LoadDocument(c.path); },
                                 [&](const ModelFileError& error) {
                                   EXPECT_EQ(error.File(), c.path);
                                   EXPECT_EQ(error.Location(), "");
                                   EXPECT_NE(error.Reason().find(c.reason), std::string::npos) << error.what();
                                 });
  }
}

// The reader takes the members of every object in any order, as JSON allows: the same file with
// every object's members reversed but the type and catalog (features before start-ups, values
// before the attributes they add) makes the same model.
TEST_F(ModelFilesTest, MembersInAnyOrderMakeTheSameModel) {
  std::string text;
  {
    Document original = MakeEveryKindModel();
    text = WriteModelText(original);
  }
  // ordered_json keeps members in the order they were inserted. The plain json type sorts them by
  // name, and the reversal would be lost.
  nlohmann::ordered_json reversed = nlohmann::ordered_json::parse(text);
  // A list of values still to be reversed takes the place of recursion. The pointers lead into the
  // tree and each value is changed where it stands, so those still waiting stay valid.
  std::vector<nlohmann::ordered_json*> work{&reversed};
  while (!work.empty()) {
    nlohmann::ordered_json* value = work.back();
    work.pop_back();
    if (value->is_object()) {
      nlohmann::ordered_json flipped = nlohmann::ordered_json::object();
      std::vector<std::pair<std::string, nlohmann::ordered_json>> members;
      for (auto& [name, member] : value->items()) members.emplace_back(name, member);
      // The type and the catalog stay first, so that the values meet a known type before the
      // attributes they add.
      for (const char* first : {"type", "catalog"}) {
        if (value->contains(first)) flipped[first] = (*value)[first];
      }
      // The type and the catalog come by here again, but assigning to a name that is present keeps
      // its position. So type, catalog, name, attributes becomes type, catalog, attributes, name.
      for (auto it = members.rbegin(); it != members.rend(); ++it) flipped[it->first] = std::move(it->second);
      *value = std::move(flipped);
    }
    // The children are queued only now, after the object has been replaced; pointers to the old
    // members would be left dangling by the assignment above.
    if (value->is_structured()) {
      for (auto& element : *value) work.push_back(&element);
    }
  }
  const std::string shuffled = reversed.dump(1);
  // Makes sure that the reversal really moved the features ahead of the start-ups, without which
  // the test would prove nothing.
  ASSERT_LT(shuffled.find("\"features\""), shuffled.find("\"startups\""));
  qor::test::ReferenceAudit audit;
  {
    Document loaded = ReadModelText(shuffled);
    EXPECT_EQ(CheckConsistency(loaded), std::vector<std::string>());
    // The writer uses its own order whatever order it read, so the original text is the measure
    // and not the shuffled one.
    EXPECT_EQ(WriteModelText(loaded), text);
    // A value of an attribute that the feature adds further on in its object, and a link whose
    // name the text escapes.
    Document added = ReadModelText(R"({"format": "qor-model", "version": 1, "part": null,
      "startups": [{"type": "FileOrder", "catalog": "Files"}],
      "features": [{"type": "FileOrder", "catalog": "Files", "name": "A", "attributes": {"Extra": 3, "Next": "\u0041"},
                    "added": [{"name": "Extra", "type": "long"}, {"name": "Next", "type": "specobject"}]}]})");
    int extra = 0;
    ZYMBaseUnknown_var a = FeatureNamed(added, "A"), next;
    EXPECT_EQ(QORUtSpecAccess::GetInt(a, "Extra", &extra), S_OK);
    EXPECT_EQ(extra, 3);
    EXPECT_EQ(QORUtSpecAccess::GetFeature(a, "Next", next), S_OK);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(next.get(), a.get()));
  }
  EXPECT_TRUE(audit.Balanced());
}

// The two features hold separate definitions with equal content. The writer has to treat them as
// one start-up, and the text must load and be written again unchanged.
TEST_F(ModelFilesTest, ATypeRedefinedWithItsSchemaIsWrittenOnce) {
  const StartupSchema schema{.type = "FileAgain", .catalog = "Files", .attributes = {{"Length", tk_double}}};
  DefineStartup(schema);
  Document document = CreateDocument("Again");
  CreateFeature(document, "FileAgain", "", "Files");
  DefineStartup(schema);  // features made from here on hold the new definition
  CreateFeature(document, "FileAgain", "", "Files");
  const std::string text = WriteModelText(document);
  EXPECT_EQ(WriteModelText(ReadModelText(text)), text);

  // Same type and catalog, but another attribute. The document now holds features of both schemas,
  // and one entry in the file could not describe them all.
  DefineStartup({.type = "FileAgain", .catalog = "Files", .attributes = {{"Width", tk_double}}});
  CreateFeature(document, "FileAgain", "", "Files");
  EXPECT_THROW(WriteModelText(document), ModelFileError);  // two schemas under one name
}

// The file declares Length as long where the catalog has double. Loading must fail, and a feature
// made afterwards must still get the double: a file may not change a type that is already defined.
TEST_F(ModelFilesTest, AStartUpTheCatalogHoldsDifferentlyIsNotRedefined) {
  DefineStartup({.type = "FileHeld", .catalog = "Files", .attributes = {{"Length", tk_double}}});
  const std::string text = R"({"format": "qor-model", "version": 1,
    "startups": [{"type": "FileHeld", "catalog": "Files", "attributes": [{"name": "Length", "type": "long"}]}],
    "part": null, "features": []})";
  EXPECT_THROW(ReadModelText(text), ModelFileError);
  Document document = CreateDocument();
  ZYMISpecObject_var held = CreateFeature(document, "FileHeld", "", "Files");
  EXPECT_EQ(QORUtSpecAccess::GetAttributeType(held, "Length"), tk_double);
}

TEST_F(ModelFilesTest, ADeepOwnershipChainLoadsWithoutRecursion) {
  // The text below has no start-ups of its own, so the type must be in the catalog before the
  // load.
  DefineStartup({.type = "FileLink", .catalog = "Files", .attributes = {{"Next", tk_component}}});
  // Deep enough that using a stack frame or more for each level would be a real danger, in the
  // load as in the check, the write and the release of the document at the end.
  constexpr int kDepth = 30000;
  std::string text = R"({"format": "qor-model", "version": 1, "part": null, "features": [)";
  for (int i = 0; i < kDepth; ++i) {
    if (i) text += ",";
    text += R"({"type": "FileLink", "catalog": "Files", "name": "L)" + std::to_string(i) + "\"";
    // Each feature owns the next, which the reader has not met yet, so all these links point
    // forward. The last feature, L29999, owns nothing and gets no attributes.
    if (i + 1 < kDepth) text += R"(, "attributes": {"Next": "L)" + std::to_string(i + 1) + "\"}";
    text += "}";
  }
  text += "]}";
  Document document = ReadModelText(text);
  EXPECT_TRUE(CheckConsistency(document).empty());
  ZYMBaseUnknown_var last = FeatureNamed(document, "L" + std::to_string(kDepth - 1));
  // Looks at the far end of the chain: the owner of L29999 must be L29998.
  EXPECT_EQ(QORUtSpecManagement::GetAlias(QORUtSpecManagement::GetOwner(last)).Str(), "L" + std::to_string(kDepth - 2));
  // The text that was read had no father members. The writer adds them from the ownership, so
  // finding this one shows that the deepest link was written too.
  EXPECT_NE(WriteModelText(document).find("\"father\": \"L" + std::to_string(kDepth - 2) + "\""), std::string::npos);
}

}  // namespace
