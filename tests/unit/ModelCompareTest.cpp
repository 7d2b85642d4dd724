// Comparing models: a copy is the same model; each kind of change is one difference, in a stable
// order, with both values; features match by alias and then by UUID; links compare by the
// features they designate; text that is not a model file is refused with its place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;
using A = QORUtSpecAccess;
using M = QORUtSpecManagement;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks model comparison by building one small model as text, reading it into two documents,
// changing only the second and matching the rendered difference lines in full. BaseModelText
// defines the start-ups before it creates features of them, so a test that calls it needs no other
// set-up. FeatureNamed then finds the feature to change by its alias in whichever document was
// read, and Lines turns the result into strings whose wording and order can be matched. Other
// tests change or replace the text itself, and one constructs the error type directly.
void DefineCompareStartups() {
  DefineStartup({.type = "CmpBlock",
                 .catalog = "Compare",
                 .attributes = {{"Length", tk_double},
                                {"Profile", tk_specobject},
                                {"Inputs", tk_list, tk_specobject},
                                {"Tags", tk_list, tk_string},
                                {"Owned", tk_list, tk_component}}});
  DefineStartup({.type = "CmpOther", .catalog = "Compare"});
}

// Scans the members in order and returns the first with this alias, or a null reference when none
// has it. The list counts from 1, so the loop runs up to and including Size().
ZYMBaseUnknown_var FeatureNamed(const Document& document, const std::string& alias) {
  ZYMListValZYMBaseUnknown_var members;
  M::GetFeaturesHavingInterface(ZYMBaseUnknown_var(document.container.get()), "ZYMISpecObject", members);
  for (int i = 1; i <= members.Size(); ++i) {
    if (M::GetAlias(members[i]).Str() == alias) return members[i];
  }
  return {};
}

// Pad owns Child and links Sketch; Sketch has a value and tags.
std::string BaseModelText() {
  DefineCompareStartups();
  Document document = CreateDocument("CmpPart");
  // The creation order Pad, Sketch, Child matters: the expected lines below list differences in
  // this order of features.
  ZYMISpecObject_var pad = CreateFeature(document, "CmpBlock", "Pad", "Compare");
  ZYMISpecObject_var sketch = CreateFeature(document, "CmpBlock", "Sketch", "Compare");
  ZYMISpecObject_var child = CreateFeature(document, "CmpBlock", "Child", "Compare");
  A::SetDouble(pad, "Length", 20.0);
  A::SetFeature(pad, "Profile", sketch);
  // Inputs holds Sketch and then Child, which the difference paths call places 0 and 1. Comparison
  // goes by place, so removing Sketch moves Child to 0 and gives two lines: "Sketch" -> "Child" at
  // 0 and "Child" -> (none) at 1.
  A::AppendFeature(pad, "Inputs", sketch);
  A::AppendFeature(pad, "Inputs", child);
  // Owned is a component list, so this also makes Pad the father of Child, which the link in
  // Inputs does not. Taking Child out again therefore shows both in the list and in Child's
  // father.
  A::AppendFeature(pad, "Owned", child);
  ZYMListValZYMUnicodeString tags;
  tags.Append("a");
  tags.Append("b");
  // Sketch's Length is left unassigned on purpose of the last change case, which expects (none) as
  // its first value.
  A::SetStringArr(sketch, "Tags", tags);
  return WriteModelText(document);
}

// Keeps the order it is given and does not sort, so that a match on the result checks the order of
// the comparison too.
std::vector<std::string> Lines(const std::vector<ModelDifference>& differences) {
  std::vector<std::string> lines;
  for (const ModelDifference& difference : differences) lines.push_back(difference.Text());
  return lines;
}

TEST(ModelCompareTest, ACopyIsTheSameModelAndTheComparisonGivesBackEveryReference) {
  const std::string text = BaseModelText();
  Document first = ReadModelText(text);
  Document second = ReadModelText(text);
  std::vector<ModelDifference> differences;
  // Both documents exist before the check and outlive it, so only references taken by the
  // comparison itself can upset the counts.
  EXPECT_BALANCED(differences = CompareDocuments(first, second));
  EXPECT_THAT(Lines(differences), ElementsAre());
  // The comparable text leaves out UUIDs, so here the features have to pair by alias alone.
  EXPECT_THAT(Lines(CompareModelTexts(text, WriteComparableModelText(second))), ElementsAre());
}

