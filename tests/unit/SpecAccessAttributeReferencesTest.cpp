// Attribute-reference services: over a mocked feature, the platform call each makes (position,
// value feature, value name), its result codes, its guard and what it leaves in its receivers;
// over the embedded modeler, that a reference written is the reference read.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "MockFeature.h"
#include "MockSpecObject.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "ReportRecorder.h"
#include "TestSupport.h"

using qor::test::kPlatformRefusal;
using qor::test::MockFeature;
using qor::test::NiceFeature;
using qor::test::NiceSpecObject;
using qor::test::RefusingWrites;
using qor::test::ReportRecorder;
using qor::test::WithoutAttributeAccess;
using ::testing::_;
using ::testing::Return;
using ::testing::StrEq;

namespace {

// AppendAttribute is a member function of its own that the library exports, so a module that
// declares it as one links against the library.
static_assert(std::is_function_v<decltype(QORUtSpecAccess::AppendAttribute)>);

TEST(SpecAccessAttributeReferences, AppendAttributeIsAnExportedSymbol) {
  // The mangled name carries the parameter types as well as the method's name, so a change of
  // signature makes this lookup give null just as a missing export does.
  EXPECT_NE(dlsym(RTLD_DEFAULT,
                  "_ZN15QORUtSpecAccess15AppendAttributeEP14ZYMBaseUnknownRK16ZYMUnicodeStringRK6ZYMVarIS0_ES4_"),
            nullptr);
}

// The platform receives the value as a ZYMISpecObject_var, while the tests hold a ZYMBaseUnknown
// pointer; equal_to tells whether both designate the same object. The matcher keeps the bare
// pointer, so the object has to outlive the expectation.
auto DesignatesObject(ZYMBaseUnknown* object) {
  return ::testing::Truly(
      [object](const ZYMISpecObject_var& value) { return ZYMBaseUnknown_var::equal_to(value, object); });
}

// --- Writes -------------------------------------------------------------------------------------

TEST(SpecAccessAttributeReferences, WritesAreGuardedAndGiveThePlatformThePositionIndexPlusOne) {
  ReportRecorder reports;
  auto feature = RefusingWrites();
  auto value = ZYMCreate<NiceSpecObject>();
  // Index 0 must reach the platform as position 1, index -1 as position 0 and index 4 as position
  // 5. The answers are a success, a failure and S_FALSE, a success other than S_OK, which must not
  // be turned into S_OK.
  struct Case {
    int index;
    HRESULT answer;
  } cases[] = {{0, S_OK}, {-1, kPlatformRefusal}, {4, S_FALSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_CALL(*feature, SetAttributeReference(StrEq("Driver"), DesignatesObject(value->AsFeature()), StrEq("Length"),
                                                c.index + 1))
        .WillOnce(Return(c.answer));
    EXPECT_BALANCED(EXPECT_EQ(
        QORUtSpecAccess::SetAttributeArr(feature->AsFeature(), "Driver", c.index, value->AsFeature(), "Length"),
        c.answer));
  }
  // One report for each write, whatever the platform answered.
  EXPECT_EQ(reports.Count(), 3u);
}

TEST(SpecAccessAttributeReferences, SetAttributeAndAppendAttributeWritePositionZero) {
  ReportRecorder reports;
  auto feature = RefusingWrites();
  auto value = ZYMCreate<NiceSpecObject>();
  // Both services make the very same platform call. Position 0 stands for the value of a single
  // attribute and, on a list, for a new element at its end, as the tests on the embedded modeler
  // show.
  EXPECT_CALL(*feature,
              SetAttributeReference(StrEq("Drivers"), DesignatesObject(value->AsFeature()), StrEq("Width"), 0))
      .Times(2)
      .WillRepeatedly(Return(kPlatformRefusal));
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetAttribute(feature->AsFeature(), "Drivers", value->AsFeature(), "Width"),
              kPlatformRefusal);
    EXPECT_EQ(QORUtSpecAccess::AppendAttribute(feature->AsFeature(), "Drivers", value->AsFeature(), "Width"),
              kPlatformRefusal);
  });
  EXPECT_EQ(reports.Count(), 2u);
}

