// List services: over a mocked feature, which platform call each makes (with which position and
// list), what it returns and leaves in its out value on every path, and which guard it runs; over
// the embedded modeler, that lists written come back as written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "MockFeature.h"
#include "QOREmbeddedModel.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "TestSupport.h"

using qor::test::kPlatformRefusal;
using qor::test::MockFeature;
using qor::test::NiceFeature;
using qor::test::RefusingWrites;
using qor::test::ReportRecorder;
using qor::test::WithoutAttributeAccess;
using ::testing::_;
using ::testing::Return;
using ::testing::StrEq;

namespace {

// --- Whole lists ------------------------------------------------------------------------------

TEST(SpecAccessLists, WholeListReadsWithoutAttributeAccessRefuseAndLeaveTheListsEmpty) {
  auto object = WithoutAttributeAccess();
  // Each list starts with content, so a size of 0 afterwards proves that the refused read emptied
  // it rather than left it alone.
  ZYMRawCollint ints{1, 2, 3};
  ZYMRawColldouble doubles{1.5};
  ZYMListValZYMUnicodeString strings{"a", "b"};
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetIntArr(object->AsFeature(), "Counts", ints), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetDoubleArr(object->AsFeature(), "Lengths", doubles), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetStringArr(object->AsFeature(), "Labels", strings), E_INVALIDARG);
  });
  EXPECT_EQ(ints.Size(), 0);
  EXPECT_EQ(doubles.Size(), 0);
  EXPECT_EQ(strings.Size(), 0);
}

TEST(SpecAccessLists, WholeListReadsReplaceTheListWithThePlatformsOrEmptyItWhenThereIsNone) {
  auto feature = ZYMCreate<NiceFeature>();
  // The caller's {1, 2, 3} must end as {4, 5}: the platform's list replaces the old content and is
  // not appended to it.
  EXPECT_CALL(*feature, GetListInteger(StrEq("Counts"))).WillOnce(Return(new ZYMRawCollint{4, 5}));
  // A null list is not an error. The read still answers S_OK, and the caller's {1.5} is emptied so
  // that no stale value passes for a fresh one.
  EXPECT_CALL(*feature, GetListReal(StrEq("Lengths"))).WillOnce(Return(nullptr));
  EXPECT_CALL(*feature, GetListString(StrEq("Labels"))).WillOnce(Return(new ZYMListValZYMUnicodeString{"x"}));
  ZYMRawCollint ints{1, 2, 3};
  ZYMRawColldouble doubles{1.5};
  ZYMListValZYMUnicodeString strings{"a", "b"};
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetIntArr(feature->AsFeature(), "Counts", ints), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetDoubleArr(feature->AsFeature(), "Lengths", doubles), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetStringArr(feature->AsFeature(), "Labels", strings), S_OK);
  });
  EXPECT_EQ(ints, (ZYMRawCollint{4, 5}));
  EXPECT_EQ(doubles.Size(), 0);
  EXPECT_EQ(strings, (ZYMListValZYMUnicodeString{"x"}));
}

TEST(SpecAccessLists, WholeListWritesRunTheWriteGuardAndReturnThePlatformsCode) {
  ReportRecorder reports;
  auto feature = RefusingWrites();
  const ZYMRawCollint ints{7, 8};
  const ZYMRawColldouble doubles{0.5};
  const ZYMListValZYMUnicodeString strings{"p", "q"};
  // The three writes get three different codes, so a service that returned a fixed code or turned
  // S_FALSE into S_OK would fail. S_FALSE counts as success under the HRESULT convention, yet it
  // must reach the caller as it is.
  EXPECT_CALL(*feature, SetListInteger(StrEq("Counts"), ints)).WillOnce(Return(kPlatformRefusal));
  EXPECT_CALL(*feature, SetListReal(StrEq("Lengths"), doubles)).WillOnce(Return(S_OK));
  EXPECT_CALL(*feature, SetListString(StrEq("Labels"), strings)).WillOnce(Return(S_FALSE));
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetIntArr(feature->AsFeature(), "Counts", ints), kPlatformRefusal);
    EXPECT_EQ(QORUtSpecAccess::SetDoubleArr(feature->AsFeature(), "Lengths", doubles), S_OK);
    EXPECT_EQ(QORUtSpecAccess::SetStringArr(feature->AsFeature(), "Labels", strings), S_FALSE);
  });
  // One report for each write. The integer write adds its own although the platform then refuses
  // it, because the guard's report does not depend on the platform's code.
  EXPECT_EQ(reports.Count(), 3u);
}

