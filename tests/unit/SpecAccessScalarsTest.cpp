// Scalar services over a mocked feature: which platform call each makes, and what each returns and
// leaves in its out value on every path. Behaviour over the embedded modeler is in
// SpecAccessScalarsModelTest.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "MockFeature.h"
#include "QORUtSpecAccess.h"
#include "TestSupport.h"

using qor::test::kPlatformRefusal;
using qor::test::MockFeature;
using qor::test::NiceFeature;
using qor::test::WithoutAttributeAccess;
using ::testing::_;
using ::testing::Return;
using ::testing::StrEq;

namespace {

TEST(SpecAccessScalars, ReadsWithoutAttributeAccessZeroTheValueAndRefuse) {
  auto object = WithoutAttributeAccess();
  // All four values start different from their cleared state, so the zero, empty and false results
  // below must have been written by the refusing reads.
  int i = 7;
  double d = 7.5;
  ZYMUnicodeString s = "previous";
  bool b = true;
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetInt(object->AsFeature(), "Length", &i), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetDouble(object->AsFeature(), "Length", &d), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetString(object->AsFeature(), "Length", &s), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetBool(object->AsFeature(), "Length", &b), E_INVALIDARG);
  });
  EXPECT_EQ(i, 0);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(s, "");
  EXPECT_FALSE(b);
}

// A null feature needs no test by the caller. Reads clear the value, here from 3 to 0, and refuse;
// writes refuse; the three queries have no error code to return, so they answer tk_null or false.
TEST(SpecAccessScalars, NullFeatureIsRefusedLikeOneWithoutAttributeAccess) {
  int i = 3;
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetInt(nullptr, "Length", &i), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetInt(nullptr, "Length", 1), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetAttributeType(nullptr, "Length"), tk_null);
    EXPECT_FALSE(QORUtSpecAccess::HasAttribute(nullptr, "Length"));
    EXPECT_FALSE(QORUtSpecAccess::HasValueAssigned(nullptr, "Length"));
  });
  EXPECT_EQ(i, 0);
}

TEST(SpecAccessScalars, WritesWithoutAttributeAccessRefuseWithoutCallingThePlatform) {
  auto object = WithoutAttributeAccess();
  // This expectation covers SetBool as well as SetInt, since booleans are written through the
  // integer call.
  EXPECT_CALL(*object, SetInteger(_, _, _)).Times(0);
  EXPECT_CALL(*object, SetReal(_, _, _)).Times(0);
  EXPECT_CALL(*object, SetString(_, _, _)).Times(0);
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetInt(object->AsFeature(), "Length", 1), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetDouble(object->AsFeature(), "Length", 1.0), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetString(object->AsFeature(), "Length", "x"), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetBool(object->AsFeature(), "Length", true), E_INVALIDARG);
  });
}

// A missing out pointer is refused before the platform is asked (the platform read would have
// nowhere to go); GetBool alone accepts it and still reads.
TEST(SpecAccessScalars, NullOutPointersAreRefusedExceptForGetBool) {
  auto feature = ZYMCreate<NiceFeature>();
  EXPECT_CALL(*feature, GetInteger(_, _)).Times(0);
  EXPECT_CALL(*feature, GetReal(_, _)).Times(0);
  EXPECT_CALL(*feature, GetString(_, _)).Times(0);
  // The platform is still asked exactly once, although its answer has nowhere to go and is
  // dropped. The other three reads must not reach the platform, hence the zero counts above.
  EXPECT_CALL(*feature, GetBoolean(StrEq("Visible"), 0)).WillOnce(Return(true));
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetInt(feature->AsFeature(), "Length", nullptr), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetDouble(feature->AsFeature(), "Length", nullptr), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetString(feature->AsFeature(), "Length", nullptr), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetBool(feature->AsFeature(), "Visible", nullptr), S_OK);
  });
}

TEST(SpecAccessScalars, ReadsAskThePlatformAtPositionZeroAndReturnItsValue) {
  auto feature = ZYMCreate<NiceFeature>();
  // Position 0 designates the single value of an attribute; list elements begin at position 1.
  // Each read has its own platform call, and the boolean one uses GetBoolean even though boolean
  // writes go through SetInteger.
  EXPECT_CALL(*feature, GetInteger(StrEq("Count"), 0)).WillOnce(Return(42));
  EXPECT_CALL(*feature, GetReal(StrEq("Length"), 0)).WillOnce(Return(12.5));
  EXPECT_CALL(*feature, GetString(StrEq("Label"), 0)).WillOnce(Return(ZYMUnicodeString("Hole")));
  EXPECT_CALL(*feature, GetBoolean(StrEq("Visible"), 0)).WillOnce(Return(true));
  int i = 0;
  double d = 0;
  // Starts with text to show that the read replaces the string.
  ZYMUnicodeString s = "previous";
  bool b = false;
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetInt(feature->AsFeature(), "Count", &i), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetDouble(feature->AsFeature(), "Length", &d), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetString(feature->AsFeature(), "Label", &s), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetBool(feature->AsFeature(), "Visible", &b), S_OK);
  });
  EXPECT_EQ(i, 42);
  EXPECT_EQ(d, 12.5);
  EXPECT_EQ(s, "Hole");
  EXPECT_TRUE(b);
}

