// External-object attributes and attribute-reference attributes.
#include <gtest/gtest.h>

#include <string>

#include "AttributeKey.h"
#include "QOREmbeddedModel.h"
#include "TestSupport.h"
#include "ZYMModelInterfaces.h"

namespace {

using namespace qor::embedded;

// Each test gets a fresh document with one "ExtHolder" feature, reached through access_, and ends
// with a check that every reference taken was given back.
class FeatureModelerExternalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The type has to be defined before the constructor runs, since that creates an "ExtHolder".
    // "Length" is the attribute of the wrong kind that the refusal tests write to and read from.
    DefineStartup({.type = "ExtHolder",
                   .attributes = {{"Link", tk_external},
                                  {"Links", tk_list, tk_external},
                                  {"Ref", tk_attrref},
                                  {"RefList", tk_list, tk_attrref},
                                  {"Length", tk_double}}});
  }
  FeatureModelerExternalTest() : doc_(CreateDocument()), holder_(CreateFeature(doc_, "ExtHolder")), access_(holder_) {}
  // The handles are let go here, not left to the members' own destruction, because that happens
  // only after this body: Balanced() would otherwise be asked while they still hold references.
  ~FeatureModelerExternalTest() override {
    access_ = nullptr;
    holder_ = nullptr;
    doc_ = {};
    EXPECT_TRUE(audit_.Balanced());
  }

  ZYMISpecAttrKey_var Key(const char* name) { return qor::test::KeyOf(access_, name); }
  // The object at position of a key's attribute, or null; result receives the read's code.
  ZYMBaseUnknown_var Read(const char* name, int position, HRESULT* result) {
    // The read hands its reference out through a plain pointer, and Adopt takes that reference
    // over. A var built in the ordinary way would add a second one and leave the first unreleased.
    ZYMBaseUnknown* out = nullptr;
    *result = access_->GetExternalObject(Key(name), 0, &out, position);
    return ZYMBaseUnknown_var::Adopt(out);
  }
  // There is no null check, so call this only for a position expected to hold an object.
  static std::string IdentifierOf(const ZYMBaseUnknown_var& object) {
    return ZYMILinkableObject_var(object)->GetIdentifier().Str();
  }

  // The declaration order matters: audit_ is constructed before anything it has to account for,
  // and holder_ is created from doc_, then access_ from holder_.
  qor::test::ReferenceAudit audit_;
  Document doc_;
  ZYMISpecObject_var holder_;
  ZYMISpecAttrAccess_var access_;
};

TEST_F(FeatureModelerExternalTest, ExternalObjectsAreHeldWithReferences) {
  ZYMILinkableObject_var sketch = CreateExternalObject("sketch-7");
  EXPECT_EQ(sketch->GetIdentifier(), "sketch-7");
  // Counts are compared with this starting value because the local handle already holds references
  // of its own.
  const ULONG refs = ZYMGetRefCount(sketch);
  EXPECT_EQ(access_->SetExternalObject("Link", sketch, 0, false), S_OK);
  EXPECT_EQ(ZYMGetRefCount(sketch), refs + 1);
  HRESULT result = E_FAIL;
  ZYMBaseUnknown_var read = Read("Link", 0, &result);
  EXPECT_EQ(result, S_OK);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(read, sketch));
  // The handle from the read must go first, or its reference would still be counted when the total
  // is compared with refs below.
  read = nullptr;
  EXPECT_EQ(access_->UnsetExternalLink(Key("Link"), 0), S_OK);
  EXPECT_EQ(ZYMGetRefCount(sketch), refs);
  EXPECT_FALSE(access_->IsValueAssigned(Key("Link")));
  // An empty single attribute is no error: the read succeeds and gives null, unlike a list
  // position out of range, which gives E_INVALIDARG.
  ZYMBaseUnknown_var empty = Read("Link", 0, &result);
  EXPECT_EQ(result, S_OK);
  EXPECT_FALSE(empty);
}