TEST(SpecAccessLists, WholeListWritesWithoutAttributeAccessRefuseWithoutCallingThePlatform) {
  auto object = WithoutAttributeAccess();
  // The returned code alone would not show whether the platform had been asked, hence the explicit
  // zero counts.
  EXPECT_CALL(*object, SetListInteger(_, _)).Times(0);
  EXPECT_CALL(*object, SetListReal(_, _)).Times(0);
  EXPECT_CALL(*object, SetListString(_, _)).Times(0);
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetIntArr(object->AsFeature(), "Counts", ZYMRawCollint{1}), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetDoubleArr(object->AsFeature(), "Lengths", ZYMRawColldouble{1}), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetStringArr(object->AsFeature(), "Labels", ZYMListValZYMUnicodeString{"a"}),
              E_INVALIDARG);
  });
}

// --- Elements -----------------------------------------------------------------------------------

// Every element service gives the platform the position index + 1; -1 reaches the single value.
TEST(SpecAccessLists, ElementServicesGiveThePlatformThePositionIndexPlusOne) {
  // INT_MAX - 1 is the largest index that has a position, namely INT_MAX. Index 0 gives position 1
  // and index 2 gives 3. Index -1 is left out because adding one would give 0, the position of the
  // scalar services, and the element services refuse it, as the next test shows.
  for (const int index : {0, 2, INT_MAX - 1}) {
    SCOPED_TRACE(index);
    const int position = index + 1;
    auto feature = ZYMCreate<NiceFeature>();
    EXPECT_CALL(*feature, GetInteger(StrEq("Counts"), position)).WillOnce(Return(11));
    EXPECT_CALL(*feature, GetReal(StrEq("Lengths"), position)).WillOnce(Return(2.5));
    EXPECT_CALL(*feature, GetString(StrEq("Labels"), position)).WillOnce(Return(ZYMUnicodeString("read")));
    EXPECT_CALL(*feature, SetInteger(StrEq("Counts"), 12, position)).WillOnce(Return(S_OK));
    // Failure and S_FALSE are mixed in with S_OK so that the element writes, too, are seen to hand
    // back the platform's code unchanged.
    EXPECT_CALL(*feature, SetReal(StrEq("Lengths"), 3.5, position)).WillOnce(Return(kPlatformRefusal));
    EXPECT_CALL(*feature, SetString(StrEq("Labels"), ZYMUnicodeString("written"), position)).WillOnce(Return(S_FALSE));
    // The typed matcher selects the overload that takes a const char* name. A bare StrEq would not
    // tell the compiler which overload is meant.
    EXPECT_CALL(*feature, RemoveListElement(::testing::Matcher<const char*>(StrEq("Counts")), position))
        .WillOnce(Return(kPlatformRefusal));
    int i = 0;
    double d = 0;
    // Starts with text so that the final comparison shows the old value being replaced.
    ZYMUnicodeString s = "previous";
    EXPECT_BALANCED({
      EXPECT_EQ(QORUtSpecAccess::GetIntArr(feature->AsFeature(), "Counts", index, &i), S_OK);
      EXPECT_EQ(QORUtSpecAccess::GetDoubleArr(feature->AsFeature(), "Lengths", index, &d), S_OK);
      EXPECT_EQ(QORUtSpecAccess::GetStringArr(feature->AsFeature(), "Labels", index, &s), S_OK);
      EXPECT_EQ(QORUtSpecAccess::SetIntArr(feature->AsFeature(), "Counts", index, 12), S_OK);
      EXPECT_EQ(QORUtSpecAccess::SetDoubleArr(feature->AsFeature(), "Lengths", index, 3.5), kPlatformRefusal);
      EXPECT_EQ(QORUtSpecAccess::SetStringArr(feature->AsFeature(), "Labels", index, "written"), S_FALSE);
      EXPECT_EQ(QORUtSpecAccess::RemoveFromArr(feature->AsFeature(), "Counts", index), kPlatformRefusal);
    });
    EXPECT_EQ(i, 11);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s, "read");
  }
}

