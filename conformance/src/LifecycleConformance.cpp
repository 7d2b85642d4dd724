// Features from start-ups, type tests, removal, names, aliases, UUIDs, pointing records, update
// state and update errors, and the features' own navigation interface.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ConformanceFixture.h"
#include "ZYMError.h"

namespace qor::conformance {
namespace {

using Lifecycle = ConformanceTest;

// The start-up handler makes a feature of the type in the destination's container, given a
// container or a feature: an empty name gives the type's next numbered name; a type that the
// catalog lacks is refused with a failure code and no feature.
TEST_F(Lifecycle, StartupsMakeNamedMembersOfTheContainer) {
  ZYMISpecObject_var first = Create(kPad), second = Create(kPad), named = Create(kPad, "Named");
  const std::string firstName = first->GetDisplayName().Str(), secondName = second->GetDisplayName().Str();
  EXPECT_EQ(firstName.rfind(kPad, 0), 0u) << firstName;
  EXPECT_NE(firstName, secondName);
  EXPECT_EQ(named->GetDisplayName(), "Named");
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(first->GetFeatContainer(), document.container));

  ZYMOsmSUHandler besideFeature(kPad, "", kCatalog);
  ZYMISpecObject_var beside;
  ASSERT_EQ(besideFeature.Instanciate(beside, first, ""), S_OK);
  ASSERT_TRUE(beside);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(beside->GetFeatContainer(), document.container));

  ZYMOsmSUHandler unknown("NoSuchType", "", kCatalog);
  ZYMISpecObject_var none;
  EXPECT_LT(unknown.Instanciate(none, document.container, ""), 0);
  EXPECT_FALSE(none);
  // The library hands a null destination to the modeler as it is.
  ZYMOsmSUHandler nowhere(kPad, "", kCatalog);
  EXPECT_LT(nowhere.Instanciate(none, nullptr, ""), 0);
  EXPECT_FALSE(none);
}

// The type test sees a feature's type and every supertype by name: the library asks for
// "MechanicalFeature", "GSMInternal", "PRTSketch" and the shape modeler's sketch types.
TEST_F(Lifecycle, TypeTestsSeeSupertypesByName) {
  struct Case {
    const char* type;
    const char* asked;
    bool is;
  };
  for (const Case& c :
       {Case{kPad, kPad, true}, Case{kPad, "MechanicalFeature", true}, Case{kPad, "GSMInternal", false},
        Case{kShape, "GSMInternal", true}, Case{kShape, "MechanicalFeature", false}, Case{kSketch, "PRTSketch", true},
        Case{kSketch, "QORCSSkGsmSketch", true}, Case{kPad, "PRTSketch", false}}) {
    SCOPED_TRACE(std::string(c.type) + " as " + c.asked);
    ZYMISpecObject_var feature = Create(c.type);
    EXPECT_EQ(feature->IsSubTypeOf(c.asked) != 0, c.is);
  }
}

// Removal through LifeCycleObject takes the feature out of its document and out of every
// attribute that held it; a handle still held stays usable.
TEST_F(Lifecycle, RemovalTakesTheFeatureAndItsLinksOut) {
  ZYMISpecObject_var pad = Create(kPad), removed = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetSpecObject("Profile", removed, 0, false), S_OK);
  ASSERT_EQ(attributes->SetSpecObject("Links", removed, 0, false), S_OK);
  LifeCycleObject_var lifeCycle(removed);
  ASSERT_TRUE(lifeCycle);
  lifeCycle->remove(0);
  EXPECT_FALSE(removed->GetFeatContainer());
  EXPECT_EQ(attributes->GetSpecObject("Profile", 0), nullptr);
  EXPECT_EQ(attributes->GetListSize("Links"), 0);
  _SEQUENCE_ZYMBaseUnknown_ptr members;
  ASSERT_GE(document.container->ListMembers("ZYMBaseUnknown", members), 0);
  bool stillMember = false;
  for (unsigned int index = 0; index < members._length(); ++index) {
    auto member = ZYMBaseUnknown_var::Adopt(members[index]);
    stillMember = stillMember || ZYMBaseUnknown_var::equal_to(member, removed);
  }
  EXPECT_FALSE(stillMember);
  (void)removed->GetDisplayName();
}

