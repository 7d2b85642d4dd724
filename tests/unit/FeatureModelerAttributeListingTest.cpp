// Listing a feature's attributes: every attribute with its name, type, element type and access
// kind, schema attributes first and then those added at run time, without counting an operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QOREmbeddedFaults.h"
#include "QOREmbeddedModel.h"
#include "TestSupport.h"

namespace qor::embedded {

// Found by argument-dependent lookup, for the comparisons and the failure messages below.
bool operator==(const AttributeSchema& a, const AttributeSchema& b) {
  return a.name == b.name && a.type == b.type && a.elementType == b.elementType && a.kind == b.kind;
}

void PrintTo(const AttributeSchema& attribute, std::ostream* out) {
  *out << "{" << attribute.name << ", " << attribute.type << ", " << attribute.elementType << ", " << attribute.kind
       << "}";
}

}  // namespace qor::embedded

namespace {

using namespace qor::embedded;

TEST(AttributeListingTest, SchemaAttributesInOrderThenTheAddedOnes) {
  qor::test::ReferenceAudit audit;
  {
    const std::vector<AttributeSchema> schema = {{"Length", tk_double, tk_null, 1},
                                                 {"Profile", tk_specobject},
                                                 {"Bodies", tk_list, tk_component, 2},
                                                 {"Names", tk_list, tk_string},
                                                 {"Link", tk_external}};
    DefineStartup({.type = "ListedPad", .catalog = "Listing", .attributes = schema});
    Document part = CreateDocument("Part1");
    ZYMISpecObject_var pad = CreateFeature(part, "ListedPad", "", "Listing");
    EXPECT_EQ(ListAttributes(pad), schema);

    ASSERT_EQ(AddAttribute(pad, {"Note", tk_string, tk_null, 0}), S_OK);
    std::vector<AttributeSchema> expected = schema;
    expected.push_back({"Note", tk_string});
    InjectFault({.failAt = 1});  // would raise at the first operation
    EXPECT_EQ(ListAttributes(pad), expected);
    ClearFault();
    EXPECT_EQ(FaultsInjected(), 0);
  }
  EXPECT_TRUE(audit.Balanced());
}

TEST(AttributeListingTest, NothingForAnObjectThatIsNoEmbeddedFeature) {
  EXPECT_TRUE(ListAttributes(nullptr).empty());
  const ZYMILinkableObject_var external = CreateExternalObject("outside");
  EXPECT_TRUE(ListAttributes(external.get()).empty());
}

}  // namespace
