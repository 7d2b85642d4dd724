// Scalar and list attributes, attribute keys and the attributes added at run time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AttributeKey.h"
#include "QOREmbeddedModel.h"
#include "TestSupport.h"
#include "ZYMModelInterfaces.h"

namespace {

using namespace qor::embedded;

class FeatureModelerAttributeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The scalars carry the access kinds 0 to 3, so that GetAttrKind cannot pass by giving one
    // fixed answer; a kind left out is 0.
    DefineStartup({.type = "AttrSample",
                   .attributes = {{"Flag", tk_boolean},
                                  {"Count", tk_long, tk_null, 1},
                                  {"Ratio", tk_double, tk_null, 2},
                                  {"Label", tk_string, tk_null, 3},
                                  {"Flags", tk_list, tk_boolean},
                                  {"Counts", tk_list, tk_long},
                                  {"Ratios", tk_list, tk_double},
                                  {"Labels", tk_list, tk_string},
                                  {"Bytes", tk_list, tk_octet}}});
  }
  FeatureModelerAttributeTest()
      : doc_(CreateDocument()), feature_(CreateFeature(doc_, "AttrSample")), access_(feature_) {}
  // Members would be released only after this body, too late for the check, so they are dropped by
  // hand first, the document last.
  ~FeatureModelerAttributeTest() override {
    access_ = nullptr;
    feature_ = nullptr;
    doc_ = {};
    EXPECT_TRUE(audit_.Balanced());
  }

  ZYMISpecAttrKey_var Key(const char* name) { return qor::test::KeyOf(access_, name); }

  // Declared first, so that it starts before the document and the feature are made.
  qor::test::ReferenceAudit audit_;
  Document doc_;
  ZYMISpecObject_var feature_;
  ZYMISpecAttrAccess_var access_;
};

TEST_F(FeatureModelerAttributeTest, ScalarsReadBackWhatWasWritten) {
  EXPECT_EQ(access_->SetInteger("Count", 42, 0), S_OK);
  EXPECT_EQ(access_->SetReal("Ratio", 0.25, 0), S_OK);
  EXPECT_EQ(access_->SetString("Label", "Pad \"main\"", 0), S_OK);
  EXPECT_EQ(access_->SetInteger("Flag", 7, 0), S_OK);
  EXPECT_EQ(access_->GetInteger("Count", 0), 42);
  EXPECT_EQ(access_->GetReal("Ratio", 0), 0.25);
  EXPECT_EQ(access_->GetString("Label", 0), "Pad \"main\"");
  EXPECT_TRUE(access_->GetBoolean("Flag", 0));
  EXPECT_EQ(access_->GetInteger("Flag", 0), 1);  // booleans are kept as 0 and 1
  EXPECT_TRUE(access_->GetBoolean("Count", 0));  // an integer reads as a boolean: value != 0
  // Writes zero to show the other side of the rule: the same attribute now reads as false.
  EXPECT_EQ(access_->SetInteger("Count", 0, 0), S_OK);
  EXPECT_FALSE(access_->GetBoolean("Count", 0));
}

TEST_F(FeatureModelerAttributeTest, ValueAssignedTracksWritesAndClearing) {
  for (const char* name : {"Count", "Ratio", "Label", "Counts"}) {
    SCOPED_TRACE(name);
    // None of these has been written yet, and an empty list counts as unassigned just as a scalar
    // does.
    ZYMISpecAttrKey_var key = Key(name);
    EXPECT_FALSE(access_->IsValueAssigned(key));
  }
  ZYMISpecAttrKey_var count = Key("Count");
  access_->SetInteger("Count", 3, 0);
  EXPECT_TRUE(access_->IsValueAssigned(count));
  EXPECT_EQ(access_->Unset(count), S_OK);
  EXPECT_FALSE(access_->IsValueAssigned(count));
  // A cleared integer reads as 0, the same as a stored 0; only IsValueAssigned tells the two
  // apart.
  EXPECT_EQ(access_->GetInteger("Count", 0), 0);

  ZYMISpecAttrKey_var counts = Key("Counts");
  // Position 0 appends, so this puts the first element into the empty list, and that alone makes
  // it assigned.
  access_->SetInteger("Counts", 1, 0);
  EXPECT_TRUE(access_->IsValueAssigned(counts));
  EXPECT_EQ(access_->RemoveAllListElements("Counts"), S_OK);
  EXPECT_FALSE(access_->IsValueAssigned(counts));
  EXPECT_EQ(access_->GetListSize("Counts"), 0);
}