// A removed feature is in no document: it is refused as a link value (an attribute reference's
// feature too), and it makes no new link of its own, so that no feature of a document counts
// among its referrers a feature in no document.
TEST_F(Lifecycle, RemovedFeatureIsNoLinkEndAnyMore) {
  ZYMISpecObject_var pad = Create(kPad), removed = Create(kPad);
  LifeCycleObject_var lifeCycle(removed);
  ASSERT_TRUE(lifeCycle);
  lifeCycle->remove(0);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ZYMISpecAttrAccess_var removedAttributes = AttributesOf(removed);
  EXPECT_TRUE(ZYMFailed(attributes->SetSpecObject("Profile", removed, 0, false)));
  EXPECT_TRUE(ZYMFailed(attributes->SetSpecObject("Links", removed, 0, false)));
  EXPECT_TRUE(ZYMFailed(removedAttributes->SetSpecObject("Profile", pad, 0, false)));
  EXPECT_TRUE(ZYMFailed(removedAttributes->SetSpecObject("Links", pad, 0, false)));
  EXPECT_TRUE(ZYMFailed(attributes->SetAttributeReference("Ref", removed, "Length", 0)));
  EXPECT_TRUE(ZYMFailed(removedAttributes->SetAttributeReference("Ref", pad, "Length", 0)));
  ZYMISpecObject_var referenced;
  EXPECT_EQ(attributes->GetAttributeReference("Ref", referenced, 0), nullptr);
  EXPECT_EQ(removedAttributes->GetAttributeReference("Ref", referenced, 0), nullptr);
  EXPECT_EQ(attributes->GetSpecObject("Profile", 0), nullptr);
  EXPECT_EQ(attributes->GetListSize("Links"), 0);
  EXPECT_EQ(removedAttributes->GetSpecObject("Profile", 0), nullptr);
  EXPECT_EQ(removedAttributes->GetListSize("Links"), 0);
}

// The alias is a second name that changes alone; the UUID is 36 characters of text, its own for
// each feature.
TEST_F(Lifecycle, AliasesAndUuidsIdentifyFeatures) {
  ZYMISpecObject_var pad = Create(kPad, "Aliased"), other = Create(kPad);
  ZYMIAlias_var alias(pad);
  ASSERT_TRUE(alias);
  alias->SetAlias("second name");
  EXPECT_EQ(alias->GetAlias(), "second name");
  EXPECT_EQ(pad->GetDisplayName(), "Aliased");
  auto uuidText = [](ZYMBaseUnknown* feature) {
    ZYMIUuid_var identified(feature);
    if (!identified || !identified->GetUuid()) return std::string();
    char text[48];
    std::memset(text, 'x', sizeof text);
    identified->GetUuid()->UUID_to_chaine(text, 0);
    return std::string(text, strnlen(text, sizeof text));
  };
  const std::string padUuid = uuidText(pad);
  EXPECT_EQ(padUuid.size(), 36u);
  EXPECT_EQ(padUuid, uuidText(pad));
  EXPECT_NE(padUuid, uuidText(other));
}

// Pointing records: one per link from another document, each naming the pointing object.
TEST_F(Lifecycle, PointingRecordsNameThePointingObject) {
  ZYMISpecObject_var pad = Create(kPad);
  Document otherDocument = Adapter().CreateDocument("KitPointing");
  ZYMISpecObject_var pointing = CreateIn(otherDocument, kPad);
  ZYMListPtrZYMSpecPointing before(0);
  (void)pad->GetPointing(before);
  EXPECT_EQ(before.Size(), 0);
  Adapter().AddPointingRecord(pad, pointing);
  ZYMListPtrZYMSpecPointing records(0);
  (void)pad->GetPointing(records);
  ASSERT_EQ(records.Size(), 1);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(records[1]->GetPointingObject(), pointing));
}

// The up-to-date flag is written and read; an update request succeeds, or raises the type's
// platform error as ZYMError::ThrowSmartPtr.
TEST_F(Lifecycle, UpdatesKeepStateAndRaisePlatformErrors) {
  ZYMISpecObject_var pad = Create(kPad), failing = Create(kFailing);
  pad->SetUpToDate(false);
  EXPECT_FALSE(pad->IsUpToDate(ZYMBaseUnknown_var()));
  pad->SetUpToDate(true);
  EXPECT_TRUE(pad->IsUpToDate(ZYMBaseUnknown_var()));
  pad->SetUpToDate(false);
  EXPECT_GE(pad->Update(ZYMBaseUnknown_var()), 0);
  EXPECT_TRUE(pad->IsUpToDate(ZYMBaseUnknown_var()));
  EXPECT_THROW((void)failing->Update(ZYMBaseUnknown_var()), ZYMError::ThrowSmartPtr);
}

// Features offer ZYMINavigateObject: their children are the features they own, their first
// identificator is their name.
TEST_F(Lifecycle, FeaturesShowTheirOwnedFeaturesAsChildren) {
  ZYMISpecObject_var pad = Create(kPad, "Shown"), child = Create(kPad);
  ASSERT_EQ(AttributesOf(pad)->SetSpecObject("Children", child, 0, false), S_OK);
  ZYMINavigateObject_var navigable(pad);
  ASSERT_TRUE(navigable);
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> children(navigable->GetChildList());
  ASSERT_TRUE(children);
  EXPECT_EQ(*children, (ZYMListValZYMBaseUnknown_var{child}));
  std::unique_ptr<ZYMListValZYMUnicodeString> identificators(navigable->GetIdentificatorList());
  ASSERT_TRUE(identificators);
  ASSERT_GE(identificators->Size(), 1);
  EXPECT_EQ((*identificators)[1], "Shown");
}

}  // namespace
}  // namespace qor::conformance

QOR_CONFORMANCE_ANCHOR(Lifecycle)
