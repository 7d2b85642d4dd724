// Writes of feature-valued attributes: the order of the checks in front of a write (other model,
// shape modeler, current value), the platform calls of each branch with their positions, what each
// service returns, and that every reference is given back, also when the platform throws. Over
// mocks first, then over the embedded modeler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "AttributeKey.h"
#include "EventLogSandbox.h"
#include "FeatureReferenceModel.h"
#include "FeatureValueMatchers.h"
#include "MockSpecObject.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"
#include "VettingFeatureFixture.h"

using qor::test::ByKey;
using qor::test::Designates;
using qor::test::HoldsFeature;
using qor::test::HoldsList;
using qor::test::MakeSpecObject;
using qor::test::MockSpecObject;
using qor::test::MockSpecObjectModel;
using qor::test::Named;
using qor::test::NiceSpecObject;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Matcher;
using ::testing::Return;
using ::testing::StrEq;

namespace {

class SpecAccessFeatureWrites : public qor::test::VettingFeatureFixture {
 protected:
  // A vetting feature of the model the local features are in.
  ZYMVar<NiceSpecObject> VettingFeature(MockSpecObject::Offers offers = {}) {
    auto feature = VettingFeatureFixture::VettingFeature(offers);
    feature->PlaceIn(here_);
    return feature;
  }
  // A feature of the same model as the vetting features.
  ZYMVar<NiceSpecObject> Local(const char* type = "Sketch") {
    auto feature = MakeSpecObject();
    feature->PlaceIn(here_);
    feature->OfType(type);
    return feature;
  }
  // A feature of another model.
  ZYMVar<NiceSpecObject> Foreign() {
    auto feature = MakeSpecObject();
    feature->PlaceIn(there_);
    return feature;
  }
  std::size_t LoggedLines() const { return sandbox_.DefaultLogLines().size(); }

  ZYMVar<MockSpecObjectModel> here_ = ZYMCreate<MockSpecObjectModel>();
  ZYMVar<MockSpecObjectModel> there_ = ZYMCreate<MockSpecObjectModel>();
};

// --- SetFeature ---------------------------------------------------------------------------------

TEST_F(SpecAccessFeatureWrites, SetFeatureWritesANewFeatureAtPositionZeroGuardedOnce) {
  auto feature = VettingFeature();
  auto current = Local();
  auto value = Local();
  HoldsFeature(*feature, "Profile", current.get());
  EXPECT_CALL(*feature, CheckSetting1()).WillOnce(Return(true));
  EXPECT_CALL(*feature, SetSpecObject(StrEq("Profile"), Designates(value->AsFeature()), 0, false))
      .WillOnce(Return(qor::test::kPlatformRefusal));
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", value->AsValue()),
                            qor::test::kPlatformRefusal));
}

TEST_F(SpecAccessFeatureWrites, SetFeatureOfTheFeatureAlreadyHeldWritesNothing) {
  auto feature = VettingFeature();
  auto value = Local();
  HoldsFeature(*feature, "Profile", value.get());
  // The guard is not consulted either. The comparison comes before it, so a write that changes
  // nothing needs no permission.
  EXPECT_CALL(*feature, CheckSetting1()).Times(0);
  EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(0);
  // Unset exists for a name and for a key; the typed matcher picks the one by name, which is what
  // the ordinary branch uses.
  EXPECT_CALL(*feature, Unset(Matcher<const char*>(_))).Times(0);
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", value->AsValue()), S_FALSE));
}

TEST_F(SpecAccessFeatureWrites, SetFeatureOfAnEmptyValueResetsTheAttributeOrFindsItEmpty) {
  auto feature = VettingFeature();
  auto current = Local();
  EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(0);
  EXPECT_CALL(*feature, Unset(Named("Profile"))).WillOnce(Return(qor::test::kPlatformRefusal));
  HoldsFeature(*feature, "Profile", current.get());
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", ZYMBaseUnknown_var()),
                            qor::test::kPlatformRefusal));
  // Two empty handles are the same value: nothing to change.
  HoldsFeature(*feature, "Profile", nullptr);
  EXPECT_BALANCED(
      EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", ZYMBaseUnknown_var()), S_FALSE));
}

// Without attribute access nothing could be read, so nothing is "already in place": the write
// step refuses, also for an empty value.
TEST_F(SpecAccessFeatureWrites, SetFeatureWithoutAttributeAccessIsRefusedNotReportedUnchanged) {
  auto object = MakeSpecObject({.attributeAccess = false});
  auto value = Local();
  EXPECT_CALL(*object, SetSpecObject(_, _, _, _)).Times(0);
  // The empty value is the telling half: nothing can be read from such an object, and a failed
  // read taken for an empty attribute would compare equal and answer S_FALSE.
  EXPECT_BALANCED({
    for (ZYMBaseUnknown* feature : {object->AsFeature(), static_cast<ZYMBaseUnknown*>(nullptr)}) {
      EXPECT_EQ(QORUtSpecAccess::SetFeature(feature, "Profile", value->AsValue()), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::SetFeature(feature, "Profile", ZYMBaseUnknown_var()), E_INVALIDARG);
    }
  });
}

TEST_F(SpecAccessFeatureWrites, SetFeatureOfAFeatureOfAnotherModelIsRefusedBeforeAnyOtherStep) {
  // Owner and value are both set up to qualify for the shape modeler, so that only the model check
  // can be what keeps that branch from being entered.
  auto feature = VettingFeature({.shapeModeler = true});
  auto foreign = Foreign();
  foreign->OfType("MechanicalFeature");
  // The check of the model comes first: no type is asked, nothing is read or compared, no guard
  // runs and neither write is tried. The refusal is E_FAIL and leaves one line in the log.
  EXPECT_CALL(*feature, IsSubTypeOf(_)).Times(0);
  EXPECT_CALL(*foreign, IsSubTypeOf(_)).Times(0);
  EXPECT_CALL(*feature, GetSpecObject(_, _)).Times(0);
  EXPECT_CALL(*feature, CheckSetting1()).Times(0);
  EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(0);
  EXPECT_CALL(*feature, SetFeature(_, _, _)).Times(0);
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", foreign->AsValue()), E_FAIL));
  EXPECT_EQ(LoggedLines(), 1u);
}

// --- SetFeatureArr by index ---------------------------------------------------------------------

