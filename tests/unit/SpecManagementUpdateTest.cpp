// Up-to-date state and updates: on the embedded modeler for behaviour, on mocks for the arguments,
// and with the profiler comments and compatibility contexts watched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "LifecycleModel.h"
#include "MockModelObject.h"
#include "QOREmbeddedFaults.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"

using qor::test::IsEmptyHandle;
using qor::test::kBodyType;
using qor::test::kRefusingType;
using qor::test::kThrowingType;
using qor::test::MakeFeature;
using qor::test::MakeModelObject;
using ::testing::_;
using ::testing::Return;

namespace {

// Text the profiler sink is expected to receive from an update. OneRange() builds its expectation
// from it, so changing the comment in the service means changing it here as well.
constexpr const char* kComment = "QORUtSpecManagementUpdate";
using Comment = std::pair<std::string, bool>;  // the text, and true when the range opens

// Records the profiler comments; compatibility contexts are counted from the fixture's start.
class SpecManagementUpdate : public ::testing::Test {
 protected:
  // Runs once for the suite, before the first fixture is constructed, so it cannot rely on any
  // member below.
  static void SetUpTestSuite() { qor::test::DefineLifecycleStartups(); }
  // The sink writes through the captured this pointer. It is installed in the constructor body,
  // when comments_ and document_ already exist, so nothing reported while the document is created
  // lands in the list.
  SpecManagementUpdate() {
    qor::embedded::SetProfilerSink(
        [this](const std::string& comment, bool open) { comments_.emplace_back(comment, open); });
  }
  // The fault and the sink belong to the process and not to the fixture: a fault left armed would
  // hit the next test, and a sink left installed would write into a destroyed comments_. The last
  // check makes a test fail if it leaves a context open.
  ~SpecManagementUpdate() override {
    qor::embedded::ClearFault();
    qor::embedded::SetProfilerSink({});
    EXPECT_EQ(qor::embedded::CompatContextsAlive(), 0);
  }
  // Subtracting the starting value leaves out the contexts that earlier tests created in the same
  // process.
  int ContextsCreated() const { return qor::embedded::CompatContextsCreated() - contextsBefore_; }
  // One comment range, opened and closed.
  static std::vector<Comment> OneRange() { return {{kComment, true}, {kComment, false}}; }

  // Members are initialised in declaration order, so this is read before the document is created.
  // The tests that expect exactly 0 or 1 contexts therefore also rely on the document creating
  // none.
  const int contextsBefore_ = qor::embedded::CompatContextsCreated();
  std::vector<Comment> comments_;
  const qor::embedded::Document document_ = qor::embedded::CreateDocument("Part1");
};

TEST_F(SpecManagementUpdate, UpToDateStateFollowsTheFlagWrites) {
  ZYMISpecObject_var feature = MakeFeature(document_, kBodyType);
  EXPECT_BALANCED({
    EXPECT_FALSE(QORUtSpecManagement::IsUpToDate(feature)) << "new features are out of date";
    QORUtSpecManagement::SetUpToDate(feature, true);
    EXPECT_TRUE(QORUtSpecManagement::IsUpToDate(feature));
    QORUtSpecManagement::SetOutOfDate(feature);
    EXPECT_FALSE(QORUtSpecManagement::IsUpToDate(feature));
  });
}

TEST_F(SpecManagementUpdate, StateServicesPassAnEmptySelectorAndTheCallersFlag) {
  auto feature = MakeModelObject();
  // Two different answers in sequence show that the service hands on what the feature says instead
  // of a constant. A third query would fail the test.
  EXPECT_CALL(*feature, IsUpToDate(IsEmptyHandle())).WillOnce(Return(true)).WillOnce(Return(false));
  EXPECT_CALL(*feature, SetUpToDate(true));
  // Two calls are due: one from SetUpToDate with false and one from SetOutOfDate, which ends in
  // the same call.
  EXPECT_CALL(*feature, SetUpToDate(false)).Times(2);
  EXPECT_BALANCED({
    EXPECT_TRUE(QORUtSpecManagement::IsUpToDate(feature->AsObject()));
    EXPECT_FALSE(QORUtSpecManagement::IsUpToDate(feature->AsObject()));
    QORUtSpecManagement::SetUpToDate(feature->AsObject(), true);
    QORUtSpecManagement::SetUpToDate(feature->AsObject(), false);
    QORUtSpecManagement::SetOutOfDate(feature->AsObject());
  });
}

TEST_F(SpecManagementUpdate, StateServicesOfANonFeatureDoNothing) {
  // This handle is not null but refers to an object that is no feature, so it exercises a
  // different case from the nullptr calls below.
  auto notAFeature = MakeModelObject({.specObject = false});
  EXPECT_CALL(*notAFeature, IsUpToDate(_)).Times(0);
  EXPECT_CALL(*notAFeature, SetUpToDate(_)).Times(0);
  EXPECT_BALANCED({
    EXPECT_FALSE(QORUtSpecManagement::IsUpToDate(notAFeature->AsObject()));
    EXPECT_FALSE(QORUtSpecManagement::IsUpToDate(nullptr));
    QORUtSpecManagement::SetUpToDate(notAFeature->AsObject(), true);
    QORUtSpecManagement::SetOutOfDate(nullptr);
  });
}

TEST_F(SpecManagementUpdate, StateServicesLetPlatformErrorsPassAfterEveryReleaseIsDone) {
  auto feature = MakeModelObject();
  // The lambda only throws, so its bool return type has to be spelled out to match the mocked
  // method. The void one below needs none.
  ON_CALL(*feature, IsUpToDate(_)).WillByDefault([](const ZYMBaseUnknown_var&) -> bool {
    ZYMThrowError("TestError", "the query failed");
  });
  ON_CALL(*feature, SetUpToDate(_)).WillByDefault([](bool) { ZYMThrowError("TestError", "the write failed"); });
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::IsUpToDate(feature->AsObject()), ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::SetUpToDate(feature->AsObject(), true), ZYMError::ThrowSmartPtr));
  // SetOutOfDate throws only if it reaches the mocked SetUpToDate, so this also proves that the
  // call was made.
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::SetOutOfDate(feature->AsObject()), ZYMError::ThrowSmartPtr));
}

