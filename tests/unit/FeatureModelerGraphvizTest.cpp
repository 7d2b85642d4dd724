// The picture of a document.
#include <gtest/gtest.h>

#include <string>

#include "QOREmbeddedModel.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;

// Builds a small document with one link of each kind and checks that its Graphviz text has the
// expected header, node labels and edge labels. The checks search for fragments, so they do not
// depend on node names or on the order of the statements.
TEST(FeatureModelerGraphviz, DrawsFeaturesLinksOwnershipExternalsAndRefusals) {
  // Both types must be defined in the Graph catalog before the features below are created from it.
  DefineStartup({.type = "GraphSketch", .catalog = "Graph", .attributes = {}});
  DefineStartup({.type = "GraphPad",
                 .catalog = "Graph",
                 .attributes = {{"Profile", tk_specobject},
                                {"Parts", tk_list, tk_component},
                                {"Fixture", tk_external},
                                {"Note", tk_attrref}}});
  // The document and its handles live inside the block, so they are released before the balance is
  // compared. The pad is drawn under its name P, but the refusal finds it by its alias, Pad of
  // "A". The quotes in the name Owned "1" must come out with backslashes, or they would end the
  // label early.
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

}  // namespace
