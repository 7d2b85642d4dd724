// Every row of the value-kind table is handled end to end: the catalog takes an attribute of the
// kind, single and as a list; the modeler stores it in the row's shape; the consistency check
// accepts it; and the model file names the type by the row's name and reads it back to the same
// document.
#include <gtest/gtest.h>

#include <string>

#include "FeatureModeler.m/src/Feature.h"
#include "FeatureModeler.m/src/ValueKinds.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;
using detail::kValueKinds;
using detail::ShapeOf;
using detail::ValueKindRow;

TEST(ValueKindsTest, EveryRowIsStoredInItsShapeAndKeptByTheModelFiles) {
  qor::test::ReferenceAudit audit;
  for (const ValueKindRow& row : kValueKinds) {
    for (const bool list : {false, true}) {
      SCOPED_TRACE(std::string(row.fileName) + (list ? " list" : ""));
      const std::string type = std::string("KindRow_") + row.fileName + (list ? "_list" : "");
      DefineStartup({.type = type,
                     .attributes = {list ? AttributeSchema{"Value", tk_list, row.typeCode}
                                         : AttributeSchema{"Value", row.typeCode}}});
      {
        Document document = CreateDocument();
        ZYMISpecObject_var feature = CreateFeature(document, type);
        detail::Attribute* attribute = detail::Feature::From(feature.get())->Find(std::string_view("Value"));
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->Kind(), row.kind);
        EXPECT_EQ(attribute->IsList(), list);
        EXPECT_EQ(attribute->Stored(), ShapeOf(row.kind, list));
        EXPECT_TRUE(CheckConsistency(document).empty());

        const std::string text = WriteModelText(document);
        const std::string named = std::string("\"") + row.fileName + "\"";
        EXPECT_NE(text.find(named), std::string::npos) << text;
        Document read = ReadModelText(text);
        EXPECT_TRUE(CompareDocuments(document, read).empty());
        EXPECT_TRUE(CheckConsistency(read).empty());
      }
    }
  }
  EXPECT_TRUE(audit.Balanced());
}

}  // namespace