// A negative index designates no element, and INT_MAX + 1 is no position: the index is refused
// before any guard or platform call, and the reads clear their out value as on their other
// refusals.
TEST(SpecAccessLists, IndexWithoutAPositionIsRefusedBeforeAnythingRuns) {
  ReportRecorder reports;
  // A strict mock fails the test on any call without an expectation, and none is set here.
  // Offering the access check gives a guard that ran by mistake something to call, so it would be
  // noticed.
  auto feature = ZYMCreate<::testing::StrictMock<MockFeature>>(MockFeature::Offers{.accessCheck = true});
  // Each value fails in its own way if one is added unchecked: INT_MAX overflows, which is
  // undefined for a signed int, -1 becomes 0 and would touch the single value, and INT_MIN stays
  // negative.
  for (const int index : {INT_MAX, -1, INT_MIN}) {
    SCOPED_TRACE(index);
    // Set again in each round, so that clearing is proved for every index and not just for the
    // first.
    int i = 5;
    double d = 5.5;
    ZYMUnicodeString s = "previous";
    // The fourth call combines a bad index with a null pointer: the refusal must not try to clear
    // a value that is not there.
    EXPECT_BALANCED({
      EXPECT_EQ(QORUtSpecAccess::GetIntArr(feature->AsFeature(), "Counts", index, &i), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::GetDoubleArr(feature->AsFeature(), "Lengths", index, &d), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::GetStringArr(feature->AsFeature(), "Labels", index, &s), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::GetIntArr(feature->AsFeature(), "Counts", index, nullptr), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::SetIntArr(feature->AsFeature(), "Counts", index, 1), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::SetDoubleArr(feature->AsFeature(), "Lengths", index, 1.0), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::SetStringArr(feature->AsFeature(), "Labels", index, "x"), E_INVALIDARG);
      EXPECT_EQ(QORUtSpecAccess::RemoveFromArr(feature->AsFeature(), "Counts", index), E_INVALIDARG);
    });
    EXPECT_EQ(i, 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(s, "");
  }
  // Checked after all three rounds: none of the refused writes and removals produced a report.
  EXPECT_EQ(reports.Count(), 0u);
}

TEST(SpecAccessLists, ElementReadsRefuseANullOutPointerWithoutCallingThePlatform) {
  // Index 0 is valid, so the null pointer is the only reason to refuse. The strict mock turns any
  // platform call into a failure.
  auto feature = ZYMCreate<::testing::StrictMock<MockFeature>>();
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetIntArr(feature->AsFeature(), "Counts", 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetDoubleArr(feature->AsFeature(), "Lengths", 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetStringArr(feature->AsFeature(), "Labels", 0, nullptr), E_INVALIDARG);
  });
}

TEST(SpecAccessLists, ElementServicesWithoutAttributeAccessRefuseAndClearTheValue) {
  // Index 0 is valid and the pointers are set, so the missing attribute access alone causes the
  // refusals. RemoveAll takes no index and answers the same code.
  auto object = WithoutAttributeAccess();
  int i = 5;
  double d = 5.5;
  ZYMUnicodeString s = "previous";
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetIntArr(object->AsFeature(), "Counts", 0, &i), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetDoubleArr(object->AsFeature(), "Lengths", 0, &d), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetStringArr(object->AsFeature(), "Labels", 0, &s), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetIntArr(object->AsFeature(), "Counts", 0, 1), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetDoubleArr(object->AsFeature(), "Lengths", 0, 1.0), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetStringArr(object->AsFeature(), "Labels", 0, "x"), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::RemoveFromArr(object->AsFeature(), "Counts", 0), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::RemoveAll(object->AsFeature(), "Counts"), E_INVALIDARG);
  });
  EXPECT_EQ(i, 0);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(s, "");
}

TEST(SpecAccessLists, ElementWritesAreGuardedOnceAndRemovalsNever) {
  ReportRecorder reports;
  auto feature = RefusingWrites();
  // Five operations follow but only the three writes may ask the check. A guard added to either
  // removal would make a fourth call and fail here.
  EXPECT_CALL(*feature, CheckSetting1()).Times(3).WillRepeatedly(Return(false));
  // RemoveAll passes on the platform's code, just as the writes do.
  EXPECT_CALL(*feature, RemoveAllListElements(StrEq("Counts"))).WillOnce(Return(kPlatformRefusal));
  EXPECT_BALANCED({
    QORUtSpecAccess::SetIntArr(feature->AsFeature(), "Counts", 0, 1);
    QORUtSpecAccess::SetDoubleArr(feature->AsFeature(), "Lengths", 0, 1.0);
    QORUtSpecAccess::SetStringArr(feature->AsFeature(), "Labels", 0, "x");
    QORUtSpecAccess::RemoveFromArr(feature->AsFeature(), "Counts", 0);
    EXPECT_EQ(QORUtSpecAccess::RemoveAll(feature->AsFeature(), "Counts"), kPlatformRefusal);
  });
  // Each refused check yields one report at this stage, so the number matches the three guarded
  // writes.
  EXPECT_EQ(reports.Count(), 3u);
}