TEST_F(SpecManagementUpdate, UpdateRunsTheFeaturesUpdateInsideACompatibilityContextAndAComment) {
  ZYMISpecObject_var feature = MakeFeature(document_, kBodyType);
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::Update(feature), S_OK));
  // New features start out of date, so a true answer here shows that the update really ran.
  EXPECT_TRUE(QORUtSpecManagement::IsUpToDate(feature));
  // Read after the IsUpToDate query, so the count of 1 also shows that the query opens no context
  // of its own.
  EXPECT_EQ(ContextsCreated(), 1);
  EXPECT_EQ(comments_, OneRange());
}

TEST_F(SpecManagementUpdate, UpdatePassesAnEmptySelector) {
  auto feature = MakeModelObject();
  EXPECT_CALL(*feature, Update(IsEmptyHandle())).WillOnce(Return(S_OK));
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::Update(feature->AsObject()), S_OK));
}

// Without a feature: E_INVALIDARG, no compatibility context, the comment range all the same.
TEST_F(SpecManagementUpdate, UpdateOfANonFeatureIsRefusedWithoutCompatibilityContext) {
  auto notAFeature = MakeModelObject({.specObject = false});
  EXPECT_CALL(*notAFeature, Update(_)).Times(0);
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecManagement::Update(nullptr), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecManagement::Update(notAFeature->AsObject()), E_INVALIDARG);
  });
  EXPECT_EQ(ContextsCreated(), 0);
  // Two refused calls, each with one opening and one closing entry: 2 x 2 = 4.
  EXPECT_EQ(comments_.size(), 4u);
}

// A failure code from the request is a failure of the service, as a raised platform error is.
TEST_F(SpecManagementUpdate, UpdateWhoseRequestAnswersAFailureCodeAnswersEFail) {
  ZYMISpecObject_var refusing = MakeFeature(document_, kRefusingType);
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::Update(refusing), E_FAIL));
  EXPECT_FALSE(QORUtSpecManagement::IsUpToDate(refusing)) << "the modeler kept it out of date";
}

TEST_F(SpecManagementUpdate, UpdateThatRaisesAPlatformErrorAnswersEFailAndFlushesTheError) {
  ZYMISpecObject_var throwing = MakeFeature(document_, kThrowingType);
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::Update(throwing), E_FAIL));
  // Checked before the second half of the test, whose update would add to both the count and the
  // list.
  EXPECT_EQ(ContextsCreated(), 1);
  EXPECT_EQ(comments_, OneRange());

  auto feature = MakeModelObject();
  // The test keeps its own reference to the error, so it can still ask for the flushed state after
  // the service has caught and released the thrown handle.
  auto error = std::make_shared<ZYMError>("TestError", "the update cannot be computed");
  EXPECT_CALL(*feature, Update(_)).WillOnce([error](const ZYMBaseUnknown_var&) -> HRESULT {
    throw ZYMError::ThrowSmartPtr(error);
  });
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::Update(feature->AsObject()), E_FAIL));
  EXPECT_TRUE(error->IsFlushed());
}

TEST_F(SpecManagementUpdate, UpdateLetsOtherExceptionsPassWithEveryScopeClosed) {
  auto feature = MakeModelObject();
  // The exception is unrelated to ZYMError::ThrowSmartPtr, so it must not be turned into E_FAIL as
  // platform errors are.
  EXPECT_CALL(*feature, Update(_)).WillOnce([](const ZYMBaseUnknown_var&) -> HRESULT {
    throw std::runtime_error("not a platform error");
  });
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::Update(feature->AsObject()), std::runtime_error));
  EXPECT_EQ(qor::embedded::CompatContextsAlive(), 0);
  EXPECT_EQ(comments_, OneRange());
}