// Wrong names, wrong kinds and out-of-range positions: writes refuse, reads give zero.
TEST_F(FeatureModelerAttributeTest, RefusedWritesChangeNothingAndReadsGiveZero) {
  // Stored first, so that a refused write which still had an effect would show up in the reads
  // after the loop.
  access_->SetInteger("Count", 5, 0);
  access_->SetString("Label", "kept", 0);
  // The calls run in order while the array is being initialized; the loop afterwards only compares
  // the stored results.
  struct Case {
    const char* what;
    HRESULT result;
  } writes[] = {
      {"unknown name", access_->SetInteger("NoSuch", 1, 0)},
      {"null name", access_->SetInteger(nullptr, 1, 0)},
      {"string into integer", access_->SetString("Count", "9", 0)},
      {"real into integer", access_->SetReal("Count", 9.0, 0)},
      {"integer into string", access_->SetInteger("Label", 9, 0)},
      {"single at position 2", access_->SetInteger("Count", 9, 2)},
      {"single at position -1", access_->SetInteger("Count", 9, -1)},
      {"list past its end", access_->SetInteger("Counts", 9, 1)},
      {"whole list into a single", access_->SetListInteger("Count", ZYMRawCollint{1, 2})},
      {"octets by null key", access_->SetListOctet(nullptr, _SEQUENCE_octet{1})},
  };
  for (const Case& c : writes) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, E_INVALIDARG);
  }
  EXPECT_EQ(access_->GetInteger("Count", 0), 5);
  EXPECT_EQ(access_->GetString("Label", 0), "kept");
  // The write at position 1 of the empty list was refused rather than taken as an append, which
  // only position 0 does.
  EXPECT_EQ(access_->GetListSize("Counts"), 0);

  EXPECT_EQ(access_->GetInteger("NoSuch", 0), 0);
  EXPECT_EQ(access_->GetInteger(nullptr, 0), 0);
  // Count holds 5 at this point, yet reading it as a real or a string gives the zero value: these
  // reads do not convert.
  EXPECT_EQ(access_->GetReal("Count", 0), 0.0);
  EXPECT_EQ(access_->GetString("Count", 0), "");
  EXPECT_EQ(access_->GetInteger("Count", 2), 0);
  EXPECT_EQ(access_->GetInteger("Counts", 1), 0);
  EXPECT_EQ(access_->GetListInteger("NoSuch"), nullptr);
  // A list read with the wrong element type gives null, whereas an empty list of the right type
  // gives a list of size 0.
  EXPECT_EQ(access_->GetListReal("Counts"), nullptr);
  EXPECT_EQ(access_->GetAttrKey("NoSuch"), nullptr);
  EXPECT_EQ(access_->GetAttrKey(nullptr), nullptr);
}

