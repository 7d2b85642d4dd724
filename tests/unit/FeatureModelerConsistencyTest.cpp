// The consistency check of an embedded document: a rich model passes, and each rule it holds is
// shown to report its damage.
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

// Builds two linked documents that the consistency check must accept, then breaks one detail at a
// time and expects the check to name it. The fixture owns both documents and a handle to each
// feature the tests act on, all filled by BuildRichModel. A test builds the model, edits or
// damages it, compares the joined lines of the check with the empty string or a fragment, and
// calls ReleaseHeld before it ends. That last call matters because the destructor drops only the
// documents before asking the audit whether the counts balance, so a handle still set would keep
// its feature alive.
class FeatureModelerConsistencyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The expected messages further down quote these attribute names, so renaming one here means
    // changing the table of damages too. Length and Tags also serve as the targets of the two
    // attribute references.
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
    // Members are destroyed only after this body has run, so both documents have to be emptied by
    // hand before the audit is asked.
    doc_ = {};
    other_ = {};
    EXPECT_TRUE(audit_.Balanced());
  }

  ZYMISpecObject_var Body(const Document& document) { return CreateFeature(document, "CheckBody"); }
  static ZYMISpecAttrAccess_var Access(ZYMBaseUnknown* feature) { return ZYMISpecAttrAccess_var(feature); }

  // Every kind of value and link, nested ownership, a kept element, a run-time attribute, a
  // removed feature, and pointing records and links between two documents.
  void BuildRichModel() {
    // Only the second document is made here. The caller provides doc_, and it must be fresh
    // wherever the test relies on the names "CheckBody.1" to "CheckBody.4", because numbering runs
    // per document.
    other_ = CreateDocument("Part2");
    ZYMISpecObject_var root = Body(doc_);
    ZYMISpecObject_var middle = Body(doc_);
    ZYMISpecObject_var leaf = Body(doc_);
    ZYMISpecObject_var kept = Body(doc_);
    ZYMISpecObject_var gone = Body(doc_);
    ZYMISpecObject_var stranger = Body(other_);
    ZYMISpecAttrAccess_var access = Access(root);
    // Index 0 appends, so after the next line the list holds middle and then kept.
    ASSERT_EQ(access->SetSpecObject("Parts", middle, 0, false), S_OK);
    ASSERT_EQ(access->SetSpecObject("Parts", kept, 0, false), S_OK);
    // This feature is removed again below, which leaves Core existing but empty. The damage that
    // marks an empty attribute as assigned needs it that way.
    ASSERT_EQ(access->SetSpecObject("Core", gone, 0, false), S_OK);
    ASSERT_EQ(Access(middle)->SetSpecObject("Parts", leaf, 0, false), S_OK);
    ASSERT_EQ(access->SetSpecObject("Refs", leaf, 0, false), S_OK);
    ASSERT_EQ(access->SetSpecObject("Refs", leaf, 0, false), S_OK);  // twice: counted twice
    ASSERT_EQ(access->SetSpecObject("Refs", ZYMISpecObject_var(), 0, false), S_OK);
    // The link crosses into the other document, so the check of doc_ also has to look at the
    // reverse index of a feature that is not its member.
    ASSERT_EQ(access->SetSpecObject("Base", stranger, 0, false), S_OK);
    ASSERT_EQ(Access(stranger)->SetSpecObject("Refs", root, 0, false), S_OK);
    ASSERT_EQ(access->SetAttributeReference("Driven", middle, "Length", 0), S_OK);
    ASSERT_EQ(access->SetAttributeReference("Driver", leaf, "Tags", 0), S_OK);
    ASSERT_EQ(access->SetExternalObject("Links", CreateExternalObject("ext-1"), 0, false), S_OK);
    ASSERT_EQ(access->SetReal("Length", 2.5, 0), S_OK);
    // Extra exists on leaf alone and not in the start-up. The duplicate-name damage works on it
    // and expects a second "Parts" to be reported.
    ASSERT_EQ(AddAttribute(leaf, {.name = "Extra", .type = tk_list, .elementType = tk_specobject}), S_OK);
    // A plain link may point back to an ancestor; only component attributes would refuse root
    // here.
    ASSERT_EQ(Access(leaf)->SetSpecObject("Extra", root, 0, false), S_OK);
    ASSERT_EQ(AddPointingRecord(root, stranger), S_OK);
    ASSERT_EQ(AddPointingRecord(stranger, leaf), S_OK);
    // This is the only notice root has, so it sits at place 0. The damage to its place expects the
    // check to read 1 instead.
    root->KeepElement(kept);
    LifeCycleObject_var(gone)->remove(0);
    // The locals end with this method, so the tests reach the features through these members. The
    // removed feature is not passed on.
    rootHeld_ = root;
    middleHeld_ = middle;
    keptHeld_ = kept;
    leafHeld_ = leaf;
    strangerHeld_ = stranger;
    // The loner is put in no attribute at all, which the stale notice "in no attribute" depends
    // on.
    lonerHeld_ = Body(other_);
  }

  void ReleaseHeld() {
    // The list holds addresses because an initializer list copies its elements: resetting copies
    // of the handles would leave the members still holding their features.
    for (ZYMISpecObject_var* held : {&rootHeld_, &middleHeld_, &keptHeld_, &leafHeld_, &strangerHeld_, &lonerHeld_})
      held->Reset();
  }

  // Declared first, so it is constructed before any document exists and destroyed after all the
  // handles.
  qor::test::ReferenceAudit audit_;
  Document doc_;
  Document other_;
  ZYMISpecObject_var rootHeld_, middleHeld_, keptHeld_, leafHeld_, strangerHeld_, lonerHeld_;
};