// A platform error while the compatibility context is left is not the update's: it reaches the
// caller, the same error object, after the handle and the comment range are closed.
TEST_F(SpecManagementUpdate, ErrorLeavingTheCompatibilityContextIsRaisedAgain) {
  auto feature = MakeModelObject();
  bool updated = false;
  EXPECT_CALL(*feature, Update(_)).WillOnce([&updated](const ZYMBaseUnknown_var&) {
    updated = true;
    return S_OK;
  });
  // An update makes three operations: the comment opens (1), the context opens (2) and closes (3).
  qor::embedded::InjectFault({});
  // A dry run with no fault set counts the operations. It uses a separate mock because the single
  // update expected on feature would otherwise be used up. The assertions stop the test if the
  // count is not 3, since failAt = 3 would then no longer hit the closing of the context.
  ASSERT_EQ(QORUtSpecManagement::Update(MakeModelObject()->AsObject()), S_OK);
  ASSERT_EQ(qor::embedded::OperationsCounted(), 3);
  // Drops the two entries of the dry run, so that the final comparison sees only the faulted
  // update.
  comments_.clear();
  qor::embedded::InjectFault({.failAt = 3, .kind = qor::embedded::FaultKind::kThrow});
  EXPECT_BALANCED(qor::test::ExpectPlatformError([&] { QORUtSpecManagement::Update(feature->AsObject()); },
                                                 [](const ZYMError::ThrowSmartPtr& error) {
                                                   EXPECT_STREQ(error->GetId(), "ZYMInjectedFault");
                                                   // Still unflushed, which shows that the service did
                                                   // not handle this error as one of the update's own.
                                                   EXPECT_FALSE(error->IsFlushed());
                                                 }));
  // Confirms that the fault struck after the update had run, not before it.
  EXPECT_TRUE(updated);
  EXPECT_EQ(comments_, OneRange());
}

// The update's own error is handled first; an error of the context's closing afterwards still
// reaches the caller.
TEST_F(SpecManagementUpdate, ErrorLeavingTheContextAfterAHandledUpdateErrorIsRaisedAgain) {
  auto feature = MakeModelObject();
  auto first = std::make_shared<ZYMError>("TestError", "the update cannot be computed");
  EXPECT_CALL(*feature, Update(_)).WillOnce([first](const ZYMBaseUnknown_var&) -> HRESULT {
    throw ZYMError::ThrowSmartPtr(first);
  });
  // The numbering from the previous test holds here too: the comment opens (1), the context opens
  // (2), the mock throws without adding an operation, and the context closes (3).
  qor::embedded::InjectFault({.failAt = 3, .kind = qor::embedded::FaultKind::kThrow});
  EXPECT_BALANCED(
      qor::test::ExpectPlatformError([&] { QORUtSpecManagement::Update(feature->AsObject()); }, "ZYMInjectedFault"));
  // The first error was flushed although the caller only sees the second one.
  EXPECT_TRUE(first->IsFlushed());
  EXPECT_EQ(comments_, OneRange());
}

// Every operation of an update fails once in turn: the service either answers or raises a platform
// error, and leaves every count and scope as it found them.
TEST_F(SpecManagementUpdate, EveryFailingOperationLeavesEveryCountBalanced) {
  ZYMISpecObject_var feature = MakeFeature(document_, kBodyType);
  qor::embedded::InjectFault({});
  ASSERT_EQ(QORUtSpecManagement::Update(feature), S_OK);
  // Counted on a feature that starts out of date, while the loop updates the same feature again
  // and again. Later updates must still reach this many operations, or the FaultsInjected check
  // fails.
  const long long operations = qor::embedded::OperationsCounted();
  // A lower bound, unlike the exact 3 with a mock, because the embedded modeler does the update
  // here. It also keeps the loop from passing with too few rounds.
  ASSERT_GE(operations, 3);
  // Operations are numbered from 1 and the last one is included: with 3 operations the rounds fail
  // at 1, 2 and 3. Each InjectFault call starts the count afresh.
  for (long long failAt = 1; failAt <= operations; ++failAt) {
    SCOPED_TRACE(failAt);
    comments_.clear();
    qor::embedded::InjectFault({.failAt = failAt, .kind = qor::embedded::FaultKind::kThrow});
    EXPECT_BALANCED({
      try {
        const HRESULT result = QORUtSpecManagement::Update(feature);
        // E_INVALIDARG would be wrong here, as the feature is valid in every round.
        EXPECT_TRUE(result == S_OK || result == E_FAIL) << result;
      } catch (ZYMError::ThrowSmartPtr& error) {
        EXPECT_STREQ(error->GetId(), "ZYMInjectedFault");
      }
    });
    // Proves that the fault was really hit; without this a round could pass with nothing having
    // failed.
    EXPECT_EQ(qor::embedded::FaultsInjected(), 1);
    EXPECT_EQ(qor::embedded::CompatContextsAlive(), 0);
    // A comment range that opened was closed.
    if (!comments_.empty()) {
      // When the opening of the comment itself fails, the list may be empty, so the full range is
      // required only once something was recorded.
      EXPECT_EQ(comments_, OneRange());
    }
  }
}

}  // namespace