TEST_F(FeatureModelerAttributeTest, ListElementsByPositionAppendReplaceAndRemove) {
  EXPECT_EQ(access_->SetInteger("Counts", 10, 0), S_OK);  // position 0 appends
  EXPECT_EQ(access_->SetInteger("Counts", 20, 0), S_OK);
  EXPECT_EQ(access_->SetInteger("Counts", 30, 0), S_OK);
  // The list goes from 10, 20, 30 to 10, 21, 30 and keeps its size.
  EXPECT_EQ(access_->SetInteger("Counts", 21, 2), S_OK);  // n replaces element n
  EXPECT_EQ(access_->GetListSize("Counts"), 3);
  EXPECT_EQ(access_->GetInteger("Counts", 1), 10);
  EXPECT_EQ(access_->GetInteger("Counts", 2), 21);
  EXPECT_EQ(access_->GetInteger("Counts", 3), 30);
  // Position 0 means append for a write only; for a read it addresses no element.
  EXPECT_EQ(access_->GetInteger("Counts", 0), 0);
  EXPECT_EQ(access_->GetInteger("Counts", 4), 0);

  // With three elements, 4 is just past the end and 0 just before the start; neither removal
  // changes the list.
  EXPECT_EQ(access_->RemoveListElement("Counts", 4), E_INVALIDARG);
  EXPECT_EQ(access_->RemoveListElement("Counts", 0), E_INVALIDARG);
  EXPECT_EQ(access_->RemoveListElement("NoSuch", 1), E_INVALIDARG);
  // Later elements move up: 10, 21, 30 becomes 21, 30, so position 2 in the removal by key is the
  // 30, and 21 is left.
  EXPECT_EQ(access_->RemoveListElement("Counts", 1), S_OK);
  ZYMISpecAttrKey_var key = Key("Counts");
  EXPECT_EQ(access_->RemoveListElement(key, 2), S_OK);
  EXPECT_EQ(access_->GetListSize(key), 1);
  EXPECT_EQ(access_->GetInteger("Counts", 1), 21);

  access_->SetString("Labels", "a", 0);
  access_->SetString("Labels", "b", 0);
  access_->SetReal("Ratios", 1.5, 0);
  EXPECT_EQ(access_->GetString("Labels", 2), "b");
  EXPECT_EQ(access_->GetReal("Ratios", 1), 1.5);
  // Elements of a boolean list are reduced to 0 or 1 like a single boolean, so 5 reads back as 1.
  access_->SetInteger("Flags", 5, 0);
  EXPECT_EQ(access_->GetInteger("Flags", 1), 1);
}