// An empty value, or one that is not a feature, is refused after the guard has run.
TEST(SpecAccessAttributeReferences, WriteRefusesAValueThatIsNotAFeatureOrAFeatureWithoutAccess) {
  ReportRecorder reports;
  auto feature = RefusingWrites();
  // A refused value must not reach the platform, even though the guard has already run by then.
  EXPECT_CALL(*feature, SetAttributeReference(_, _, _, _)).Times(0);
  auto notAFeature = ZYMCreate<NiceFeature>();  // attribute access, but no ZYMISpecObject
  auto object = WithoutAttributeAccess();
  auto value = ZYMCreate<NiceSpecObject>();
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetAttributeArr(feature->AsFeature(), "Driver", 0, ZYMBaseUnknown_var(), "Length"),
              E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetAttribute(feature->AsFeature(), "Driver", notAFeature->AsFeature(), "Length"),
              E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetAttribute(object->AsFeature(), "Driver", value->AsFeature(), "Length"), E_INVALIDARG);
  });
  // Two reports for three refusals: the first two writes are on the guarded feature, and the
  // third, on an object without attribute access, adds none.
  EXPECT_EQ(reports.Count(), 2u);
}

// INT_MAX + 1 is no position: refused before the guard and the platform.
TEST(SpecAccessAttributeReferences, IndexOfIntMaxIsRefusedBeforeAnythingRuns) {
  ReportRecorder reports;
  // The strict mock fails the test on any call it was not told to expect. The access check is
  // offered, so a guard that ran would have something to call and be noticed.
  auto feature = ZYMCreate<::testing::StrictMock<MockFeature>>(MockFeature::Offers{.accessCheck = true});
  auto value = ZYMCreate<NiceSpecObject>();
  const ZYMBaseUnknown_var previous(value->AsFeature());
  EXPECT_BALANCED({
    ZYMBaseUnknown_var received = previous;
    ZYMUnicodeString text = "previous";
    EXPECT_EQ(QORUtSpecAccess::SetAttributeArr(feature->AsFeature(), "Driver", INT_MAX, value->AsFeature(), "Length"),
              E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(feature->AsFeature(), "Driver", received, &text, INT_MAX), E_INVALIDARG);
    EXPECT_TRUE(received == previous);
    EXPECT_EQ(text, "previous");
  });
  EXPECT_EQ(reports.Count(), 0u);
}

// --- Read ---------------------------------------------------------------------------------------

TEST(SpecAccessAttributeReferences, ReadStoresTheFeatureAndCopiesTheName) {
  auto feature = ZYMCreate<::testing::StrictMock<MockFeature>>();  // no guard: no key lookup
  auto value = ZYMCreate<NiceSpecObject>();
  // The mock hands out a pointer into this string, which stands for text that belongs to the
  // platform and may change after the call.
  std::string platformText = "Length";
  // Index 2 is read at position 3, the same shift by one as for the writes. The two calls are the
  // one with a text receiver and the one without.
  EXPECT_CALL(*feature, GetAttributeReference(StrEq("Drivers"), _, 3))
      .Times(2)
      .WillRepeatedly([&](const char*, ZYMISpecObject_var& out, int) {
        out = value->AsFeature();
        return platformText.c_str();
      });
  // The platform's text is overwritten before the receiver is checked. Only a service that copied
  // the name still gives "Length" then.
  EXPECT_BALANCED({
    ZYMBaseUnknown_var received;
    ZYMUnicodeString text = "previous";
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(feature->AsFeature(), "Drivers", received, &text, 2), S_OK);
    platformText = "changed afterwards";
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(received, value->AsFeature()));
    EXPECT_EQ(text, "Length");
    ZYMBaseUnknown_var withoutText;
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(feature->AsFeature(), "Drivers", withoutText, nullptr, 2), S_OK);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(withoutText, value->AsFeature()));
  });
}

TEST(SpecAccessAttributeReferences, ReadOfTextWithoutAFeatureEmptiesTheReceiver) {
  auto feature = ZYMCreate<NiceFeature>();
  // The mock gives a name and leaves the feature handle empty. The name alone decides that the
  // read succeeded, and index -1 is read at position 0.
  EXPECT_CALL(*feature, GetAttributeReference(StrEq("Driver"), _, 0)).WillOnce(Return("Length"));
  // The receiver starts with a feature in it, so finding it empty shows that the missing feature
  // was stored and not skipped.
  auto value = ZYMCreate<NiceSpecObject>();
  EXPECT_BALANCED({
    ZYMBaseUnknown_var received(value->AsFeature());
    ZYMUnicodeString text;
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(feature->AsFeature(), "Driver", received, &text, -1), S_OK);
    EXPECT_FALSE(received);
    EXPECT_EQ(text, "Length");
  });
}