TEST_F(SpecAccessFeatureWrites, ElementWriteGoesToIndexPlusOneWithoutComparingOrCheckingTheModel) {
  // Element i is written at position i + 1, so index 5 goes to 6. INT_MAX - 1 is the last index
  // for which the sum does not overflow.
  struct Case {
    int index;
    int position;
  } cases[] = {{0, 1}, {5, 6}, {INT_MAX - 1, INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    auto feature = VettingFeature();
    auto foreign = Foreign();  // written all the same: the element write has no model check
    // Nothing is read, so the S_FALSE expected below cannot come from a comparison; it is the
    // mocked platform's answer, passed on as it is.
    EXPECT_CALL(*feature, GetSpecObject(_, _)).Times(0);
    EXPECT_CALL(*feature, CheckSetting1()).WillOnce(Return(true));
    EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(foreign->AsFeature()), c.position, false))
        .WillOnce(Return(S_FALSE));
    EXPECT_BALANCED(EXPECT_EQ(
        QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", c.index, foreign->AsValue()), S_FALSE));
  }
  // Checked after the three cases: a value of another model, written by index, leaves no log at
  // all. SetFeature would refuse the same value and log a line.
  EXPECT_EQ(sandbox_.EventLogsFound().size(), 0u);
}

TEST_F(SpecAccessFeatureWrites, ElementWriteOfAnEmptyValueResetsTheWholeAttributeByName) {
  for (int index : {0, 3}) {
    auto feature = VettingFeature();
    EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(0);
    EXPECT_CALL(*feature, Unset(Named("Inputs"))).WillOnce(Return(qor::test::kPlatformRefusal));
    EXPECT_BALANCED(
        EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", index, ZYMBaseUnknown_var()),
                  qor::test::kPlatformRefusal));
  }
}

TEST_F(SpecAccessFeatureWrites, ElementWriteRefusals) {
  auto withoutAccess = MakeSpecObject({.attributeAccess = false});
  // Owner and value would qualify for the shape modeler, so the refusal of a bad index must come
  // before the branch is chosen, not just before the ordinary write.
  auto feature = VettingFeature({.shapeModeler = true});
  auto value = Local("MechanicalFeature");
  EXPECT_CALL(*feature, GetAttrKey(_)).Times(0);  // neither guard nor shape-modeler branch
  EXPECT_CALL(*feature, IsSubTypeOf(_)).Times(0);
  EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(0);
  EXPECT_CALL(*feature, SetFeature(_, _, _)).Times(0);
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(withoutAccess->AsFeature(), "Inputs", 0, value->AsValue()), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(nullptr, "Inputs", 0, value->AsValue()), E_INVALIDARG);
    // index + 1 would overflow, a negative index designates no element: refused before the
    // platform is asked anything.
    for (int index : {INT_MAX, -1, INT_MIN}) {
      // For -1 the sum would be 0, the position of the single value on the ordinary branch, so
      // without the check such a write would not even look out of range.
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", index, value->AsValue()), E_INVALIDARG);
    }
  });
}

// --- The shape-modeler branch of the single writes ----------------------------------------------

struct ShapeModelerCase {
  const char* service;
  int index;             // the caller's index (SetFeatureArr), or -2 for SetFeature
  int gsmIndex;          // what the shape modeler receives: the same position on both branches
  int fallbackPosition;  // where the ordinary branch writes
};
// SetFeature uses 0 on both branches. SetFeatureArr adds one before either branch, so index 0
// gives 1 and index 3 gives 4. If the two columns ever differed, a fallback would write a
// different element than the shape modeler was asked to.
const ShapeModelerCase kShapeModelerCases[] = {
    {"SetFeature", -2, 0, 0}, {"SetFeatureArr", 0, 1, 1}, {"SetFeatureArr", 3, 4, 4}};

HRESULT Write(const ShapeModelerCase& c, MockSpecObject& feature, const ZYMBaseUnknown_var& value) {
  // -2 is a marker of this table and never reaches a service; every other index is handed to
  // SetFeatureArr as it stands.
  if (c.index == -2) return QORUtSpecAccess::SetFeature(feature.AsFeature(), "Support", value);
  return QORUtSpecAccess::SetFeatureArr(feature.AsFeature(), "Support", c.index, value);
}

TEST_F(SpecAccessFeatureWrites, ShapeModelerWriteThatSucceedsIsTheResultAndRunsNoGuard) {
  for (const ShapeModelerCase& c : kShapeModelerCases) {
    // A success code other than S_OK must come back unchanged, hence the 2. The cast gives both
    // answers the same type in the braced list.
    for (HRESULT answer : {S_OK, static_cast<HRESULT>(2)}) {
      SCOPED_TRACE(std::string(c.service) + " " + std::to_string(c.index) + " answer " + std::to_string(answer));
      auto feature = VettingFeature({.shapeModeler = true});
      auto value = Local("MechanicalFeature");
      // The attribute is passed as a key here, whereas the ordinary write passes its name.
      EXPECT_CALL(*feature, SetFeature(feature->Key(), Designates(value->AsFeature()), c.gsmIndex))
          .WillOnce(Return(answer));
      // On success the shape modeler's write replaces the whole ordinary path: no guard, no
      // comparison with the current value and no second write.
      EXPECT_CALL(*feature, CheckSetting1()).Times(0);
      EXPECT_CALL(*feature, GetSpecObject(_, _)).Times(0);
      EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(0);
      EXPECT_BALANCED(EXPECT_EQ(Write(c, *feature, value->AsValue()), answer));
    }
  }
}

TEST_F(SpecAccessFeatureWrites, ShapeModelerWriteThatFailsFallsBackToTheOrdinaryWrite) {
  for (const ShapeModelerCase& c : kShapeModelerCases) {
    SCOPED_TRACE(std::string(c.service) + " " + std::to_string(c.index));
    auto feature = VettingFeature({.shapeModeler = true});
    auto value = Local("GSMInternal");
    InSequence order;
    EXPECT_CALL(*feature, SetFeature(feature->Key(), Designates(value->AsFeature()), c.gsmIndex))
        .WillOnce(Return(E_FAIL));
    if (c.index == -2) EXPECT_CALL(*feature, GetSpecObject(StrEq("Support"), 0)).WillOnce(Return(nullptr));
    EXPECT_CALL(*feature, CheckSetting1()).WillOnce(Return(true));
    EXPECT_CALL(*feature, SetSpecObject(StrEq("Support"), Designates(value->AsFeature()), c.fallbackPosition, false))
        .WillOnce(Return(qor::test::kPlatformRefusal));
    EXPECT_BALANCED(EXPECT_EQ(Write(c, *feature, value->AsValue()), qor::test::kPlatformRefusal));
  }
}