TEST_F(FeatureModelerAttributeTest, WholeListsRoundTripAsNewLists) {
  EXPECT_EQ(access_->SetListInteger("Counts", ZYMRawCollint{3, 1, 2}), S_OK);
  EXPECT_EQ(access_->SetListReal("Ratios", ZYMRawColldouble{0.5}), S_OK);
  EXPECT_EQ(access_->SetListString("Labels", ZYMListValZYMUnicodeString{"x", "y"}), S_OK);
  // A whole-list write converts each element too: 0, 4 is read back as 0, 1.
  EXPECT_EQ(access_->SetListInteger("Flags", ZYMRawCollint{0, 4}), S_OK);
  std::unique_ptr<ZYMRawCollint> counts(access_->GetListInteger("Counts"));
  std::unique_ptr<ZYMRawColldouble> ratios(access_->GetListReal("Ratios"));
  std::unique_ptr<ZYMListValZYMUnicodeString> labels(access_->GetListString("Labels"));
  std::unique_ptr<ZYMRawCollint> flags(access_->GetListInteger("Flags"));
  // The lists are new objects owned by the caller; the assertion stops the test before a null one
  // is dereferenced.
  ASSERT_TRUE(counts && ratios && labels && flags);
  EXPECT_EQ(*counts, (ZYMRawCollint{3, 1, 2}));
  EXPECT_EQ(*ratios, (ZYMRawColldouble{0.5}));
  EXPECT_EQ(*labels, (ZYMListValZYMUnicodeString{"x", "y"}));
  EXPECT_EQ(*flags, (ZYMRawCollint{0, 1}));
  // Writing an empty list replaces the three elements, and the read then gives an empty list, not
  // null.
  EXPECT_EQ(access_->SetListInteger("Counts", ZYMRawCollint{}), S_OK);
  std::unique_ptr<ZYMRawCollint> empty(access_->GetListInteger("Counts"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Size(), 0);

  // A single attribute reads as a list of at most one value.
  std::unique_ptr<ZYMRawCollint> unassigned(access_->GetListInteger("Count"));
  ASSERT_TRUE(unassigned);
  // No value gives an empty list and a written value a list of one, so callers can treat single
  // and list attributes alike.
  EXPECT_EQ(unassigned->Size(), 0);
  access_->SetInteger("Count", 8, 0);
  std::unique_ptr<ZYMRawCollint> single(access_->GetListInteger("Count"));
  EXPECT_EQ(*single, (ZYMRawCollint{8}));
  EXPECT_EQ(access_->GetListSize("Count"), 1);
}

TEST_F(FeatureModelerAttributeTest, OctetListsByKey) {
  ZYMISpecAttrKey_var bytes = Key("Bytes");
  std::unique_ptr<_SEQUENCE_octet> unset(access_->GetListOctet(bytes));
  // A list that was never written still reads as an empty sequence; null is kept for a wrong
  // attribute or a null key, as checked below.
  ASSERT_TRUE(unset);
  EXPECT_EQ(unset->_length(), 0u);
  // Includes a zero byte in first place, which must neither end the sequence nor shorten it.
  EXPECT_EQ(access_->SetListOctet(bytes, _SEQUENCE_octet{0x00, 0xFF, 0x10}), S_OK);
  std::unique_ptr<_SEQUENCE_octet> read(access_->GetListOctet(bytes));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (_SEQUENCE_octet{0x00, 0xFF, 0x10}));
  EXPECT_EQ(access_->GetListSize(bytes), 3);
  EXPECT_TRUE(access_->IsValueAssigned(bytes));
  ZYMISpecAttrKey_var count = Key("Count");
  EXPECT_EQ(access_->GetListOctet(count), nullptr);
  EXPECT_EQ(access_->SetListOctet(count, _SEQUENCE_octet{1}), E_INVALIDARG);
  EXPECT_EQ(access_->GetListOctet(nullptr), nullptr);
}

TEST_F(FeatureModelerAttributeTest, KeysReportTypeElementTypeNameAndKind) {
  // For a single attribute the element type repeats the type itself; only the lists show two
  // different values.
  struct Case {
    const char* name;
    TCKind type;
    TCKind listType;
    int kind;
  } cases[] = {
      {"Flag", tk_boolean, tk_boolean, 0}, {"Count", tk_long, tk_long, 1},  {"Ratio", tk_double, tk_double, 2},
      {"Label", tk_string, tk_string, 3},  {"Counts", tk_list, tk_long, 0}, {"Bytes", tk_list, tk_octet, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZYMISpecAttrKey_var key = Key(c.name);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetType(), c.type);
    EXPECT_EQ(key->GetListType(), c.listType);
    EXPECT_STREQ(key->GetName(), c.name);
    EXPECT_EQ(access_->GetAttrKind(key), c.kind);
  }
  // A null key is answered with 0 or false rather than an error.
  EXPECT_EQ(access_->GetAttrKind(nullptr), 0);
  EXPECT_FALSE(access_->IsValueAssigned(nullptr));
}

// A key lives in the feature: a lookup takes one reference (on the feature) and creates nothing.
TEST_F(FeatureModelerAttributeTest, KeyLookupAddsAReferenceAndAllocatesNothing) {
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  const ULONG featureRefs = ZYMGetRefCount(feature_);
  // Held as plain pointers on purpose: both references stay open while the counters are compared,
  // and are adopted only afterwards.
  ZYMISpecAttrKey* key = access_->GetAttrKey("Count");
  ZYMISpecAttrKey* again = access_->GetAttrKey("Count");
  // Both lookups give the same pointer, so the two references add up on one feature while the
  // number of live objects stays the same.
  EXPECT_EQ(key, again);
  EXPECT_EQ(ZYMGetRuntimeCounts().liveObjects, before.liveObjects);
  EXPECT_EQ(ZYMGetRuntimeCounts().references, before.references + 2);
  EXPECT_EQ(ZYMGetRefCount(feature_), featureRefs + 2);
  ZYMISpecAttrKey_var held = ZYMISpecAttrKey_var::Adopt(key);
  ZYMISpecAttrKey_var heldAgain = ZYMISpecAttrKey_var::Adopt(again);
  EXPECT_TRUE(ZYMISpecAttrKey_var(ZYMBaseUnknown_var(held)));  // the key casts to itself
  // Key and feature share a reference count but compare as different objects.
  EXPECT_FALSE(ZYMBaseUnknown_var::equal_to(held, feature_));
}