// No attribute access, or a read that gives no text (after setting the feature all the same):
// both receivers keep what they held.
TEST(SpecAccessAttributeReferences, RefusedOrFailedReadLeavesBothReceiversUntouched) {
  auto object = WithoutAttributeAccess();
  auto failing = ZYMCreate<NiceFeature>();
  auto stray = ZYMCreate<NiceSpecObject>();
  // The feature is set and then no text is given. For the receiver to keep its former value, the
  // service has to read into a handle of its own and pass it on only once the text is there.
  EXPECT_CALL(*failing, GetAttributeReference(StrEq("Driver"), _, 1))
      .WillOnce([&](const char*, ZYMISpecObject_var& out, int) -> const char* {
        out = stray->AsFeature();
        return nullptr;
      });
  auto previousFeature = ZYMCreate<NiceSpecObject>();
  const ZYMBaseUnknown_var previous(previousFeature->AsFeature());
  struct Case {
    const char* what;
    ZYMBaseUnknown* feature;
    HRESULT expected;
  } cases[] = {{"no attribute access", object->AsFeature(), E_INVALIDARG},
               {"no text read", failing->AsFeature(), E_FAIL}};
  // The two failures are told apart by their codes: E_INVALIDARG when the object offers no
  // attribute access, E_FAIL when the platform was asked and gave no name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_BALANCED({
      ZYMBaseUnknown_var received = previous;
      ZYMUnicodeString text = "previous";
      EXPECT_EQ(QORUtSpecAccess::GetAttribute(c.feature, "Driver", received, &text, 0), c.expected);
      EXPECT_TRUE(received == previous);
      EXPECT_EQ(text, "previous");
    });
  }
}

TEST(SpecAccessAttributeReferences, PlatformErrorsPassToTheCallerAfterEveryReleaseIsDone) {
  auto feature = ZYMCreate<NiceFeature>();
  auto value = ZYMCreate<NiceSpecObject>();
  ON_CALL(*feature, SetAttributeReference(_, _, _, _))
      .WillByDefault([](const char*, const ZYMISpecObject_var&, const char*, int) -> HRESULT {
        ZYMThrowError("TestError", "the write failed");
      });
  ON_CALL(*feature, GetAttributeReference(_, _, _))
      .WillByDefault([&](const char*, ZYMISpecObject_var& out, int) -> const char* {
        // The handle already holds a reference when the error is raised, so unwinding has to
        // release it. That is the case the balance check around the read is for.
        out = value->AsFeature();
        ZYMThrowError("TestError", "the read failed");
      });
  using Error = ZYMError::ThrowSmartPtr;
  // The error is caught inside the balance check, so references are compared after the stack has
  // been unwound.
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecAccess::SetAttribute(feature->AsFeature(), "Driver", value->AsFeature(), "Length"), Error));
  EXPECT_BALANCED({
    ZYMBaseUnknown_var received;
    EXPECT_THROW(QORUtSpecAccess::GetAttribute(feature->AsFeature(), "Driver", received, nullptr, 0), Error);
  });
}

// --- On the embedded modeler ----------------------------------------------------------------------

class SpecAccessAttributeReferencesOnTheModeler : public ::testing::Test {
 protected:
  // The type has to be defined before Create() can make features of it. It has both forms of
  // reference, the single Driver and the list Drivers, and two attributes of type double that a
  // reference can name.
  void SetUp() override {
    qor::embedded::DefineStartup(
        {.type = "AttributeReferencesTestFeature",
         .catalog = "AttributeReferencesTest",
         .attributes = {
             {"Length", tk_double}, {"Width", tk_double}, {"Driver", tk_attrref}, {"Drivers", tk_list, tk_attrref}}});
    document_ = qor::embedded::CreateDocument("AttributeReferencesTestPart");
    driven_ = Create();
    driver_ = Create();
  }
  ZYMISpecObject_var Create() {
    return qor::embedded::CreateFeature(document_, "AttributeReferencesTestFeature", "", "AttributeReferencesTest");
  }

  qor::embedded::Document document_;
  ZYMISpecObject_var driven_;
  ZYMISpecObject_var driver_;
};