// --- Length ---------------------------------------------------------------------------------------

TEST(SpecAccessLists, LengthIsThePlatformsAnswerAndANullPointerIsRefusedEvenWithAttributeAccess) {
  auto feature = ZYMCreate<NiceFeature>();
  // Exactly one call is allowed although the service is called twice on this feature: the null
  // pointer has to be refused before the platform is asked. The typed matcher again selects the
  // overload taking a name.
  EXPECT_CALL(*feature, GetListSize(::testing::Matcher<const char*>(StrEq("Counts")))).WillOnce(Return(3));
  auto object = WithoutAttributeAccess();
  // Both lengths start at -1, a value that no length can have, so 3 and 0 must have been written
  // by the service. The refusal for missing attribute access writes 0.
  int length = -1;
  int noAccessLength = -1;
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::GetArrLength(feature->AsFeature(), "Counts", nullptr), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetArrLength(feature->AsFeature(), "Counts", &length), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetArrLength(object->AsFeature(), "Counts", &noAccessLength), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetArrLength(object->AsFeature(), "Counts", nullptr), E_INVALIDARG);
  });
  EXPECT_EQ(length, 3);
  EXPECT_EQ(noAccessLength, 0);
}

// --- Octet lists ------------------------------------------------------------------------------

// Each refusal answers E_FAIL and leaves the caller's sequence as it was.
TEST(SpecAccessLists, OctetReadRefusesWithFailAndLeavesTheSequenceUntouched) {
  const _SEQUENCE_octet before{9, 9};
  // Three causes of refusal are covered: an object without attribute access, a name without a key,
  // and a key for which the platform reads nothing. The null answer is where octet lists part from
  // the other whole lists, which treat it as an empty list and return S_OK.
  auto object = WithoutAttributeAccess();
  auto unknownName = ZYMCreate<NiceFeature>();  // no key for any name
  EXPECT_CALL(*unknownName, GetListOctet(_)).Times(0);
  auto nothingRead = ZYMCreate<NiceFeature>();
  nothingRead->AnswerKey(0);
  // The expectation names the key itself, so the service has to look the name up first and then
  // read with that same key.
  EXPECT_CALL(*nothingRead, GetListOctet(nothingRead->key.get())).WillOnce(Return(nullptr));
  for (ZYMBaseUnknown* feature : {object->AsFeature(), unknownName->AsFeature(), nothingRead->AsFeature()}) {
    // Copied afresh for every feature, so a change made in one round cannot hide one in the next.
    _SEQUENCE_octet value = before;
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::GetListOctet(feature, "Blob", value), E_FAIL));
    EXPECT_EQ(value, before);
  }
}

TEST(SpecAccessLists, OctetReadCopiesTheSequenceReadByKey) {
  auto feature = ZYMCreate<NiceFeature>();
  feature->AnswerKey(0);
  EXPECT_CALL(*feature, GetListOctet(feature->key.get())).WillOnce(Return(new _SEQUENCE_octet{1, 2, 3}));
  // One old byte against three new ones: the length has to change along with the content.
  _SEQUENCE_octet value{9};
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::GetListOctet(feature->AsFeature(), "Blob", value), S_OK));
  EXPECT_EQ(value, (_SEQUENCE_octet{1, 2, 3}));
}