// The branch hands the missing key on; a shape modeler that refuses it sends the write down the
// ordinary branch.
TEST_F(SpecAccessFeatureWrites, ShapeModelerBranchHandsAMissingKeyOn) {
  // Built without the access check, so no guard stands between the refused shape-modeler write and
  // the ordinary one.
  auto feature = MakeSpecObject({.shapeModeler = true});
  auto value = Local("MechanicalFeature");
  // The key may be asked for more than once on the way through both branches, so the number of
  // calls is left open.
  EXPECT_CALL(*feature, GetAttrKey(StrEq("Unknown"))).WillRepeatedly(Return(nullptr));
  EXPECT_CALL(*feature, SetFeature(nullptr, Designates(value->AsFeature()), 0)).WillOnce(Return(E_FAIL));
  // The ordinary write needs only the name and therefore still runs without a key; its
  // E_INVALIDARG is the final answer.
  EXPECT_CALL(*feature, SetSpecObject(StrEq("Unknown"), _, 0, false)).WillOnce(Return(E_INVALIDARG));
  EXPECT_BALANCED(
      EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Unknown", value->AsValue()), E_INVALIDARG));
}

TEST_F(SpecAccessFeatureWrites, ShapeModelerFeatureWithoutAttributeAccessFails) {
  // Compare the plain object without attribute access, which gets E_INVALIDARG. A feature that
  // offers the shape modeler gets E_FAIL from all three services, with no fallback that could
  // change the code.
  auto feature = MakeSpecObject({.attributeAccess = false, .shapeModeler = true});
  auto value = Local("MechanicalFeature");
  EXPECT_CALL(*feature, SetFeature(_, _, _)).Times(0);
  EXPECT_CALL(*feature, Clear(_)).Times(0);
  const ZYMListValZYMBaseUnknown_var list{value->AsValue()};
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Support", value->AsValue()), E_FAIL);
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Support", 2, value->AsValue()), E_FAIL);
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", list), E_FAIL);
  });
}

// --- Whole-list writes, ordinary branch ---------------------------------------------------------

TEST_F(SpecAccessFeatureWrites, WholeListEqualToTheCurrentOneWritesNothing) {
  auto feature = VettingFeature();
  auto a = Local();
  auto b = Local();
  // The comparison goes by entry and order. The new list below holds the same two features in the
  // same order, so the answer is S_FALSE before the guard or the clearing is reached.
  HoldsList(*feature, "Inputs", {a->AsValue(), b->AsValue()});
  EXPECT_CALL(*feature, CheckSetting1()).Times(0);
  EXPECT_CALL(*feature, RemoveAllListElements(_)).Times(0);
  EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(0);
  const ZYMListValZYMBaseUnknown_var same{a->AsValue(), b->AsValue()};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", same), S_FALSE));
}

TEST_F(SpecAccessFeatureWrites, WholeListIsClearedAndRewrittenInOrder) {
  auto feature = VettingFeature();
  auto a = Local();
  auto b = Local();
  // An object that does not offer the feature interface. Cast to it, the object yields nothing, so
  // it is written as an empty entry.
  auto notAFeature = MakeSpecObject({.specObject = false});
  HoldsList(*feature, "Inputs", {a->AsValue(), b->AsValue()});
  {
    InSequence order;
    // Asked once for the whole rewrite and ahead of the clearing, not once per element.
    EXPECT_CALL(*feature, CheckSetting1()).WillOnce(Return(true));
    EXPECT_CALL(*feature, RemoveAllListElements(StrEq("Inputs"))).WillOnce(Return(S_OK));
    // Duplicates, empty entries and objects that are not features are written as they come.
    for (ZYMBaseUnknown* expected : {b->AsFeature(), a->AsFeature(), a->AsFeature(),
                                     static_cast<ZYMBaseUnknown*>(nullptr), static_cast<ZYMBaseUnknown*>(nullptr)}) {
      // Position 0 adds at the end, so the order of the calls is the order of the resulting list.
      // Each write answers S_FALSE, yet the rewrite answers S_OK: success codes of single writes
      // are not passed on here.
      EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(expected), 0, false)).WillOnce(Return(S_FALSE));
    }
  }
  EXPECT_CALL(*feature, KeepElement(_)).Times(0);  // the attribute's elements are plain features
  // Five entries give five writes: b, a, a, then nothing twice, first for the empty entry and then
  // for the object that is not a feature.
  const ZYMListValZYMBaseUnknown_var list{b->AsValue(), a->AsValue(), a->AsValue(), {}, notAFeature->AsValue()};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", list), S_OK));
}

// A clearing or a write that fails stops the rewrite: the list found is written back and the
// failure is the answer, never S_OK over a list that is neither old nor new.
TEST_F(SpecAccessFeatureWrites, WholeListRewriteThatFailsWritesTheListFoundBack) {
  for (const bool clearingFails : {true, false}) {
    SCOPED_TRACE(clearingFails ? "the clearing fails" : "the second write fails");
    auto feature = VettingFeature();
    auto a = Local();
    auto b = Local();
    HoldsList(*feature, "Inputs", {a->AsValue()});
    {
      InSequence order;
      EXPECT_CALL(*feature, RemoveAllListElements(StrEq("Inputs")))
          .WillOnce(Return(clearingFails ? qor::test::kPlatformRefusal : S_OK));
      if (!clearingFails) {
        EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(b->AsFeature()), 0, false))
            .WillOnce(Return(S_OK));
        EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(a->AsFeature()), 0, false))
            .WillOnce(Return(qor::test::kPlatformRefusal));
      }
      // The restore: the list found, written back over what the attribute holds.
      EXPECT_CALL(*feature, RemoveAllListElements(StrEq("Inputs"))).WillOnce(Return(S_OK));
      EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(a->AsFeature()), 0, false))
          .WillOnce(Return(S_OK));
    }
    const ZYMListValZYMBaseUnknown_var list{b->AsValue(), a->AsValue()};
    EXPECT_BALANCED(
        EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", list), qor::test::kPlatformRefusal));
  }
}

