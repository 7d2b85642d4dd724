// The consistency check of an embedded document: a rich model passes, and each kind of damage the
// test hooks can make is found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedTestHooks.h"
#include "TestSupport.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"

namespace {

using namespace qor::embedded;

// Builds a densely linked model across two documents and expects CheckConsistency to report
// nothing for it, before and after ordinary edits, then expects a telling line for each deliberate
// damage. BuildRichModel leaves three features in fixture handles, through which the tests edit or
// damage the model. Those handles must be given up with ReleaseHeld before a test ends, because
// the destructor compares the reference counts while the members still exist.
class FeatureModelerConsistencyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DefineStartup({.type = "CheckBody",
                   .attributes = {{"Parts", tk_list, tk_component},
                                  {"Core", tk_component},
                                  {"Refs", tk_list, tk_specobject},
                                  {"Base", tk_specobject},
                                  {"Driven", tk_list, tk_attrref},
                                  {"Driver", tk_attrref},
                                  {"Links", tk_list, tk_external},
                                  {"Length", tk_double},
                                  {"Tags", tk_list, tk_string}}});
  }
  FeatureModelerConsistencyTest() : doc_(CreateDocument()) {}
  ~FeatureModelerConsistencyTest() override {
    doc_ = {};
    other_ = {};
    EXPECT_TRUE(audit_.Balanced());
  }

  ZYMISpecObject_var Body(const Document& document) { return CreateFeature(document, "CheckBody"); }
  static ZYMISpecAttrAccess_var Access(ZYMBaseUnknown* feature) { return ZYMISpecAttrAccess_var(feature); }

  // Every kind of value and link, nested ownership, a kept element, a run-time attribute, a
  // removed feature, and pointing records and links between two documents.
  void BuildRichModel() {
    other_ = CreateDocument("Part2");
    ZYMISpecObject_var root = Body(doc_);
    ZYMISpecObject_var middle = Body(doc_);
    ZYMISpecObject_var leaf = Body(doc_);
    ZYMISpecObject_var kept = Body(doc_);
    ZYMISpecObject_var gone = Body(doc_);
    ZYMISpecObject_var stranger = Body(other_);
    ZYMISpecAttrAccess_var access = Access(root);
    ASSERT_EQ(access->SetSpecObject("Parts", middle, 0, false), S_OK);
    ASSERT_EQ(access->SetSpecObject("Parts", kept, 0, false), S_OK);
    // Owned through Core here and removed at the end, so the model includes an owner whose single
    // element has been deleted.
    ASSERT_EQ(access->SetSpecObject("Core", gone, 0, false), S_OK);
    ASSERT_EQ(Access(middle)->SetSpecObject("Parts", leaf, 0, false), S_OK);
    ASSERT_EQ(access->SetSpecObject("Refs", leaf, 0, false), S_OK);
    ASSERT_EQ(access->SetSpecObject("Refs", leaf, 0, false), S_OK);  // twice: counted twice
    ASSERT_EQ(access->SetSpecObject("Refs", ZYMISpecObject_var(), 0, false), S_OK);
    ASSERT_EQ(access->SetSpecObject("Base", stranger, 0, false), S_OK);
    // With Base above, the two documents link to each other in both directions.
    ASSERT_EQ(Access(stranger)->SetSpecObject("Refs", root, 0, false), S_OK);
    ASSERT_EQ(access->SetAttributeReference("Driven", middle, "Length", 0), S_OK);
    ASSERT_EQ(access->SetAttributeReference("Driver", leaf, "Tags", 0), S_OK);
    ASSERT_EQ(access->SetExternalObject("Links", CreateExternalObject("ext-1"), 0, false), S_OK);
    ASSERT_EQ(access->SetReal("Length", 2.5, 0), S_OK);
    ASSERT_EQ(AddAttribute(leaf, {.name = "Extra", .type = tk_list, .elementType = tk_specobject}), S_OK);
    // Extra exists on this one feature only, not in the start-up. The link leads back up to the
    // leaf's own ancestor, which plain feature links allow.
    ASSERT_EQ(Access(leaf)->SetSpecObject("Extra", root, 0, false), S_OK);
    ASSERT_EQ(AddPointingRecord(root, stranger), S_OK);
    ASSERT_EQ(AddPointingRecord(stranger, leaf), S_OK);
    // Must follow the Parts assignment above: a notice for something the owner does not own is
    // ignored.
    root->KeepElement(kept);
    LifeCycleObject_var(gone)->remove(0);
    rootHeld_ = root;
    keptHeld_ = kept;
    leafHeld_ = leaf;
  }

  void ReleaseHeld() {
    rootHeld_.Reset();
    keptHeld_.Reset();
    leafHeld_.Reset();
  }

  qor::test::ReferenceAudit audit_;
  Document doc_;
  Document other_;
  ZYMISpecObject_var rootHeld_, keptHeld_, leafHeld_;
};

TEST_F(FeatureModelerConsistencyTest, ARichModelAndItsEditsPass) {
  ASSERT_NO_FATAL_FAILURE(BuildRichModel());
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(other_)), "");
  // Clearing the list that holds the kept element uses the notice up.
  ASSERT_EQ(Access(rootHeld_)->RemoveAllListElements("Parts"), S_OK);
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  // The clearing above already removed the leaf along with middle, its unkept father, so this is a
  // second removal of the same feature and must leave both documents consistent.
  LifeCycleObject_var(leafHeld_)->remove(0);
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(other_)), "");
  // A document whose partner is gone is still whole.
  other_ = {};
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  ReleaseHeld();
}

TEST_F(FeatureModelerConsistencyTest, AHandleWithoutADocumentIsReported) {
  EXPECT_EQ(CheckConsistency(Document{}).size(), 1u);
}

// Each damage is found, and named in the line that reports it.
TEST_F(FeatureModelerConsistencyTest, EachDamageIsFound) {
  struct Case {
    hooks::Damage damage;
    bool onKept;  // damage the kept element (else the root), with the leaf as the other feature
    const char* reported;
  };
  // The first row relies on creation order in BuildRichModel: root, middle, leaf and kept are the
  // first four bodies of doc_, so kept is named CheckBody.4.
  const Case cases[] = {
      {hooks::Damage::kExtraReverseCount, true, "reverse index of \"CheckBody.4\" counts"},
      {hooks::Damage::kWrongMemberIndex, true, "believes it sits at place"},
      {hooks::Damage::kStaleKeptNotice, false, "which it does not own"},
      {hooks::Damage::kExtraOwnedSlot, true, "owned slots"},
      {hooks::Damage::kFatherCycle, false, "cycle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    // A new document each round keeps one damage from showing up in the next case, and restarts
    // the numbering that the first row expects.
    doc_ = CreateDocument();
    // A failed ASSERT inside the helper returns only from the helper; this wrapper stops the test
    // before it uses empty handles.
    ASSERT_NO_FATAL_FAILURE(BuildRichModel());
    // Shows that the report below stems from the damage and not from the model.
    ASSERT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
    ZYMBaseUnknown* target = c.onKept ? keptHeld_.get() : rootHeld_.get();
    ASSERT_EQ(hooks::DamageModel(target, c.damage, leafHeld_), S_OK);
    const std::string report = qor::test::JoinLines(CheckConsistency(doc_));
    EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    ReleaseHeld();
  }
}

}  // namespace