// One row of the table: change is applied to the second document only, and expected is the
// complete list of lines in order. A change that shows in two places has two lines.
struct ChangeCase {
  const char* what;
  std::function<void(const Document&)> change;
  std::vector<std::string> expected;
};

TEST(ModelCompareTest, EachChangeIsOneDifferenceWithBothValues) {
  const std::string text = BaseModelText();
  const std::vector<ChangeCase> cases = {
      {"a value",
       [](const Document& d) { A::SetDouble(FeatureNamed(d, "Pad"), "Length", 30.5); },
       {"Pad/Length: value: 20.0 -> 30.5"}},
      {"a link's target",
       [](const Document& d) { A::SetFeature(FeatureNamed(d, "Pad"), "Profile", FeatureNamed(d, "Child")); },
       {"Pad/Profile: link: \"Sketch\" -> \"Child\""}},
      {"a list element by position, and one only in the longer list",
       [](const Document& d) {
         // Against the base tags a, b this gives a, c, d: place 0 is equal and gives no line,
         // place 1 differs, and place 2 exists only in the second list, so its first value is
         // (none).
         ZYMListValZYMUnicodeString tags;
         tags.Append("a");
         tags.Append("c");
         tags.Append("d");
         A::SetStringArr(FeatureNamed(d, "Sketch"), "Tags", tags);
       },
       {"Sketch/Tags/1: element: \"b\" -> \"c\"", "Sketch/Tags/2: element: (none) -> \"d\""}},
      {"a link list element",
       [](const Document& d) { A::RemoveFeature(FeatureNamed(d, "Pad"), "Inputs", FeatureNamed(d, "Sketch")); },
       {"Pad/Inputs/0: element: \"Sketch\" -> \"Child\"", "Pad/Inputs/1: element: \"Child\" -> (none)"}},
      {"a feature only in the second, an attribute added at run time",
       [](const Document& d) {
         // Extra is made before Note is added, yet its line is expected last: the order follows
         // the features, not the changes, and a feature found only in the second model comes after
         // those of the first.
         CreateFeature(d, "CmpOther", "Extra", "Compare");
         // Note is added to this one feature and given no value, so the line shows the attribute's
         // type and no value line follows.
         AddAttribute(FeatureNamed(d, "Sketch"), {.name = "Note", .type = tk_string});
       },
       {"Sketch/Note: attribute: (none) -> \"string\"", "Extra: feature: (none) -> \"Compare:CmpOther\""}},
      {"a father and the component list that gives it",
       [](const Document& d) { A::RemoveFeature(FeatureNamed(d, "Pad"), "Owned", FeatureNamed(d, "Child")); },
       {"Pad/Owned/0: element: \"Child\" -> (none)", "Child: father: \"Pad\" -> null"}},
      {"the update state",
       [](const Document& d) { M::SetUpToDate(FeatureNamed(d, "Sketch"), true); },
       {"Sketch: upToDate: false -> true"}},
      {"a value assigned in one only",
       [](const Document& d) { A::SetDouble(FeatureNamed(d, "Sketch"), "Length", 1); },
       {"Sketch/Length: value: (none) -> 1.0"}},
  };
  for (const ChangeCase& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    // Both documents are read anew for each case, so no change reaches the next one, and reading
    // one text twice gives matching features the same UUIDs.
    Document first = ReadModelText(text);
    Document second = ReadModelText(text);
    testCase.change(second);
    // The whole list must match, so one difference too many fails the case just as a missing one
    // does.
    EXPECT_THAT(Lines(CompareDocuments(first, second)), ::testing::ElementsAreArray(testCase.expected));
  }
}

