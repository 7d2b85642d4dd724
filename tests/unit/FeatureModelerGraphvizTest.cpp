// The picture of a document, and the refusals read back from an event log.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "QOREmbeddedModel.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;

TEST(FeatureModelerGraphviz, DrawsFeaturesLinksOwnershipExternalsAndRefusals) {
  DefineStartup({.type = "GraphSketch", .catalog = "Graph", .attributes = {}});
  DefineStartup({.type = "GraphPad",
                 .catalog = "Graph",
                 .attributes = {{"Profile", tk_specobject},
                                {"Parts", tk_list, tk_component},
                                {"Fixture", tk_external},
                                {"Note", tk_attrref}}});
  EXPECT_BALANCED({
    Document document = CreateDocument("GraphPart");
    ZYMISpecObject_var sketch = CreateFeature(document, "GraphSketch", "S", "Graph");
    ZYMISpecObject_var pad = CreateFeature(document, "GraphPad", "P", "Graph");
    ZYMISpecObject_var owned = CreateFeature(document, "GraphSketch", "Owned \"1\"", "Graph");
    ZYMISpecAttrAccess_var attributes(pad);
    attributes->SetSpecObject("Profile", sketch, 0, false);
    attributes->SetSpecObject("Parts", owned, 0, false);
    attributes->SetExternalObject("Fixture", CreateExternalObject("clamp"), 0, false);
    ASSERT_EQ(attributes->SetAttributeReference("Note", pad, "Profile", 0), S_OK);
    ZYMIAlias_var(pad)->SetAlias("Pad of \"A\"");

    const std::string dot = DescribeAsGraphviz(document, {{"Pad of \"A\"", "Profile"}, {"unknown", "X"}});
    EXPECT_EQ(dot.rfind("digraph \"GraphPart\" {", 0), 0u);
    EXPECT_NE(dot.find("[label=\"P\\nGraphPad\"]"), std::string::npos);
    EXPECT_NE(dot.find("[label=\"Owned \\\"1\\\"\\nGraphSketch\"]"), std::string::npos) << "quotes escaped";
    EXPECT_NE(dot.find("[label=\"Profile\"]"), std::string::npos);
    EXPECT_NE(dot.find("[style=bold, label=\"owns (Parts)\"]"), std::string::npos);
    EXPECT_NE(dot.find("[shape=ellipse, label=\"clamp\"]"), std::string::npos);
    EXPECT_NE(dot.find("[style=dashed, label=\"Note = .Profile\"]"), std::string::npos);
    EXPECT_NE(dot.find("label=\"refused: Profile\""), std::string::npos);
    EXPECT_EQ(dot.find("refused: X"), std::string::npos) << "a refusal of a feature not in the document is left out";
  });
}

TEST(FeatureModelerGraphviz, ReadsRefusalsFromAnEventLogAndSkipsOtherLines) {
  const std::string path = ::testing::TempDir() + "graphviz-evts.log";
  {
    std::ofstream log(path);
    log << "{\"error\":\"Setting a feature from a different model into the attribute Profile of Pad.1\"}\n"
        << "not an event\n"
        << "{\"error\":\"Setting a feature from a different model into the attribute A \\\"q\\\" of B\\\\C\\n\"}\n";
  }
  const std::vector<RefusedLink> refused = ReadRefusedLinks(path);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].alias, "Pad.1");
  EXPECT_EQ(refused[0].attribute, "Profile");
  EXPECT_EQ(refused[1].attribute, "A \"q\"");
  EXPECT_EQ(refused[1].alias, "B\\C\n");
  std::remove(path.c_str());
  EXPECT_TRUE(ReadRefusedLinks(path).empty());
}

}  // namespace
