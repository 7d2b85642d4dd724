// Attribute access by name and by key: keys, scalar values, positions, whole lists, octets, and
// what missing attributes and refused writes answer.
#include <gtest/gtest.h>

#include <memory>

#include "ConformanceFixture.h"

namespace qor::conformance {
namespace {

using Attributes = ConformanceTest;

// A key knows its attribute's name, type and element type (25 for a list, 26 for owned
// elements), and giving it back leaves the feature's count as it was; a missing name has no key.
TEST_F(Attributes, KeysTellTypeAndElementType) {
  ZYMISpecObject_var pad = Create(kPad);
  const ULONG before = ReferenceCount(pad);
  struct Expected {
    const char* name;
    TCKind type;
    TCKind elementType;
  };
  for (const Expected& expected :
       {Expected{"Count", tk_long, tk_long}, Expected{"Label", tk_string, tk_string},
        Expected{"Profile", tk_specobject, tk_specobject}, Expected{"Values", tk_list, tk_long},
        Expected{"Links", tk_list, tk_specobject}, Expected{"Children", tk_list, tk_component}}) {
    SCOPED_TRACE(expected.name);
    ZYMISpecAttrKey_var key = KeyOf(pad, expected.name);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetType(), expected.type);
    EXPECT_EQ(key->GetListType(), expected.elementType);
    EXPECT_STREQ(key->GetName(), expected.name);
  }
  EXPECT_EQ(ReferenceCount(pad), before);
  EXPECT_FALSE(KeyOf(pad, "NoSuch"));
  EXPECT_EQ(ReferenceCount(pad), before);
}

// The access kind that selects the access-check methods, and whether a value was assigned.
TEST_F(Attributes, KindAndAssignmentAreKnownByKey) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ZYMISpecAttrKey_var guarded = KeyOf(pad, "Guarded");
  ZYMISpecAttrKey_var count = KeyOf(pad, "Count");
  ASSERT_TRUE(guarded && count);
  EXPECT_EQ(attributes->GetAttrKind(guarded), 1);
  EXPECT_EQ(attributes->GetAttrKind(count), 0);
  EXPECT_FALSE(attributes->IsValueAssigned(count));
  ASSERT_EQ(attributes->SetInteger("Count", 0, 0), S_OK);
  EXPECT_TRUE(attributes->IsValueAssigned(count));
}

// Scalars written by name read back by name; booleans are written as integers.
TEST_F(Attributes, ScalarsReadBackWhatWasWritten) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetInteger("Count", -42, 0), S_OK);
  ASSERT_EQ(attributes->SetReal("Length", 12.5, 0), S_OK);
  ASSERT_EQ(attributes->SetString("Label", "caf\xC3\xA9", 0), S_OK);
  ASSERT_EQ(attributes->SetInteger("Flag", 1, 0), S_OK);
  EXPECT_EQ(attributes->GetInteger("Count", 0), -42);
  EXPECT_EQ(attributes->GetReal("Length", 0), 12.5);
  EXPECT_EQ(attributes->GetString("Label", 0), "caf\xC3\xA9");
  EXPECT_TRUE(attributes->GetBoolean("Flag", 0));
  ASSERT_EQ(attributes->SetInteger("Flag", 0, 0), S_OK);
  EXPECT_FALSE(attributes->GetBoolean("Flag", 0));
}

// A missing attribute reads as zero, empty or null, and a whole-list read of it gives no values.
TEST_F(Attributes, MissingAttributesReadAsNothing) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  EXPECT_EQ(attributes->GetInteger("NoSuch", 0), 0);
  EXPECT_EQ(attributes->GetReal("NoSuch", 0), 0.0);
  EXPECT_EQ(attributes->GetString("NoSuch", 0), "");
  EXPECT_FALSE(attributes->GetBoolean("NoSuch", 0));
  EXPECT_EQ(attributes->GetSpecObject("NoSuch", 0), nullptr);
  EXPECT_EQ(attributes->GetListSize("NoSuch"), 0);
  std::unique_ptr<ZYMRawCollint> list(attributes->GetListInteger("NoSuch"));
  EXPECT_TRUE(!list || list->Size() == 0);
}

// Writes to a missing attribute, to one of another kind, or at a position outside a list answer
// E_INVALIDARG and change nothing: the library answers these codes unchanged, and its users are
// promised E_INVALIDARG.
TEST_F(Attributes, RefusedWritesAnswerInvalidArgAndChangeNothing) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecObject_var other = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetInteger("Count", 7, 0), S_OK);
  ASSERT_EQ(attributes->SetString("Label", "kept", 0), S_OK);
  ASSERT_EQ(attributes->SetInteger("Values", 1, 0), S_OK);
  struct Refused {
    const char* what;
    HRESULT result;
  };
  for (const Refused& refused : {
           Refused{"integer into a missing attribute", attributes->SetInteger("NoSuch", 1, 0)},
           Refused{"string into an integer", attributes->SetString("Count", "x", 0)},
           Refused{"real into a string", attributes->SetReal("Label", 1.0, 0)},
           Refused{"feature into an integer", attributes->SetSpecObject("Count", other, 0, false)},
           Refused{"feature into a missing attribute", attributes->SetSpecObject("NoSuch", other, 0, false)},
           Refused{"integer past a list's end", attributes->SetInteger("Values", 5, 3)},
       }) {
    EXPECT_EQ(refused.result, E_INVALIDARG) << refused.what;
  }
  EXPECT_EQ(attributes->GetInteger("Count", 0), 7);
  EXPECT_EQ(attributes->GetString("Label", 0), "kept");
  EXPECT_EQ(attributes->GetListSize("Values"), 1);
  EXPECT_EQ(attributes->GetListSize("NoSuch"), 0);
  EXPECT_FALSE(KeyOf(pad, "NoSuch")) << "a refused write added the attribute";
}