// Before an owning list is cleared, each of its entries is noticed as kept, once per entry, so
// that the clearing only takes them out and the list found can be written back if a write fails.
// Once the new list is written, the entries that went and have no father leave the model. The
// entries of the new list are each asked once, before anything is written, whether another feature
// owns them; those that stay are not asked again.
TEST_F(SpecAccessFeatureWrites, OwningListNoticesEveryEntryBeforeTheClearing) {
  auto feature = VettingFeature();
  feature->AnswerKey(1, tk_component);
  auto a = Local();
  auto b = Local();
  auto c = Local();
  auto d = Local();
  HoldsList(*feature, "Bodies", {a->AsValue(), {}, b->AsValue(), a->AsValue(), c->AsValue()});
  {
    InSequence order;
    for (ZYMBaseUnknown* held : {a->AsFeature(), b->AsFeature(), a->AsFeature(), c->AsFeature()}) {
      EXPECT_CALL(*feature, KeepElement(Designates(held)));
    }
    EXPECT_CALL(*feature, RemoveAllListElements(StrEq("Bodies")));
    EXPECT_CALL(*feature, SetSpecObject(StrEq("Bodies"), _, 0, false)).Times(3);
    EXPECT_CALL(*b, GetFather()).WillOnce(Return(nullptr));
  }
  EXPECT_CALL(*a, GetFather()).Times(1);
  EXPECT_CALL(*c, GetFather()).Times(1);
  const ZYMListValZYMBaseUnknown_var list{c->AsValue(), a->AsValue(), d->AsValue()};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Bodies", list), S_OK));
}

TEST_F(SpecAccessFeatureWrites, WholeListLeftAloneWhenTheAttributeAccessLeadsToNoFeature) {
  // Here the attribute access exists but does not lead on to a feature. The list is neither
  // cleared nor written, and the answer is S_OK, unlike the refusal for an object without
  // attribute access.
  auto feature = MakeSpecObject({.specObject = false});
  auto a = Local();
  EXPECT_CALL(*feature, RemoveAllListElements(_)).Times(0);
  EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(0);
  const ZYMListValZYMBaseUnknown_var list{a->AsValue()};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", list), S_OK));
}

// Without attribute access the current list cannot be read, so it cannot equal the new one: an
// empty new list is refused like any other, not reported as already in place.
TEST_F(SpecAccessFeatureWrites, WholeListWithoutAttributeAccessIsRefused) {
  auto object = MakeSpecObject({.attributeAccess = false});
  auto a = Local();
  EXPECT_BALANCED({
    for (ZYMBaseUnknown* feature : {object->AsFeature(), static_cast<ZYMBaseUnknown*>(nullptr)}) {
      // The typed list makes clear which overload is meant, the whole-list write and not the one
      // by index.
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature, "Inputs", ZYMListValZYMBaseUnknown_var{a->AsValue()}),
                E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature, "Inputs", ZYMListValZYMBaseUnknown_var{}), E_INVALIDARG);
    }
  });
}

TEST_F(SpecAccessFeatureWrites, WholeListDropsFeaturesOfAnotherModelEachWithItsLine) {
  auto feature = VettingFeature();
  auto a = Local();
  auto first = Foreign();
  auto second = Foreign();
  // An empty current list differs from the two entries left after the foreign ones are dropped, so
  // the rewrite takes place.
  HoldsList(*feature, "Inputs", {});
  {
    InSequence order;
    EXPECT_CALL(*feature, RemoveAllListElements(StrEq("Inputs")));
    EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(a->AsFeature()), 0, false)).Times(2);
  }
  // The foreign features stand first and in the middle. What remains is a, a: two writes, and one
  // log line for each feature dropped.
  const ZYMListValZYMBaseUnknown_var list{first->AsValue(), a->AsValue(), second->AsValue(), a->AsValue()};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", list), S_OK));
  EXPECT_EQ(LoggedLines(), 2u);
}

TEST_F(SpecAccessFeatureWrites, WholeListOfForeignFeaturesOnlyEmptiesTheAttribute) {
  auto full = VettingFeature();
  auto empty = VettingFeature();
  // Both attributes receive the same list, which is empty once the foreign features are dropped.
  // That remainder is compared with the current list: against {a} it is a change and clears,
  // against {} it is not and answers S_FALSE.
  auto a = Local();
  HoldsList(*full, "Inputs", {a->AsValue()});
  HoldsList(*empty, "Inputs", {});
  EXPECT_CALL(*full, RemoveAllListElements(StrEq("Inputs")));
  EXPECT_CALL(*empty, RemoveAllListElements(_)).Times(0);
  EXPECT_CALL(*full, SetSpecObject(_, _, _, _)).Times(0);
  EXPECT_CALL(*empty, SetSpecObject(_, _, _, _)).Times(0);
  auto foreign = Foreign();
  const ZYMListValZYMBaseUnknown_var list{foreign->AsValue(), foreign->AsValue()};
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(full->AsFeature(), "Inputs", list), S_OK);
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(empty->AsFeature(), "Inputs", list), S_FALSE);
  });
  // Two foreign entries in each of two calls make four lines. The repeated feature is logged each
  // time, and so is the call that ends in S_FALSE, because the dropping comes before the
  // comparison.
  EXPECT_EQ(LoggedLines(), 4u);
}

// --- Whole-list writes, shape-modeler branch ----------------------------------------------------

TEST_F(SpecAccessFeatureWrites, ShapeModelerRewriteRemovesWhatGoesResetsAndWritesEveryElement) {
  auto feature = VettingFeature({.shapeModeler = true});
  // a and c qualify for the shape modeler, b and d do not. The new list starts with c, which is
  // enough for the whole list, d included, to go through the shape modeler.
  auto a = Local("MechanicalFeature");
  auto b = Local();
  auto c = Local("MechanicalFeature");
  auto d = Local();
  // Old list a, b, nothing, c; new list c, a, d. Only b goes, so there is one removal, and the
  // empty entry is passed over.
  HoldsList(*feature, "Inputs", {a->AsValue(), b->AsValue(), {}, c->AsValue()});
  {
    InSequence order;
    // This branch reads the current list by key. The ordinary branch reads it by name, which is
    // how the tests tell the two reads apart.
    EXPECT_CALL(*feature, GetListSpecObject(ByKey(feature->Key()), 0));
    EXPECT_CALL(*feature, RemoveFeature(feature->Key(), Designates(b->AsFeature()))).WillOnce(Return(S_OK));
    // S_FALSE is a success code and does not stop the rewrite; the same holds for the second write
    // below.
    EXPECT_CALL(*feature, Unset(ByKey(feature->Key()))).WillOnce(Return(S_FALSE));
    EXPECT_CALL(*feature, SetFeature(feature->Key(), Designates(c->AsFeature()), 0)).WillOnce(Return(S_OK));
    EXPECT_CALL(*feature, SetFeature(feature->Key(), Designates(a->AsFeature()), 0)).WillOnce(Return(S_FALSE));
    // The answers of the writes are S_OK, S_FALSE and 2, and the service returns 2. The ordinary
    // rewrite differs: it answers S_OK whatever success codes its writes give.
    EXPECT_CALL(*feature, SetFeature(feature->Key(), Designates(d->AsFeature()), 0)).WillOnce(Return(2));
  }
  EXPECT_CALL(*feature, CheckSetting1()).Times(0);
  EXPECT_CALL(*feature, RemoveAllListElements(_)).Times(0);
  EXPECT_CALL(*feature, SetSpecObject(_, _, _, _)).Times(0);
  const ZYMListValZYMBaseUnknown_var list{c->AsValue(), a->AsValue(), d->AsValue()};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", list), 2))
      << "the last write counts";
}