TEST_F(FeatureModelerConsistencyTest, ARichModelAndItsEditsPass) {
  // An ASSERT inside the helper returns only from the helper. The wrapper carries such a failure
  // up and stops the test before it uses half a model.
  ASSERT_NO_FATAL_FAILURE(BuildRichModel());
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(other_)), "");
  // Clearing the list that holds the kept element uses the notice up.
  ASSERT_EQ(Access(rootHeld_)->RemoveAllListElements("Parts"), S_OK);
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  // Clearing root's Parts removed middle with its subtree, and leaf was part of it. This call
  // therefore acts on a feature that has already left the document, and the check must still pass.
  LifeCycleObject_var(leafHeld_)->remove(0);
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(other_)), "");
  // A document whose partner is gone is still whole.
  other_ = {};
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  ReleaseHeld();
}

TEST_F(FeatureModelerConsistencyTest, AHandleWithoutADocumentIsReported) {
  // A missing document gives exactly one line, not an empty report, so it cannot be mistaken for a
  // consistent one.
  EXPECT_EQ(CheckConsistency(Document{}).size(), 1u);
}

// Every rule of the check is shown to be reported: each damage breaks one rule, the line of that
// rule names it, and the model is whole again once the damage is undone.
TEST_F(FeatureModelerConsistencyTest, EachDamageIsFound) {
  using hooks::Damage;
  // The table names roles instead of handles because it is written before any model exists, and
  // each case builds its own.
  enum Role { kNone, kRoot, kMiddle, kLeaf, kKept, kStranger, kLoner, kPart };
  // The texts depend on the order in which BuildRichModel creates things. The part, the feature
  // set, root, middle, leaf and kept take places 0 to 5, so kept belongs at 5 and the damaged
  // index reads 6. The removed feature no longer counts, which leaves 6 members against a damaged
  // count of 7.
  struct Case {
    Damage damage;
    Role target;
    Role other;
    const char* attribute;
    const char* reported;
  };
  // root "CheckBody.1", middle ".2", leaf ".3", kept ".4"; stranger and loner are in the other document.
  const Case cases[] = {
      {Damage::kMemberTwice, kLeaf, kNone, nullptr, "is a member of the document twice"},
      {Damage::kForeignDocument, kLeaf, kStranger, nullptr, "member \"CheckBody.3\" names another document"},
      {Damage::kForeignDocument, kLeaf, kNone, nullptr, "links to \"CheckBody.3\", which is in no document"},
      {Damage::kForeignDocument, kMiddle, kNone, nullptr, "lists \"CheckBody.2.Parts\", of a feature in no document"},
      {Damage::kWrongMemberIndex, kKept, kNone, nullptr,
       "member \"CheckBody.4\" believes it sits at place 6 of the document, not 5"},
      {Damage::kRepeatedUuid, kLeaf, kRoot, nullptr, "repeats another member's UUID"},
      {Damage::kWrongMemberCount, kLeaf, kNone, nullptr, "the document counts 7 members but holds 6"},
      {Damage::kPartNotMember, kLeaf, kStranger, nullptr, "is not one of its members"},
      {Damage::kWrongFather, kPart, kRoot, nullptr, "the part \"Part1\" has a father"},
      {Damage::kWrongAttributeOwner, kRoot, kMiddle, "Length", "attribute \"CheckBody.2.Length\" names another owner"},
      {Damage::kDuplicateName, kLeaf, kNone, "Extra", "\"CheckBody.3\" has two attributes named \"Parts\""},
      {Damage::kUnindexedName, kRoot, kNone, "Length", "finds another attribute"},
      {Damage::kWrongShape, kRoot, kNone, "Length", "\"CheckBody.1.Length\" is not stored in the shape of its kind"},
      {Damage::kEmptyExternal, kRoot, kNone, "Links", "\"CheckBody.1.Links\" holds an empty external object"},
      {Damage::kFlipAssigned, kRoot, kNone, "Base", "\"CheckBody.1.Base\" holds a value but is not marked assigned"},
      {Damage::kFlipAssigned, kRoot, kNone, "Core", "\"CheckBody.1.Core\" is marked assigned but holds nothing"},
      {Damage::kDanglingAttributeReference, kRoot, kNone, "Driver", "\"CheckBody.3\" does not have"},
      {Damage::kEmptyReverseEntry, kRoot, kNone, nullptr, "the reverse index of \"CheckBody.1\" holds an empty entry"},
      {Damage::kReverseEntryTwice, kLeaf, kNone, nullptr, "the reverse index of \"CheckBody.3\" lists"},
      {Damage::kReverseEntryNotALink, kRoot, kNone, "Length", "\"CheckBody.1.Length\", which holds no links"},
      {Damage::kExtraReverseCount, kKept, kLeaf, nullptr, "counts 1 links from \"CheckBody.3.Parts\", which holds 0"},
      {Damage::kDropReverseEntry, kLeaf, kNone, nullptr, "times, but its reverse index does not know the attribute"},
      {Damage::kDropReverseEntry, kStranger, kNone, nullptr, "1 times, but its reverse index counts 0"},
      {Damage::kExtraReverseCount, kLeaf, kRoot, nullptr, "\"CheckBody.3\" is owned by 2 features"},
      {Damage::kExtraReverseCount, kRoot, kMiddle, nullptr, "is held by a component attribute but has no father"},
      {Damage::kExtraOwnedSlot, kRoot, kNone, nullptr, "\"CheckBody.1\" has no father but counts owned slots"},
      {Damage::kFlipKept, kRoot, kNone, nullptr, "\"CheckBody.1\" has no father but is marked kept"},
      {Damage::kWrongFather, kLeaf, kRoot, nullptr, "as its father, but \"CheckBody.2\" holds it"},
      {Damage::kWrongFather, kRoot, kStranger, nullptr, "its reverse index lists no component attribute of it"},
      {Damage::kExtraOwnedSlot, kKept, kNone, nullptr, "\"CheckBody.4\" counts 2 owned slots, but is held 1 times"},
      {Damage::kFatherCycle, kRoot, kLeaf, nullptr, "ownership forms a cycle"},
      {Damage::kStaleKeptNotice, kRoot, kLoner, nullptr, "keeps a notice of a feature that is in no attribute"},
      {Damage::kStaleKeptNotice, kRoot, kKept, nullptr, "the kept notice of \"CheckBody.4\" is repeated"},
      {Damage::kStaleKeptNotice, kRoot, kLeaf, nullptr, "a notice of \"CheckBody.3\", which it does not own"},
      {Damage::kFlipKept, kKept, kNone, nullptr, "a notice of \"CheckBody.4\", which is not marked kept"},
      {Damage::kWrongKeptPlace, kKept, kNone, nullptr,
       "the kept notice of \"CheckBody.4\" believes it sits at place 1"},
      {Damage::kFlipKept, kLeaf, kNone, nullptr, "\"CheckBody.3\" is marked kept but no notice names it"},
      {Damage::kOneSidedPointing, kLeaf, kRoot, nullptr, "holds fewer pointing records naming \"CheckBody.3\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    // A new document restarts the numbering, so root is "CheckBody.1" again in every case.
    doc_ = CreateDocument();
    ASSERT_NO_FATAL_FAILURE(BuildRichModel());
    // Without a clean start, a line found later could not be put down to the damage.
    ASSERT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
    // Looks the handle up when called, so it must run after the model is built. kNone leaves the
    // switch and gives null, meaning the damage gets no second feature.
    auto feature = [this](Role role) -> ZYMBaseUnknown* {
      switch (role) {
        case kNone:
          break;
        case kRoot:
          return rootHeld_;
        case kMiddle:
          return middleHeld_;
        case kLeaf:
          return leafHeld_;
        case kKept:
          return keptHeld_;
        case kStranger:
          return strangerHeld_;
        case kLoner:
          return lonerHeld_;
        case kPart:
          return doc_.part;
      }
      return nullptr;
    };
    {
      // The damage lasts as long as this object. The inner block ends its life before the checks
      // below, which expect both documents to be whole again.
      hooks::DamageDone damage = hooks::DamageModel(feature(c.target), c.damage, feature(c.other), c.attribute);
      ASSERT_EQ(damage.Result(), S_OK);
      const std::string report = qor::test::JoinLines(CheckConsistency(doc_));
      // Searches for a fragment instead of comparing the whole report, so other lines caused by
      // the same damage do not fail the case. The full report is printed when the fragment is
      // absent.
      EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    }
    EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
    EXPECT_EQ(qor::test::JoinLines(CheckConsistency(other_)), "");
    // The next round replaces both documents, and the handles must not keep features of the old
    // ones alive.
    ReleaseHeld();
  }
}

// A damage that does not fit the feature is refused and changes nothing.
TEST_F(FeatureModelerConsistencyTest, ADamageThatDoesNotFitIsRefused) {
  ASSERT_NO_FATAL_FAILURE(BuildRichModel());
  EXPECT_EQ(hooks::DamageModel(nullptr, hooks::Damage::kFlipKept).Result(), E_INVALIDARG);
  // The same damage is accepted for the single value Length in the table above; Links is a list.
  EXPECT_EQ(hooks::DamageModel(rootHeld_, hooks::Damage::kWrongShape, nullptr, "Links").Result(), E_INVALIDARG);
  // This damage needs an attribute that holds no links, such as Length, and Refs holds them.
  EXPECT_EQ(hooks::DamageModel(rootHeld_, hooks::Damage::kReverseEntryNotALink, nullptr, "Refs").Result(),
            E_INVALIDARG);
  // Repeating a UUID takes a second feature to share it with, and none is given.
  EXPECT_EQ(hooks::DamageModel(rootHeld_, hooks::Damage::kRepeatedUuid).Result(), E_INVALIDARG);
  // Four refusals later the model must still pass, which shows that a refused damage left nothing
  // half done.
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  ReleaseHeld();
}

}  // namespace