TEST(SpecAccessScalars, WritesPassValueAndPositionZeroAndReturnThePlatformsCodeUnchanged) {
  auto feature = ZYMCreate<NiceFeature>();
  // The smallest int has to arrive unaltered. The three writes return a failure, S_OK and S_FALSE,
  // so a service that reduced the code to success or failure would be caught.
  EXPECT_CALL(*feature, SetInteger(StrEq("Count"), INT_MIN, 0)).WillOnce(Return(kPlatformRefusal));
  EXPECT_CALL(*feature, SetReal(StrEq("Length"), -0.25, 0)).WillOnce(Return(S_OK));
  EXPECT_CALL(*feature, SetString(StrEq("Label"), ZYMUnicodeString("Pocket"), 0)).WillOnce(Return(S_FALSE));
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetInt(feature->AsFeature(), "Count", INT_MIN), kPlatformRefusal);
    EXPECT_EQ(QORUtSpecAccess::SetDouble(feature->AsFeature(), "Length", -0.25), S_OK);
    EXPECT_EQ(QORUtSpecAccess::SetString(feature->AsFeature(), "Label", "Pocket"), S_FALSE);
  });
}

TEST(SpecAccessScalars, BooleansAreWrittenAsTheIntegersOneAndZero) {
  auto feature = ZYMCreate<NiceFeature>();
  // Both writes use the same platform call, so the expectations pair each name with its number.
  // Swapping 1 and 0 would match neither.
  EXPECT_CALL(*feature, SetInteger(StrEq("Visible"), 1, 0)).WillOnce(Return(S_OK));
  EXPECT_CALL(*feature, SetInteger(StrEq("Hidden"), 0, 0)).WillOnce(Return(S_OK));
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetBool(feature->AsFeature(), "Visible", true), S_OK);
    EXPECT_EQ(QORUtSpecAccess::SetBool(feature->AsFeature(), "Hidden", false), S_OK);
  });
}

TEST(SpecAccessScalars, AttributeTypeOfAListIsItsElementType) {
  // A list of longs answers tk_long and a list of components tk_component, never tk_list. A plain
  // string attribute answers its own type.
  struct Case {
    TCKind type;
    TCKind listType;
    TCKind expected;
  } cases[] = {{tk_list, tk_long, tk_long}, {tk_string, tk_string, tk_string}, {tk_list, tk_component, tk_component}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto feature = ZYMCreate<NiceFeature>();
    // Without a key the service would answer tk_null before asking for any type. The types are
    // then set on this feature's own key, with a new feature for each case.
    feature->AnswerKey(0);
    ON_CALL(*feature->key, GetType()).WillByDefault(Return(c.type));
    ON_CALL(*feature->key, GetListType()).WillByDefault(Return(c.listType));
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::GetAttributeType(feature->AsFeature(), "Holes"), c.expected));
  }
}

TEST(SpecAccessScalars, QueriesOfAnUnknownAttributeAnswerNothing) {
  auto feature = ZYMCreate<NiceFeature>();  // GetAttrKey answers null
  // The platform takes a key here, not a name, so HasValueAssigned has to stop with false once the
  // lookup gives null.
  EXPECT_CALL(*feature, IsValueAssigned(_)).Times(0);
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetAttributeType(feature->AsFeature(), "Nothing"), tk_null);
    EXPECT_FALSE(QORUtSpecAccess::HasAttribute(feature->AsFeature(), "Nothing"));
    EXPECT_FALSE(QORUtSpecAccess::HasValueAssigned(feature->AsFeature(), "Nothing"));
  });
}

TEST(SpecAccessScalars, ValueAssignedIsThePlatformsAnswerForTheKey) {
  auto feature = ZYMCreate<NiceFeature>();
  feature->AnswerKey(0);
  // The two answers are used in order, false and then true, and exactly two calls are allowed.
  // HasAttribute must therefore decide from the key alone: an attribute exists even while it has
  // no value assigned.
  EXPECT_CALL(*feature, IsValueAssigned(feature->key.get())).WillOnce(Return(false)).WillOnce(Return(true));
  EXPECT_BALANCED({
    EXPECT_TRUE(QORUtSpecAccess::HasAttribute(feature->AsFeature(), "Length"));
    EXPECT_FALSE(QORUtSpecAccess::HasValueAssigned(feature->AsFeature(), "Length"));
    EXPECT_TRUE(QORUtSpecAccess::HasValueAssigned(feature->AsFeature(), "Length"));
  });
}

TEST(SpecAccessScalars, PlatformErrorsPassToTheCallerAfterEveryReleaseIsDone) {
  auto feature = ZYMCreate<NiceFeature>();
  // The type query needs this key, or it would answer tk_null without reaching the GetType that
  // throws.
  feature->AnswerKey(1);
  // The return types of these actions are written out because their bodies only throw, and a
  // deduced void would not fit the platform calls.
  ON_CALL(*feature, GetInteger(_, _)).WillByDefault([](const char*, int) -> int {
    ZYMThrowError("TestError", "the read failed");
  });
  ON_CALL(*feature, SetInteger(_, _, _)).WillByDefault([](const char*, int, int) -> HRESULT {
    ZYMThrowError("TestError", "the write failed");
  });
  ON_CALL(*feature->key, GetType()).WillByDefault([]() -> TCKind { ZYMThrowError("TestError", "no type"); });
  int value = 0;
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecAccess::GetInt(feature->AsFeature(), "Length", &value), ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetInt(feature->AsFeature(), "Length", 1), ZYMError::ThrowSmartPtr));
  // Fails through the same SetInteger action as the integer write, so the boolean service must let
  // that error pass too.
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecAccess::SetBool(feature->AsFeature(), "Length", true), ZYMError::ThrowSmartPtr));
  // Here the error arises after the key has been obtained, so the key has to be given back while
  // the exception is on its way to the caller.
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecAccess::GetAttributeType(feature->AsFeature(), "Length"), ZYMError::ThrowSmartPtr));
}

}  // namespace