TEST_F(FeatureModelerExternalTest, ExternalListsAppendReplaceReadAndRemoveByPosition) {
  EXPECT_EQ(access_->SetExternalObject("Links", CreateExternalObject("a"), 0, false), S_OK);
  EXPECT_EQ(access_->SetExternalObject("Links", CreateExternalObject("b"), 0, false), S_OK);
  EXPECT_EQ(access_->SetExternalObject("Links", CreateExternalObject("c"), 0, false), S_OK);
  // Position 0 appends, and a position from 1 to the size replaces. Here 2 turns a, b, c into a,
  // B, c, while 4 is refused because it is one past the size and does not append.
  EXPECT_EQ(access_->SetExternalObject("Links", CreateExternalObject("B"), 2, false), S_OK);
  EXPECT_EQ(access_->SetExternalObject("Links", CreateExternalObject("x"), 4, false), E_INVALIDARG);
  ZYMISpecAttrKey_var key = Key("Links");
  ASSERT_EQ(access_->GetListSize(key), 3);
  HRESULT result = E_FAIL;
  EXPECT_EQ(IdentifierOf(Read("Links", 1, &result)), "a");
  EXPECT_EQ(IdentifierOf(Read("Links", 2, &result)), "B");
  EXPECT_EQ(IdentifierOf(Read("Links", 3, &result)), "c");
  // 0 means "append" only for writes; a read has no element there.
  for (int outOfRange : {0, 4, -1}) {
    SCOPED_TRACE(outOfRange);
    EXPECT_FALSE(Read("Links", outOfRange, &result));
    EXPECT_EQ(result, E_INVALIDARG);
  }
  // Later elements move down: a, B, c becomes B, c, so position 3, valid a moment ago, is now
  // refused and B is read at 1.
  EXPECT_EQ(access_->RemoveListElement(key, 1), S_OK);
  EXPECT_EQ(access_->RemoveListElement(key, 3), E_INVALIDARG);
  EXPECT_EQ(IdentifierOf(Read("Links", 1, &result)), "B");
  EXPECT_EQ(access_->UnsetExternalLink(key, 0), E_INVALIDARG);  // a list is not reset this way
  EXPECT_EQ(access_->GetListSize(key), 2);
}

TEST_F(FeatureModelerExternalTest, ExternalWritesAndReadsRefuseBadArguments) {
  ZYMILinkableObject_var object = CreateExternalObject("o");
  EXPECT_EQ(access_->SetExternalObject("Link", nullptr, 0, false), E_INVALIDARG);
  EXPECT_EQ(access_->SetExternalObject("Length", object, 0, false), E_INVALIDARG);
  EXPECT_EQ(access_->SetExternalObject("NoSuch", object, 0, false), E_INVALIDARG);
  ZYMBaseUnknown* out = nullptr;
  EXPECT_EQ(access_->GetExternalObject(nullptr, 0, &out, 1), E_INVALIDARG);
  EXPECT_EQ(access_->GetExternalObject(Key("Length"), 0, &out, 0), E_INVALIDARG);
  EXPECT_EQ(access_->GetExternalObject(Key("Link"), 0, nullptr, 0), E_INVALIDARG);
  // Neither refused read that was given out wrote to it.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(access_->UnsetExternalLink(nullptr, 0), E_INVALIDARG);
}

// A single attribute counts as a list of at most one, so list-style callers can empty it.
TEST_F(FeatureModelerExternalTest, SingleExternalAttributeCountsAsAListOfOne) {
  ZYMISpecAttrKey_var key = Key("Link");
  EXPECT_EQ(access_->GetListSize(key), 0);
  access_->SetExternalObject("Link", CreateExternalObject("only"), 0, false);
  EXPECT_EQ(access_->GetListSize(key), 1);
  HRESULT result = E_FAIL;
  // Position 1 reads the single value here, as position 0 does in
  // ExternalObjectsAreHeldWithReferences.
  EXPECT_EQ(IdentifierOf(Read("Link", 1, &result)), "only");
  EXPECT_EQ(access_->RemoveListElement(key, 1), S_OK);
  EXPECT_EQ(access_->GetListSize(key), 0);
  EXPECT_EQ(access_->RemoveListElement(key, 1), E_INVALIDARG);
}

TEST_F(FeatureModelerExternalTest, RemovedFeatureGivesItsExternalObjectsBack) {
  ZYMILinkableObject_var object = CreateExternalObject("kept");
  const ULONG refs = ZYMGetRefCount(object);
  access_->SetExternalObject("Links", object, 0, false);
  access_->SetExternalObject("Links", object, 0, false);
  // Each list entry holds its own reference, even when two entries name the same object.
  EXPECT_EQ(ZYMGetRefCount(object), refs + 2);
  // holder_ still keeps the feature alive, so the references come back through the removal itself
  // and not through the feature's destruction.
  LifeCycleObject_var(holder_)->remove(0);
  EXPECT_EQ(ZYMGetRefCount(object), refs);
}