TEST_F(SpecAccessAttributeReferencesOnTheModeler, ReferenceWrittenIsTheReferenceRead) {
  // Written at position 0 by SetAttribute and read back below with index -1, which comes to the
  // same position.
  ASSERT_EQ(QORUtSpecAccess::SetAttribute(driven_, "Driver", ZYMBaseUnknown_var(driver_), "Length"), S_OK);
  // The receiver is a ZYMISpecObject_var here, where the mocked tests use ZYMBaseUnknown_var: the
  // service accepts either handle.
  EXPECT_BALANCED({
    ZYMISpecObject_var received;
    ZYMUnicodeString text;
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(driven_, "Driver", received, &text, -1), S_OK);
    EXPECT_TRUE(received == driver_);
    EXPECT_EQ(text, "Length");
  });
}

TEST_F(SpecAccessAttributeReferencesOnTheModeler, ListReferencesAreAppendedAndReplacedByIndex) {
  const ZYMBaseUnknown_var driver(driver_);
  // A feature other than the driver, so that the replacement below shows in the feature as well as
  // in the name.
  const ZYMBaseUnknown_var other(Create());
  ASSERT_EQ(QORUtSpecAccess::AppendAttribute(driven_, "Drivers", driver, "Length"), S_OK);
  ASSERT_EQ(QORUtSpecAccess::AppendAttribute(driven_, "Drivers", driver, "Width"), S_OK);
  // The list goes from (driver, Length), (driver, Width) to (other, Width), (driver, Width): index
  // 0 replaces the first element and leaves the second alone.
  ASSERT_EQ(QORUtSpecAccess::SetAttributeArr(driven_, "Drivers", 0, other, "Width"), S_OK);
  // Index 2 is one past the end and fails. It is given the receivers just filled from index 1, and
  // the checks on them afterwards hold only because a failed read leaves both untouched.
  EXPECT_BALANCED({
    ZYMBaseUnknown_var first;
    ZYMBaseUnknown_var second;
    ZYMUnicodeString firstText;
    ZYMUnicodeString secondText;
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(driven_, "Drivers", first, &firstText, 0), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(driven_, "Drivers", second, &secondText, 1), S_OK);
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(driven_, "Drivers", second, &secondText, 2), E_FAIL);
    EXPECT_TRUE(first == other);
    EXPECT_EQ(firstText, "Width");
    EXPECT_TRUE(second == driver);
    EXPECT_EQ(secondText, "Width");
  });
}

// A feature out of its document (deleted) is no reference's feature, and writes no reference of
// its own: each write is refused, the model stays consistent and no feature gains a referrer.
TEST_F(SpecAccessAttributeReferencesOnTheModeler, FeatureOutOfItsDocumentIsNoReferenceEnd) {
  ZYMISpecObject_var removed = Create();
  ASSERT_EQ(QORUtSpecManagement::DeleteFeature(removed), S_OK);
  ASSERT_FALSE(removed->GetFeatContainer());
  const ZYMBaseUnknown_var removedValue(removed);
  const ZYMBaseUnknown_var driverValue(driver_);
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetAttribute(driven_, "Driver", removedValue, "Length"), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::AppendAttribute(driven_, "Drivers", removedValue, "Length"), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetAttribute(removed, "Driver", driverValue, "Length"), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::AppendAttribute(removed, "Drivers", driverValue, "Length"), E_INVALIDARG);
  });
  for (const ZYMISpecObject_var& owner : {driven_, removed}) {
    ZYMBaseUnknown_var read;
    ZYMUnicodeString text;
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(owner, "Driver", read, &text, -1), E_FAIL);
    EXPECT_EQ(QORUtSpecAccess::GetAttribute(owner, "Drivers", read, &text, 0), E_FAIL);
  }
  for (const ZYMISpecObject_var& linked : {driver_, removed}) {
    ZYMISpecAttrAccess_var access(linked);
    const std::unique_ptr<ZYMListValZYMBaseUnknown_var> referrers(access->ListReferrers(IID_ZYMISpecObject, 0, 1));
    EXPECT_TRUE(!referrers || referrers->Size() == 0) << linked->GetDisplayName().Str() << " gained a referrer";
  }
  EXPECT_EQ(qor::embedded::CheckConsistency(document_), std::vector<std::string>{});
}

}  // namespace