TEST_F(SpecAccessFeatureWrites, ShapeModelerRewriteWhoseLastWriteFailsFallsBackToTheOrdinaryRewrite) {
  auto feature = VettingFeature({.shapeModeler = true});
  auto a = Local("MechanicalFeature");
  // With nothing in the old list there is nothing to remove, so the rewrite starts with the reset,
  // and the restore is a reset without writes.
  HoldsList(*feature, "Inputs", {});
  {
    InSequence order;
    EXPECT_CALL(*feature, Unset(ByKey(feature->Key())));
    EXPECT_CALL(*feature, SetFeature(feature->Key(), Designates(a->AsFeature()), 0)).WillOnce(Return(E_FAIL));
    EXPECT_CALL(*feature, Unset(ByKey(feature->Key())));  // the list found (empty) written back
    // The ordinary branch reads the list again, by name, instead of relying on what the shape
    // modeler's branch read before it failed.
    EXPECT_CALL(*feature, GetListSpecObject(Named("Inputs"), 0));
    // The guard belongs to the ordinary branch and is asked only now, after the shape modeler has
    // given up. The final S_OK is that of the ordinary rewrite.
    EXPECT_CALL(*feature, CheckSetting1()).WillOnce(Return(true));
    EXPECT_CALL(*feature, RemoveAllListElements(StrEq("Inputs")));
    EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(a->AsFeature()), 0, false));
  }
  const ZYMListValZYMBaseUnknown_var list{a->AsValue()};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", list), S_OK));
}

// A removal, the reset or a write that fails stops the shape modeler's rewrite: the list found is
// written back through the shape modeler, and the ordinary branch starts from it.
TEST_F(SpecAccessFeatureWrites, ShapeModelerRewriteThatFailsHalfWayWritesTheListFoundBack) {
  auto feature = VettingFeature({.shapeModeler = true});
  auto a = Local("MechanicalFeature");
  auto b = Local();
  auto c = Local("MechanicalFeature");
  // Old list a, b; new list c, a. Each step below can be assigned by its element: b is removed, c
  // is the write that fails, a and b are the restore, c and a the ordinary rewrite.
  HoldsList(*feature, "Inputs", {a->AsValue(), b->AsValue()});
  {
    InSequence order;
    EXPECT_CALL(*feature, RemoveFeature(feature->Key(), Designates(b->AsFeature()))).WillOnce(Return(S_OK));
    EXPECT_CALL(*feature, Unset(ByKey(feature->Key()))).WillOnce(Return(S_OK));
    // The failure ends this rewrite at once: a, the next element of the new list, is not tried
    // before the restore begins.
    EXPECT_CALL(*feature, SetFeature(feature->Key(), Designates(c->AsFeature()), 0)).WillOnce(Return(E_FAIL));
    // The second reset opens the restore, so that a and b are written into an empty attribute and
    // end up in their old order.
    EXPECT_CALL(*feature, Unset(ByKey(feature->Key()))).WillOnce(Return(S_OK));
    EXPECT_CALL(*feature, SetFeature(feature->Key(), Designates(a->AsFeature()), 0)).WillOnce(Return(S_OK));
    EXPECT_CALL(*feature, SetFeature(feature->Key(), Designates(b->AsFeature()), 0)).WillOnce(Return(S_OK));
    // From here on the ordinary branch works. It finds a, b again, which differs from c, a, and so
    // clears and writes.
    EXPECT_CALL(*feature, RemoveAllListElements(StrEq("Inputs"))).WillOnce(Return(S_OK));
    EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(c->AsFeature()), 0, false)).WillOnce(Return(S_OK));
    EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), Designates(a->AsFeature()), 0, false)).WillOnce(Return(S_OK));
  }
  const ZYMListValZYMBaseUnknown_var list{c->AsValue(), a->AsValue()};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", list), S_OK));
}

// An empty new list is the shape modeler's clearing, and its answer stands, failure included.
TEST_F(SpecAccessFeatureWrites, ShapeModelerRewriteToNothingIsTheClearingsAnswer) {
  auto feature = VettingFeature({.shapeModeler = true});
  auto current = Local("MechanicalFeature");  // the current first element makes the test true
  HoldsList(*feature, "Inputs", {current->AsValue()});
  EXPECT_CALL(*feature, Clear(feature->Key())).Times(2).WillRepeatedly(Return(qor::test::kPlatformRefusal));
  EXPECT_CALL(*feature, Unset(Matcher<ZYMISpecAttrKey*>(_))).Times(0);
  EXPECT_CALL(*feature, RemoveAllListElements(_)).Times(0);
  auto foreign = Foreign();
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", ZYMListValZYMBaseUnknown_var{}),
              qor::test::kPlatformRefusal);
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs",
                                             ZYMListValZYMBaseUnknown_var{foreign->AsValue()}),
              qor::test::kPlatformRefusal);
  });
}

TEST_F(SpecAccessFeatureWrites, ShapeModelerTestLooksAtTheFirstAcceptedElementOnly) {
  auto feature = VettingFeature({.shapeModeler = true});
  auto plain = Local("Sketch");
  auto mechanical = Local("MechanicalFeature");
  auto foreign = Foreign();
  // The foreign feature has the qualifying type and stands first. It is dropped before the test of
  // the type, so the plain sketch becomes the first accepted element and decides for the ordinary
  // branch.
  foreign->OfType("MechanicalFeature");
  HoldsList(*feature, "Inputs", {});
  EXPECT_CALL(*feature, SetFeature(_, _, _)).Times(0);
  // The mechanical feature in second place does not change the branch: both remaining elements are
  // written the ordinary way.
  EXPECT_CALL(*feature, SetSpecObject(StrEq("Inputs"), _, 0, false)).Times(2);
  const ZYMListValZYMBaseUnknown_var list{foreign->AsValue(), plain->AsValue(), mechanical->AsValue()};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", list), S_OK));
}

// --- Platform errors ----------------------------------------------------------------------------