// Octet writes run no guard, even on a feature that would refuse them.
TEST(SpecAccessLists, OctetWriteGoesByKeyUnguardedAndRefusesWithFail) {
  ReportRecorder reports;
  const _SEQUENCE_octet value{4, 5};
  // This feature refuses writes, so a guard would leave a report behind. The count of 0 at the end
  // therefore shows that no guard ran.
  auto feature = RefusingWrites();
  // Once the key is found, the platform's own code comes back. E_FAIL is the service's answer only
  // when it cannot get as far as the platform call.
  EXPECT_CALL(*feature, SetListOctet(feature->key.get(), value)).WillOnce(Return(kPlatformRefusal));
  auto unknownName = ZYMCreate<NiceFeature>();
  // Without a key there is nothing to write by, so the platform must not be called.
  EXPECT_CALL(*unknownName, SetListOctet(_, _)).Times(0);
  auto object = WithoutAttributeAccess();
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetListOctet(feature->AsFeature(), "Blob", value), kPlatformRefusal);
    EXPECT_EQ(QORUtSpecAccess::SetListOctet(unknownName->AsFeature(), "Blob", value), E_FAIL);
    EXPECT_EQ(QORUtSpecAccess::SetListOctet(object->AsFeature(), "Blob", value), E_FAIL);
  });
  EXPECT_EQ(reports.Count(), 0u);
}

// --- Platform errors ----------------------------------------------------------------------------

TEST(SpecAccessLists, PlatformErrorsPassToTheCallerAfterEveryReleaseIsDone) {
  auto feature = ZYMCreate<NiceFeature>();
  // The octet services need a key to get as far as the failing platform calls. Kind 1 also sends
  // the double list write through the first setting check.
  feature->AnswerKey(1);
  // The variadic parameters let one action stand in for platform calls with different signatures.
  // The HRESULT return type is only formal, since the call throws, and it also converts to the int
  // that the size call returns.
  auto fail = [](auto&&...) -> HRESULT { ZYMThrowError("TestError", "the list operation failed"); };
  // An HRESULT does not convert to a list pointer, so this call needs a wrapper. The comma
  // expression runs fail(), which throws; nullptr is there only to give the expression a pointer
  // type.
  ON_CALL(*feature, GetListInteger(_)).WillByDefault([&](const char*) -> ZYMRawCollint* { return fail(), nullptr; });
  ON_CALL(*feature, SetListReal(_, _)).WillByDefault(fail);
  ON_CALL(*feature, GetListOctet(_)).WillByDefault([&](ZYMISpecAttrKey*) -> _SEQUENCE_octet* {
    return fail(), nullptr;
  });
  ON_CALL(*feature, SetListOctet(_, _)).WillByDefault(fail);
  ON_CALL(*feature, GetListSize(::testing::Matcher<const char*>(_))).WillByDefault(fail);
  ZYMRawCollint ints{1};
  _SEQUENCE_octet octets{1};
  int length = 0;
  using Error = ZYMError::ThrowSmartPtr;
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::GetIntArr(feature->AsFeature(), "Counts", ints), Error));
  // The list held one element before the call. It is empty although the platform threw, so the
  // service clears it before asking the platform and not after.
  EXPECT_EQ(ints.Size(), 0);
  // The braces pass an empty list; the platform call throws whatever the list holds.
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetDoubleArr(feature->AsFeature(), "Lengths", {}), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::GetListOctet(feature->AsFeature(), "Blob", octets), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::SetListOctet(feature->AsFeature(), "Blob", octets), Error));
  // The pointer is valid, so the call passes the service's own null test and the error comes from
  // the platform.
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::GetArrLength(feature->AsFeature(), "Counts", &length), Error));
}

// --- On the embedded modeler ----------------------------------------------------------------------

class SpecAccessListsOnTheModeler : public ::testing::Test {
 protected:
  void SetUp() override {
    // The type has to be defined before a feature of it is created, and the type and catalog names
    // must be the same in both calls. The three list attributes give tk_list plus an element type,
    // while the blob is a single attribute of type tk_octet.
    qor::embedded::DefineStartup({.type = "ListsTestFeature",
                                  .catalog = "ListsTest",
                                  .attributes = {{"Counts", tk_list, tk_long},
                                                 {"Lengths", tk_list, tk_double},
                                                 {"Labels", tk_list, tk_string},
                                                 {"Blob", tk_octet}}});
    // The document comes first because the feature is created in it.
    document_ = qor::embedded::CreateDocument("ListsTestPart");
    feature_ = qor::embedded::CreateFeature(document_, "ListsTestFeature", "", "ListsTest");
  }
  // Lends the pointer for a service call; the fixture's member keeps holding the feature.
  ZYMBaseUnknown* Feature() const { return feature_; }