TEST(ModelCompareTest, AFeatureMatchedByUuidReportsItsNewAliasAndItsLinksStayTheSame) {
  const std::string text = BaseModelText();
  Document first = ReadModelText(text);
  Document second = ReadModelText(text);
  // No feature of the second document has the alias "Sketch" now, so the pair is found by the UUID
  // both took from the text. The expected line is headed by the first model's alias.
  M::SetAlias(FeatureNamed(second, "Sketch"), "Sketch (renamed)");
  // Pad's links still designate the same feature: only the alias differs.
  EXPECT_THAT(Lines(CompareDocuments(first, second)), ElementsAre("Sketch: alias: \"Sketch\" -> \"Sketch (renamed)\""));
}

TEST(ModelCompareTest, TheTypeAndARemovedFeatureAreReportedInTheFirstModelsOrder) {
  const std::string text = BaseModelText();
  std::string changed = text;
  // The second file: Sketch becomes a CmpOther (its attributes go with its start-up's schema).
  const std::string from = "\"type\": \"CmpBlock\",\n      \"catalog\": \"Compare\",\n      \"name\": \"Sketch\"";
  // The searched text depends on the writer's member order and indentation. If either changes, the
  // test stops here; replace would otherwise throw on npos.
  ASSERT_NE(changed.find(from), std::string::npos);
  changed.replace(changed.find(from), from.size(),
                  "\"type\": \"CmpOther\",\n      \"catalog\": \"Compare\",\n      \"name\": \"Sketch\"");
  const std::vector<std::string> lines = Lines(CompareModelTexts(text, changed, "a.json", "b.json"));
  // Guards the two index accesses below. Further lines may follow and are not checked; Length
  // comes first among the attributes because the schema lists it first.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Sketch: type: \"Compare:CmpBlock\" -> \"Compare:CmpOther\"");
  EXPECT_EQ(lines[1], "Sketch/Length: attribute: \"double\" -> (none)");
}

TEST(ModelCompareTest, TextThatIsNotAModelFileIsRefusedWithItsPlace) {
  const std::string text = BaseModelText();
  struct BadCase {
    const char* text;
    const char* file;
    const char* location;
  };
  // The first row is not JSON, so its place is a line and column counted from 1: in the second
  // line the bracket is at 15, the 1 at 16, and the second comma, where a value was due, at 18.
  // The other rows parse but have the wrong shape, so their place is the path to the faulty
  // member.
  for (const BadCase& bad : std::vector<BadCase>{{"{\n  \"features\": [1,,]}", "b.json", "line 2, column 18"},
                                                 {"{\"features\": {}}", "b.json", "/features"},
                                                 {"{\"features\": [7]}", "b.json", "/features/0"},
                                                 {"{\"features\": [{\"name\": 3}]}", "b.json", "/features/0/name"}}) {
    SCOPED_TRACE(bad.text);
    // The first text is a good model, so the error has to name the second file.
    qor::test::ExpectRaised<ModelFileError>([&] { CompareModelTexts(text, bad.text, "a.json", "b.json"); },
                                            [&](const ModelFileError& error) {
                                              EXPECT_EQ(error.File(), bad.file);
                                              EXPECT_EQ(error.Location(), bad.location);
                                            });
  }
}

TEST(ModelCompareTest, AnErrorOfTextThatIsNotJsonGivesItsLineAndColumn) {
  const ModelFileError place("m.json", 2, 14, "not JSON");
  EXPECT_EQ(place.Line(), 2);
  EXPECT_EQ(place.Column(), 14);
  EXPECT_EQ(place.Location(), "line 2, column 14");
  // A location given as text, be it a path or empty, carries no line or column, and both then read
  // 0.
  for (const char* other : {"/features/3", ""}) {
    const ModelFileError error("m.json", other, "reason");
    EXPECT_EQ(error.Line(), 0) << other;
    EXPECT_EQ(error.Column(), 0) << other;
  }
}

TEST(ModelCompareTest, AGoldenTextHoldsNoUuidAndComparesEqualToItsDocument) {
  Document document = ReadModelText(BaseModelText());
  const std::string golden = WriteComparableModelText(document);
  EXPECT_THAT(golden, ::testing::Not(HasSubstr("\"uuid\"")));
  // One side holds UUIDs and the other none; the missing ones must not count as differences.
  EXPECT_THAT(Lines(CompareModelTexts(WriteModelText(document), golden)), ElementsAre());
}

}  // namespace