TEST_F(SpecAccessFeatureWrites, PlatformErrorsPassToTheCallerBalanced) {
  // Takes any arguments, so one action serves both write methods. The return type must be given
  // because the body only throws.
  const auto raise = [](auto&&...) -> HRESULT { ZYMThrowError("TestError", "the platform failed"); };
  auto feature = VettingFeature({.shapeModeler = true});
  // The component kind makes the lists of this feature owning ones, so the ordinary rewrite calls
  // KeepElement before it clears, and the error can be raised there.
  feature->AnswerKey(1, tk_component);
  auto a = Local("MechanicalFeature");
  auto plain = Local();
  // Neither new list below equals this one. The second has the same two entries in the other
  // order; in the same order it would be found in place, and nothing would throw.
  HoldsList(*feature, "Inputs", {a->AsValue(), plain->AsValue()});
  ON_CALL(*feature, SetSpecObject(_, _, _, _)).WillByDefault(raise);
  ON_CALL(*feature, SetFeature(_, _, _)).WillByDefault(raise);
  // KeepElement returns nothing, so it needs an action of its own beside the one that answers an
  // HRESULT.
  ON_CALL(*feature, KeepElement(_)).WillByDefault([](const ZYMISpecObject_var&) { ZYMThrowError("TestError", "no"); });
  // The mechanical element in front sends this list to the shape modeler, where the write throws.
  // The list below starts with a plain sketch and throws at KeepElement on the ordinary branch.
  const ZYMListValZYMBaseUnknown_var mechanicalFirst{a->AsValue()};
  const ZYMListValZYMBaseUnknown_var plainFirst{plain->AsValue(), a->AsValue()};
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", plain->AsValue()),
                               ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetFeature(feature->AsFeature(), "Profile", a->AsValue()),
                               ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", 1, plain->AsValue()),
                               ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", mechanicalFirst),
                               ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetFeatureArr(feature->AsFeature(), "Inputs", plainFirst),
                               ZYMError::ThrowSmartPtr));
}

// --- Over the embedded modeler ------------------------------------------------------------------

class SpecAccessFeatureWritesModel : public qor::test::BalancedFixture {
 protected:
  static void SetUpTestSuite() {
    qor::test::DefineFeatureReferenceStartups();
    // One type with an integer attribute and a plain list of features. The integer serves the test
    // of a list written into the wrong kind of attribute, the list the test of foreign features.
    qor::embedded::DefineStartup({.type = "FrCounter",
                                  .catalog = qor::test::kFeatureRefsCatalog,
                                  .attributes = {{"Count", tk_long}, {"Inputs", tk_list, tk_specobject}}});
  }

  ZYMListValZYMBaseUnknown_var Read(const ZYMISpecObject_var& feature, const char* name) {
    ZYMListValZYMBaseUnknown_var list;
    // The result is dropped on purpose of brevity in the callers: a refused read also leaves the
    // list empty, so it shows as missing names when they are compared.
    QORUtSpecAccess::GetFeatureArr(feature, name, list);
    return list;
  }

  qor::test::EventLogSandbox sandbox_;
  qor::embedded::Document document_ = qor::embedded::CreateDocument("Writes");
};

TEST_F(SpecAccessFeatureWritesModel, SketchLinkedIntoThePadsProfileAndUnlinked) {
  ZYMISpecObject_var pad = qor::test::MakeFeature(document_, "FrPad", "Pad");
  ZYMISpecObject_var sketch = qor::test::MakeFeature(document_, "FrSketch", "Sketch");
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(sketch)), S_OK);
    EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", qor::test::AsValue(sketch)), S_FALSE);
  });
  ZYMISpecObject_var profile;
  QORUtSpecAccess::GetFeature(pad, "Profile", profile);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(profile, sketch));

  EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", ZYMBaseUnknown_var()), S_OK);
  // The handle still holds the sketch from the read above, so finding it empty afterwards proves
  // that the link is gone and the read emptied it.
  QORUtSpecAccess::GetFeature(pad, "Profile", profile);
  EXPECT_FALSE(profile);
  // The second reset finds nothing to change and answers S_FALSE, where the first one answered
  // S_OK.
  EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", ZYMBaseUnknown_var()), S_FALSE);
  EXPECT_EQ(sandbox_.EventLogsFound().size(), 0u) << "features of one part are never logged";
}

// On the embedded platform: the features of another document are dropped wherever they stand
// in the list (first, in the middle, last), each with its line, and the others are written in
// their order, duplicates included.
TEST_F(SpecAccessFeatureWritesModel, WholeListKeepsItsOwnFeaturesInOrderAroundForeignOnes) {
  const qor::embedded::Document other = qor::embedded::CreateDocument("Elsewhere");
  ZYMISpecObject_var owner = qor::test::MakeFeature(document_, "FrCounter");
  ZYMISpecObject_var first = qor::test::MakeFeature(document_, "FrPad", "First");
  ZYMISpecObject_var second = qor::test::MakeFeature(document_, "FrPad", "Second");
  ZYMISpecObject_var foreign = qor::test::MakeFeature(other, "FrPad", "Foreign");
  const auto value = [](const ZYMISpecObject_var& feature) { return qor::test::AsValue(feature); };
  struct Case {
    ZYMListValZYMBaseUnknown_var list;
    std::vector<std::string> stored;
    std::size_t lines;
  };
  // The cases share one owner, so each starts from what the one before stored. Their order
  // matters: the first and the last store the same names, and run one after the other, the last
  // would answer S_FALSE instead of S_OK.
  const Case cases[] = {
      {{value(foreign), value(first), value(second)}, {"First", "Second"}, 1},
      {{value(second), value(foreign), value(first), value(foreign), value(second)}, {"Second", "First", "Second"}, 2},
      {{value(first), value(second), value(foreign)}, {"First", "Second"}, 1},
  };
  // The log is not emptied between cases, so the expected count is a running total: 1, then 3,
  // then 4.
  std::size_t logged = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.size());
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", c.list), S_OK));
    EXPECT_EQ(qor::test::NamesOf(Read(owner, "Inputs")), c.stored);
    logged += c.lines;
    EXPECT_EQ(sandbox_.DefaultLogLines().size(), logged);
  }
  EXPECT_EQ(qor::embedded::CheckConsistency(document_), std::vector<std::string>{});
}