// Positions: 0 is a single attribute's value; on a list, a write at 0 appends, n >= 1 is element n
// (1 the first) and replaces it.
TEST_F(Attributes, PositionsAreZeroForTheValueAndOneBasedInLists) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  for (int value : {10, 20, 30}) ASSERT_EQ(attributes->SetInteger("Values", value, 0), S_OK);
  ASSERT_EQ(attributes->GetListSize("Values"), 3);
  EXPECT_EQ(attributes->GetInteger("Values", 1), 10);
  EXPECT_EQ(attributes->GetInteger("Values", 3), 30);
  ASSERT_EQ(attributes->SetInteger("Values", 21, 2), S_OK);
  EXPECT_EQ(attributes->GetInteger("Values", 2), 21);
  EXPECT_EQ(attributes->GetListSize("Values"), 3);
  EXPECT_EQ(attributes->GetInteger("Values", 4), 0) << "a read past the end gives nothing";
  ASSERT_EQ(attributes->SetString("Names", "first", 0), S_OK);
  EXPECT_EQ(attributes->GetString("Names", 1), "first");
}

// Whole-list reads return a new list (the caller deletes it) in order; whole-list writes replace;
// a whole-list write of a single-valued attribute is refused.
TEST_F(Attributes, WholeListsAreReplacedAndReadAsNewLists) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetInteger("Values", 99, 0), S_OK);
  ASSERT_EQ(attributes->SetListInteger("Values", ZYMRawCollint{1, 2, 3}), S_OK);
  ASSERT_EQ(attributes->SetListReal("Reals", ZYMRawColldouble{0.5, -1.0}), S_OK);
  ASSERT_EQ(attributes->SetListString("Names", ZYMListValZYMUnicodeString{"a", "b"}), S_OK);
  std::unique_ptr<ZYMRawCollint> values(attributes->GetListInteger("Values"));
  std::unique_ptr<ZYMRawColldouble> reals(attributes->GetListReal("Reals"));
  std::unique_ptr<ZYMListValZYMUnicodeString> names(attributes->GetListString("Names"));
  ASSERT_TRUE(values && reals && names);
  EXPECT_EQ(*values, (ZYMRawCollint{1, 2, 3}));
  EXPECT_EQ(*reals, (ZYMRawColldouble{0.5, -1.0}));
  EXPECT_EQ(*names, (ZYMListValZYMUnicodeString{"a", "b"}));
  EXPECT_NE(attributes->SetListInteger("Count", ZYMRawCollint{1}), S_OK);
  EXPECT_NE(attributes->SetListInteger("NoSuch", ZYMRawCollint{1}), S_OK);
}

// Octet lists are read and written by key; the read is a new sequence.
TEST_F(Attributes, OctetsAreReadAndWrittenByKey) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ZYMISpecAttrKey_var bytes = KeyOf(pad, "Bytes");
  ZYMISpecAttrKey_var count = KeyOf(pad, "Count");
  ASSERT_TRUE(bytes && count);
  ASSERT_EQ(attributes->SetListOctet(bytes, _SEQUENCE_octet{0, 255, 7}), S_OK);
  std::unique_ptr<_SEQUENCE_octet> read(attributes->GetListOctet(bytes));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (_SEQUENCE_octet{0, 255, 7}));
  EXPECT_NE(attributes->SetListOctet(count, _SEQUENCE_octet{1}), S_OK);
}

// Elements are removed by position (1 the first), by name and by key; a list is emptied whole.
TEST_F(Attributes, ListElementsAreRemovedByPositionAndCleared) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetListInteger("Values", ZYMRawCollint{1, 2, 3, 4}), S_OK);
  ASSERT_EQ(attributes->RemoveListElement("Values", 1), S_OK);
  ZYMISpecAttrKey_var values = KeyOf(pad, "Values");
  ASSERT_EQ(attributes->RemoveListElement(values, 3), S_OK);
  std::unique_ptr<ZYMRawCollint> left(attributes->GetListInteger("Values"));
  ASSERT_TRUE(left);
  EXPECT_EQ(*left, (ZYMRawCollint{2, 3}));
  EXPECT_EQ(attributes->GetListSize(values), 2);
  EXPECT_NE(attributes->RemoveListElement("Values", 3), S_OK);
  ASSERT_EQ(attributes->RemoveAllListElements("Values"), S_OK);
  EXPECT_EQ(attributes->GetListSize("Values"), 0);
}

}  // namespace
}  // namespace qor::conformance

QOR_CONFORMANCE_ANCHOR(Attributes)