TEST_F(FeatureModelerAttributeTest, KeyKeepsItsFeatureAlive) {
  ZYMISpecAttrKey_var key;
  ZYMISpecAttrAccess_var survivor;
  {
    Document doc = CreateDocument();
    ZYMISpecAttrAccess_var access(CreateFeature(doc, "AttrSample"));
    access->SetInteger("Count", 11, 0);
    key = qor::test::KeyOf(access, "Count");
  }
  EXPECT_STREQ(key->GetName(), "Count");  // the feature is alive through its key
}

TEST_F(FeatureModelerAttributeTest, KeyOfAnotherFeatureAddressesTheAttributeOfItsName) {
  ZYMISpecAttrAccess_var other(CreateFeature(doc_, "AttrSample"));
  other->SetInteger("Counts", 1, 0);
  ZYMISpecAttrKey_var foreign = qor::test::KeyOf(other, "Counts");
  access_->SetInteger("Counts", 5, 0);
  access_->SetInteger("Counts", 6, 0);
  EXPECT_EQ(access_->GetListSize(foreign), 2);
  EXPECT_EQ(access_->RemoveListElement(foreign, 1), S_OK);
  EXPECT_EQ(access_->GetInteger("Counts", 1), 6);
  EXPECT_EQ(other->GetListSize("Counts"), 1);
}

TEST_F(FeatureModelerAttributeTest, AttributesAddedAtRunTimeBehaveLikeSchemaAttributes) {
  EXPECT_EQ(AddAttribute(feature_, {"Extra", tk_list, tk_string, 2}), S_OK);
  EXPECT_EQ(access_->SetString("Extra", "one", 0), S_OK);
  EXPECT_EQ(access_->GetString("Extra", 1), "one");
  ZYMISpecAttrKey_var key = Key("Extra");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->GetType(), tk_list);
  EXPECT_EQ(key->GetListType(), tk_string);
  EXPECT_EQ(access_->GetAttrKind(key), 2);

  EXPECT_EQ(AddAttribute(feature_, {"Extra", tk_long}), E_INVALIDARG);  // taken at run time
  EXPECT_EQ(AddAttribute(feature_, {"Count", tk_long}), E_INVALIDARG);  // taken by the schema
  // An empty name and a list of lists are refused just like a name that is already taken.
  EXPECT_EQ(AddAttribute(feature_, {"", tk_long}), E_INVALIDARG);
  EXPECT_EQ(AddAttribute(feature_, {"Bad", tk_list, tk_list}), E_INVALIDARG);
  EXPECT_EQ(AddAttribute(doc_.container, {"X", tk_long}), E_INVALIDARG);  // not a feature
  EXPECT_EQ(AddAttribute(nullptr, {"X", tk_long}), E_INVALIDARG);

  // Only this feature has it.
  ZYMISpecAttrAccess_var sibling(CreateFeature(doc_, "AttrSample"));
  // The attribute was added to one feature, not to its type, so a sibling does not know the name.
  EXPECT_EQ(sibling->SetString("Extra", "x", 0), E_INVALIDARG);

  // Keys stay valid while more attributes are added (they point at the attributes themselves).
  ZYMISpecAttrKey_var schemaKey = Key("Count");
  // Both keys were taken before these additions. If growing the set moved the attributes in
  // memory, the checks after the loop would read through stale pointers.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(AddAttribute(feature_, {"More" + std::to_string(i), tk_long}), S_OK);
  EXPECT_EQ(access_->GetListSize(key), 1);
  EXPECT_EQ(access_->GetAttrKind(key), 2);
  EXPECT_EQ(std::string(schemaKey->GetName()), "Count");
  EXPECT_EQ(access_->SetInteger("More39", 39, 0), S_OK);
  EXPECT_EQ(access_->GetInteger("More39", 0), 39);
}