// Element i is element i on both branches; a negative index designates no element and changes
// nothing.
TEST_F(SpecAccessFeatureWritesModel, ElementWritesReplaceTheElementAtTheirIndexOnBothBranches) {
  ZYMISpecObject_var pad = qor::test::MakeFeature(document_, "FrPad");
  ZYMISpecObject_var surface = qor::test::MakeFeature(document_, "FrSurface");
  ZYMISpecObject_var first = qor::test::MakeFeature(document_, "FrPad", "First");
  ZYMISpecObject_var second = qor::test::MakeFeature(document_, "FrPad", "Second");
  ZYMISpecObject_var fresh = qor::test::MakeFeature(document_, "FrPad", "New");
  // The same steps run on an owner for each branch: the pad takes the ordinary one, the surface
  // the shape modeler's. The values are pads, which the shape modeler accepts.
  for (const ZYMISpecObject_var& owner : {pad, surface}) {
    SCOPED_TRACE(owner->GetDisplayName().Str());
    const ZYMListValZYMBaseUnknown_var both{qor::test::AsValue(first), qor::test::AsValue(second)};
    ASSERT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", both), S_OK);
    EXPECT_BALANCED({
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", -1, qor::test::AsValue(fresh)), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", 0, qor::test::AsValue(fresh)), S_OK);
    });
    // From First, Second the write at index 0 gives New, Second. The refused write at -1 has left
    // no trace.
    EXPECT_EQ(qor::test::NamesOf(Read(owner, "Inputs")), (std::vector<std::string>{"New", "Second"}));
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", 1, qor::test::AsValue(first)), S_OK);
    // Index 5 has a position, 6, so the service lets it through; it is the modeler that refuses
    // it, since the list has two elements. The list read below is therefore still New, First.
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", 5, qor::test::AsValue(first)),
              E_INVALIDARG);  // the modeler's answer
    EXPECT_EQ(qor::test::NamesOf(Read(owner, "Inputs")), (std::vector<std::string>{"New", "First"}));
  }
}

// Rewriting a list that owns its elements keeps the elements that stay and removes the others
// from the model.
TEST_F(SpecAccessFeatureWritesModel, OwningListRewriteKeepsTheElementsThatStay) {
  ZYMISpecObject_var pad = qor::test::MakeFeature(document_, "FrPad");
  ZYMISpecObject_var first = qor::test::MakeFeature(document_, "FrSketch", "First");
  ZYMISpecObject_var second = qor::test::MakeFeature(document_, "FrSketch", "Second");
  ZYMISpecObject_var third = qor::test::MakeFeature(document_, "FrSketch", "Third");
  const ZYMListValZYMBaseUnknown_var all{qor::test::AsValue(first), qor::test::AsValue(second),
                                         qor::test::AsValue(third)};
  ASSERT_EQ(QORUtSpecAccess::SetFeatureArr(pad, "Bodies", all), S_OK);

  // Not a balanced call: the document gives back its reference on the element that goes (the
  // fixture checks that everything is given back in the end).
  const ZYMListValZYMBaseUnknown_var kept{qor::test::AsValue(third), qor::test::AsValue(first)};
  EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(pad, "Bodies", kept), S_OK);
  EXPECT_EQ(qor::test::NamesOf(Read(pad, "Bodies")), (std::vector<std::string>{"Third", "First"}));
  // A feature with a container is still in the model. First and Third were taken out by the
  // clearing and written again, and must not have been deleted in between.
  EXPECT_TRUE(first->GetFeatContainer());
  EXPECT_TRUE(third->GetFeatContainer());
  EXPECT_FALSE(second->GetFeatContainer()) << "the element that went left the model";
  // What is stored now equals the list in entries and order, so writing it once more changes
  // nothing and removes nothing.
  EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(pad, "Bodies", kept), S_FALSE);
}

TEST_F(SpecAccessFeatureWritesModel, ShapeModelerFeatureTakesMechanicalValues) {
  // The surface offers the shape modeler and the pads are values it accepts, so both writes take
  // that branch. The reads at the end show that what it stores is found by the ordinary reads, in
  // the order given.
  ZYMISpecObject_var surface = qor::test::MakeFeature(document_, "FrSurface");
  ZYMISpecObject_var pad = qor::test::MakeFeature(document_, "FrPad", "Pad");
  ZYMISpecObject_var other = qor::test::MakeFeature(document_, "FrPad", "Other");
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetFeature(surface, "Support", qor::test::AsValue(pad)), S_OK);
    EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(
                  surface, "Inputs", ZYMListValZYMBaseUnknown_var{qor::test::AsValue(other), qor::test::AsValue(pad)}),
              S_OK);
    // An attribute the surface does not have: the shape modeler refuses it, the ordinary write
    // gives the modeler's answer.
    EXPECT_EQ(QORUtSpecAccess::SetFeature(surface, "NoSuchAttribute", qor::test::AsValue(pad)), E_INVALIDARG);
  });
  ZYMBaseUnknown_var support;
  QORUtSpecAccess::GetFeature(surface, "Support", support);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(support, pad));
  EXPECT_EQ(qor::test::NamesOf(Read(surface, "Inputs")), (std::vector<std::string>{"Other", "Pad"}));
}

}  // namespace

namespace {

// A refused whole-list write leaves the attribute as it was: an integer attribute holds no
// features, so the write is refused before anything is cleared.
TEST_F(SpecAccessFeatureWritesModel, WholeListIntoAnAttributeThatHoldsNoFeaturesChangesNothing) {
  ZYMISpecObject_var counter = qor::test::MakeFeature(document_, "FrCounter");
  ZYMISpecObject_var sketch = qor::test::MakeFeature(document_, "FrSketch");
  ZYMISpecAttrAccess_var access(counter);
  ASSERT_EQ(access->SetInteger("Count", 3, 0), S_OK);
  for (const ZYMListValZYMBaseUnknown_var& list :
       {ZYMListValZYMBaseUnknown_var{}, ZYMListValZYMBaseUnknown_var{qor::test::AsValue(sketch)}}) {
    SCOPED_TRACE(list.Size());
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(counter, "Count", list), E_INVALIDARG));
    EXPECT_TRUE(access->IsValueAssigned(qor::test::KeyOf(access, "Count")));
    EXPECT_EQ(access->GetInteger("Count", 0), 3);
  }
}