  // Members are destroyed in reverse order, so the feature is let go before its document. Keep the
  // document declared first.
  qor::embedded::Document document_;
  ZYMISpecObject_var feature_;
};

TEST_F(SpecAccessListsOnTheModeler, ListsWrittenWholeAreReadBackWholeAndByElement) {
  // The output lists start empty and are filled only by the reads, so they can match only if the
  // whole list made the round trip.
  ZYMRawCollint ints;
  ZYMRawColldouble doubles;
  ZYMListValZYMUnicodeString strings;
  int second = 0;
  double first = 0;
  ZYMUnicodeString third;
  // The writes are fatal assertions because the reads below mean nothing without them.
  EXPECT_BALANCED({
    ASSERT_EQ(QORUtSpecAccess::SetIntArr(Feature(), "Counts", ZYMRawCollint{1, 2, 3}), S_OK);
    ASSERT_EQ(QORUtSpecAccess::SetDoubleArr(Feature(), "Lengths", ZYMRawColldouble{0.5, 1.5}), S_OK);
    ASSERT_EQ(QORUtSpecAccess::SetStringArr(Feature(), "Labels", ZYMListValZYMUnicodeString{"a", "b", "c"}), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetIntArr(Feature(), "Counts", ints), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetDoubleArr(Feature(), "Lengths", doubles), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetStringArr(Feature(), "Labels", strings), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetIntArr(Feature(), "Counts", 1, &second), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetDoubleArr(Feature(), "Lengths", 0, &first), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetStringArr(Feature(), "Labels", 2, &third), S_OK);
  });
  EXPECT_EQ(ints, (ZYMRawCollint{1, 2, 3}));
  EXPECT_EQ(doubles, (ZYMRawColldouble{0.5, 1.5}));
  EXPECT_EQ(strings, (ZYMListValZYMUnicodeString{"a", "b", "c"}));
  // Element indices count from 0: index 1 of {1, 2, 3} is 2, index 0 of {0.5, 1.5} is 0.5 and
  // index 2 of the labels is "c".
  EXPECT_EQ(second, 2);
  EXPECT_EQ(first, 0.5);
  EXPECT_EQ(third, "c");
}

TEST_F(SpecAccessListsOnTheModeler, ElementsAreReplacedRemovedAndClearedByTheirZeroBasedIndex) {
  ASSERT_EQ(QORUtSpecAccess::SetIntArr(Feature(), "Counts", ZYMRawCollint{10, 20, 30}), S_OK);
  ZYMRawCollint ints;
  int length = -1;
  // The steps build on each other: {10, 20, 30} becomes {10, 20, 33} when index 2 is replaced,
  // then {20, 33} when index 0 is removed. Removing first would shift the elements and leave no
  // index 2 to replace.
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetIntArr(Feature(), "Counts", 2, 33), S_OK);
    EXPECT_EQ(QORUtSpecAccess::RemoveFromArr(Feature(), "Counts", 0), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetIntArr(Feature(), "Counts", ints), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetArrLength(Feature(), "Counts", &length), S_OK);
  });
  EXPECT_EQ(ints, (ZYMRawCollint{20, 33}));
  EXPECT_EQ(length, 2);
  // The length variable still holds 2 here, so the 0 checked below comes from the new read. An
  // emptied list is a valid list: its length is answered with S_OK.
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::RemoveAll(Feature(), "Counts"), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetArrLength(Feature(), "Counts", &length), S_OK);
  });
  EXPECT_EQ(length, 0);
}

TEST_F(SpecAccessListsOnTheModeler, OctetListsAreWrittenAndReadWholeAndAnUnknownNameFails) {
  // The bytes include both ends of the range. A 0 would cut the data short if it were handled as a
  // C string, and 255 would come back wrong through a narrower or signed conversion.
  const _SEQUENCE_octet written{0, 127, 255};
  _SEQUENCE_octet read;
  // The last name is not among the attributes defined in SetUp, so the modeler has no key for it
  // and the write answers E_FAIL. The blob written before stays as it was read.
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetListOctet(Feature(), "Blob", written), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetListOctet(Feature(), "Blob", read), S_OK);
    EXPECT_EQ(QORUtSpecAccess::SetListOctet(Feature(), "NoSuchBlob", written), E_FAIL);
  });
  EXPECT_EQ(read, written);
}

}  // namespace