// A type without schema attributes gets all of its attributes at run time.
TEST_F(FeatureModelerAttributeTest, ATypeWithoutSchemaAttributesTakesAttributesAtRunTime) {
  DefineStartup({.type = "AttrBare"});
  ZYMISpecObject_var bare = CreateFeature(doc_, "AttrBare");
  ZYMISpecAttrAccess_var access(bare);
  // The name is unknown before it is added, so the value read at the end can only come from the
  // run-time attribute.
  EXPECT_EQ(access->GetAttrKey("Count"), nullptr);
  ASSERT_EQ(AddAttribute(bare, {"Count", tk_long}), S_OK);
  EXPECT_EQ(access->SetInteger("Count", 5, 0), S_OK);
  EXPECT_EQ(access->GetInteger("Count", 0), 5);
}

// Names of one length, names that share their first eight characters, and names of one to three
// characters, in a schema and a run-time set large enough to be hashed rather than scanned.
TEST_F(FeatureModelerAttributeTest, ManyAttributesEachKeepTheirOwnValue) {
  std::vector<std::string> names = {"a", "b", "ab", "ba", "abc", "cba", "Length", "Lengths"};
  for (int i = 0; i < 40; ++i) names.push_back("Attribute" + std::to_string(i));
  StartupSchema wide{.type = "AttrWide"};
  // The 48 names are split in half: the eight short ones and Attribute0 to Attribute15 go into the
  // schema, Attribute16 to Attribute39 are added at run time.
  for (std::size_t i = 0; i < names.size() / 2; ++i) wide.attributes.push_back({names[i], tk_long});
  DefineStartup(wide);
  ZYMISpecObject_var feature = CreateFeature(doc_, "AttrWide");
  for (std::size_t i = names.size() / 2; i < names.size(); ++i) {
    ASSERT_EQ(AddAttribute(feature, {names[i], tk_long}), S_OK) << names[i];
  }
  ZYMISpecAttrAccess_var access(feature);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Each value is its index plus 100, so "Length" at index 6 gets 106. The values are all
    // different and never 0, which is what a failed lookup would read.
    ASSERT_EQ(access->SetInteger(names[i].c_str(), static_cast<int>(i) + 100, 0), S_OK) << names[i];
  }
  // A separate pass after all the writes, so that a write landing on another name's value is
  // noticed.
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(access->GetInteger(names[i].c_str(), 0), static_cast<int>(i) + 100) << names[i];
  }
  // Near misses of existing names, such as a prefix, one letter more or the next number, which a
  // lookup comparing only part of a name would wrongly accept.
  for (const char* missing : {"", "c", "abd", "Attribute40", "Attribute", "Lengt", "LengthsX"}) {
    EXPECT_EQ(access->GetAttrKey(missing), nullptr) << missing;
  }
}

TEST_F(FeatureModelerAttributeTest, ScalarAccessTakesNoReferences) {
  // Taken before the loop and compared as a whole after it, so a reference or an object left
  // behind by even one of the 400 calls would show.
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  for (int i = 0; i < 100; ++i) {
    access_->SetInteger("Count", i, 0);
    EXPECT_EQ(access_->GetInteger("Count", 0), i);
    access_->SetReal("Ratio", i * 0.5, 0);
    EXPECT_EQ(access_->GetReal("Ratio", 0), i * 0.5);
  }
  EXPECT_EQ(ZYMGetRuntimeCounts(), before);
}

}  // namespace