TEST_F(FeatureModelerExternalTest, AttributeReferencesPairAFeatureWithOneOfItsAttributes) {
  ZYMISpecObject_var pad = CreateFeature(doc_, "ExtHolder");
  EXPECT_EQ(access_->SetAttributeReference("Ref", pad, "Length", 0), S_OK);
  ZYMISpecObject_var feature;
  const char* name = access_->GetAttributeReference("Ref", feature, 0);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Length");
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(feature, pad));
  // An attribute reference also enters the target's reverse index, so holder_ is listed as a
  // referrer of pad. The caller owns the returned list, hence the unique_ptr.
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> referrers(
      ZYMISpecAttrAccess_var(pad)->ListReferrers(IID_ZYMISpecObject, 0, 0));
  ASSERT_TRUE(referrers);
  EXPECT_EQ(referrers->Size(), 1);

  EXPECT_EQ(access_->SetAttributeReference("RefList", pad, "Length", 0), S_OK);
  EXPECT_EQ(access_->SetAttributeReference("RefList", holder_, "Ref", 0), S_OK);
  // Position 2 replaces: the entries go from pad "Length", holder "Ref" to pad "Length", holder
  // "Link", and the size stays 2. A feature may refer to its own attributes.
  EXPECT_EQ(access_->SetAttributeReference("RefList", holder_, "Link", 2), S_OK);
  ZYMISpecObject_var second;
  EXPECT_STREQ(access_->GetAttributeReference("RefList", second, 2), "Link");
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(second, holder_));
  EXPECT_EQ(access_->GetListSize("RefList"), 2);
}

TEST_F(FeatureModelerExternalTest, AttributeReferenceRefusalsAndEmptyReads) {
  ZYMISpecObject_var pad = CreateFeature(doc_, "ExtHolder");
  // The writes run while the array is being initialised, in the order listed, so all of them are
  // done before the loop looks at the first code.
  struct Case {
    const char* what;
    HRESULT result;
  } cases[] = {
      {"no feature", access_->SetAttributeReference("Ref", nullptr, "Length", 0)},
      {"no attribute name", access_->SetAttributeReference("Ref", pad, nullptr, 0)},
      {"an attribute the feature lacks", access_->SetAttributeReference("Ref", pad, "NoSuch", 0)},
      {"not a reference attribute", access_->SetAttributeReference("Length", pad, "Length", 0)},
      {"past the list's end", access_->SetAttributeReference("RefList", pad, "Length", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, E_INVALIDARG);
  }
  ZYMISpecObject_var out;
  EXPECT_EQ(access_->GetAttributeReference("Ref", out, 0), nullptr);  // holds none
  EXPECT_EQ(access_->GetAttributeReference("NoSuch", out, 0), nullptr);
  // The list is still empty, so the refused write at position 1 did not append.
  EXPECT_EQ(access_->GetAttributeReference("RefList", out, 1), nullptr);
  EXPECT_FALSE(out);
}

TEST_F(FeatureModelerExternalTest, AttributeReferenceToARemovedFeatureIsDropped) {
  ZYMISpecObject_var pad = CreateFeature(doc_, "ExtHolder");
  ZYMISpecObject_var other = CreateFeature(doc_, "ExtHolder");
  access_->SetAttributeReference("Ref", pad, "Length", 0);
  access_->SetAttributeReference("RefList", pad, "Length", 0);
  access_->SetAttributeReference("RefList", other, "Length", 0);
  // pad is still held by its handle, so it is the removal that drops the references, not the
  // freeing of the feature.
  LifeCycleObject_var(pad)->remove(0);
  ZYMISpecObject_var out;
  EXPECT_EQ(access_->GetAttributeReference("Ref", out, 0), nullptr);
  EXPECT_FALSE(access_->IsValueAssigned(Key("Ref")));
  // Only the entry for pad goes. The one for other moves from position 2 to 1 and keeps its
  // attribute name.
  EXPECT_EQ(access_->GetListSize("RefList"), 1);
  EXPECT_STREQ(access_->GetAttributeReference("RefList", out, 1), "Length");
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(out, other));
}

}  // namespace