// "Already in place" is answered only for an attribute the feature has: an empty value or list
// for a name it does not have is refused as the write would refuse it.
TEST_F(SpecAccessFeatureWritesModel, EmptyValueForAMissingAttributeIsRefusedNotInPlace) {
  for (const char* type : {"FrPad", "FrSurface"}) {
    SCOPED_TRACE(type);
    ZYMISpecObject_var owner = qor::test::MakeFeature(document_, type);
    // The two types name their single link differently. The list is called Inputs on both.
    const char* single = std::string(type) == "FrPad" ? "Profile" : "Support";
    EXPECT_BALANCED({
      EXPECT_EQ(QORUtSpecAccess::SetFeature(owner, "Missing", ZYMBaseUnknown_var()), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Missing", ZYMListValZYMBaseUnknown_var{}), E_INVALIDARG);
      // The attributes it has, empty, are still found in place.
      EXPECT_EQ(QORUtSpecAccess::SetFeature(owner, single, ZYMBaseUnknown_var()), S_FALSE);
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", ZYMListValZYMBaseUnknown_var{}), S_FALSE);
    });
  }
}

// A deleted feature is in no document: no service stores it as a link, on either branch, and the
// model stays consistent.
TEST_F(SpecAccessFeatureWritesModel, DeletedFeatureIsRefusedByEveryLinkWrite) {
  ZYMISpecObject_var kept = qor::test::MakeFeature(document_, "FrSketch", "Kept");
  ZYMISpecObject_var gone = qor::test::MakeFeature(document_, "FrSketch", "Gone");
  // The handle outlives the deletion and keeps the object reachable, so the value written below is
  // not empty; it merely belongs to no document any more.
  ASSERT_EQ(QORUtSpecManagement::DeleteFeature(gone), S_OK);
  const ZYMBaseUnknown_var value = qor::test::AsValue(gone);
  for (const char* type : {"FrPad", "FrSurface"}) {
    SCOPED_TRACE(type);
    ZYMISpecObject_var owner = qor::test::MakeFeature(document_, type);
    const char* single = std::string(type) == "FrPad" ? "Profile" : "Support";
    // Both attributes are filled first, so a refused write that had already cleared something
    // would be noticed in the reads after the block.
    ASSERT_EQ(QORUtSpecAccess::SetFeature(owner, single, qor::test::AsValue(kept)), S_OK);
    ASSERT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", {qor::test::AsValue(kept)}), S_OK);
    // The whole-list write is refused as a whole although its first entry is acceptable. A deleted
    // feature is thus treated differently from one of another model, which is dropped with a log
    // line while the rest is written.
    EXPECT_BALANCED({
      EXPECT_EQ(QORUtSpecAccess::SetFeature(owner, single, value), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", 0, value), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", {qor::test::AsValue(kept), value}), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::AppendFeature(owner, "Inputs", value), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::InsertAtPositionInArr(owner, "Inputs", 0, value), E_INVALIDARG);
    });
    ZYMISpecObject_var held;
    QORUtSpecAccess::GetFeature(owner, single, held);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(held, kept));
    // One entry, after a replacement at 0, a rewrite, an append and an insertion were all refused:
    // none of them has added, removed or replaced anything.
    EXPECT_EQ(qor::test::NamesOf(Read(owner, "Inputs")), std::vector<std::string>{"Kept"});
  }
  // The check returns its findings as text, so an empty vector means it found none, and a failure
  // prints what it found.
  EXPECT_EQ(qor::embedded::CheckConsistency(document_), std::vector<std::string>{});
}

}  // namespace

namespace {

// A feature taken out of its document (deleted, or removed with the feature that owned it) lost
// every link it had and makes no new one. Every link write refuses a non-null value on either
// branch, the whole list too when it names features of another document and of its own, and no
// feature gains a referrer that is in no document: both documents stay consistent.
TEST_F(SpecAccessFeatureWritesModel, FeatureOutOfItsDocumentLinksNothing) {
  qor::embedded::Document other = qor::embedded::CreateDocument("Other");
  ZYMISpecObject_var target = qor::test::MakeFeature(other, "FrSketch", "Target");
  ZYMISpecObject_var local = qor::test::MakeFeature(document_, "FrSketch", "Local");
  const ZYMBaseUnknown_var foreignValue = qor::test::AsValue(target);
  const ZYMBaseUnknown_var localValue = qor::test::AsValue(local);
  const std::vector<ZYMListValZYMBaseUnknown_var> lists = {
      {foreignValue}, {localValue, foreignValue}, {foreignValue, localValue}, {localValue}};
  auto expectUnlinked = [&](const ZYMISpecObject_var& owner) {
    EXPECT_EQ(Read(owner, "Inputs").Size(), 0);
    for (const ZYMISpecObject_var& linked : {target, local}) {
      ZYMISpecAttrAccess_var access(linked);
      const std::unique_ptr<ZYMListValZYMBaseUnknown_var> referrers(access->ListReferrers(IID_ZYMISpecObject, 0, 1));
      EXPECT_TRUE(!referrers || referrers->Size() == 0) << linked->GetDisplayName().Str() << " gained a referrer";
    }
    EXPECT_EQ(qor::embedded::CheckConsistency(document_), std::vector<std::string>{});
    EXPECT_EQ(qor::embedded::CheckConsistency(other), std::vector<std::string>{});
  };
  for (const char* type : {"FrPad", "FrSurface"}) {
    for (const bool withFather : {false, true}) {
      SCOPED_TRACE(std::string(type) + (withFather ? ", removed with its father" : ", deleted"));
      ZYMISpecObject_var owner = qor::test::MakeFeature(document_, type, "Owner");
      const char* single = std::string(type) == "FrPad" ? "Profile" : "Support";
      if (withFather) {
        ZYMISpecObject_var father = qor::test::MakeFeature(document_, "FrPad", "Father");
        ASSERT_EQ(QORUtSpecAccess::AppendFeature(father, "Bodies", qor::test::AsValue(owner)), S_OK);
        ASSERT_EQ(QORUtSpecManagement::DeleteFeature(father), S_OK);
      } else {
        ASSERT_EQ(QORUtSpecManagement::DeleteFeature(owner), S_OK);
      }
      ASSERT_FALSE(owner->GetFeatContainer());
      for (const ZYMListValZYMBaseUnknown_var& list : lists) {
        SCOPED_TRACE(list.Size());
        EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", list), E_INVALIDARG));
        expectUnlinked(owner);
      }
      EXPECT_BALANCED({
        EXPECT_EQ(QORUtSpecAccess::SetFeature(owner, single, foreignValue), E_INVALIDARG);
        EXPECT_EQ(QORUtSpecAccess::SetFeature(owner, single, localValue), E_INVALIDARG);
        EXPECT_EQ(QORUtSpecAccess::AppendFeature(owner, "Inputs", localValue), E_INVALIDARG);
        EXPECT_EQ(QORUtSpecAccess::InsertAtPositionInArr(owner, "Inputs", 0, localValue), E_INVALIDARG);
      });
      expectUnlinked(owner);
      // Writing nothing links nothing: an empty list and an empty value are in place.
      EXPECT_EQ(QORUtSpecAccess::SetFeatureArr(owner, "Inputs", ZYMListValZYMBaseUnknown_var{}), S_FALSE);
      EXPECT_EQ(QORUtSpecAccess::SetFeature(owner, single, ZYMBaseUnknown_var()), S_FALSE);
    }
  }
}

}  // namespace
