// Features created from start-ups, sub-features created and linked into their parent, and
// deletion: on the embedded modeler for behaviour, on mocks for the refusals and the throws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FaultSweep.h"
#include "LifecycleModel.h"
#include "MockModelObject.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"

using qor::test::kBodyType;
using qor::test::kHoleType;
using qor::test::kLifecycleCatalog;
using qor::test::kPlatformRefusal;
using qor::test::MakeFeature;
using qor::test::MakeModelObject;
using ::testing::_;
using ::testing::Return;
using ::testing::StrEq;

namespace {

// Makes the mocked attribute access answer, for every name, a key of an attribute that holds
// features (as the modeler's keys tell), so that a sub-feature may be linked into it.
void HoldsFeatures(qor::test::NiceFeature& attributes) {
  attributes.AnswerKey(0);
  ON_CALL(*attributes.key, GetListType()).WillByDefault(Return(tk_specobject));
}

// Runs a creation and deletes what it made, also when the creation throws. Faults are cleared first,
// so the deletion itself cannot fail.
template <class Create>
void CreateThenDelete(Create create) {
  struct Deleter {
    ZYMBaseUnknown_var made;
    ~Deleter() {
      qor::embedded::ClearFault();
      if (made) QORUtSpecManagement::DeleteFeature(made);
    }
  } deleter;
  create(deleter.made);
}

class SpecManagementCreation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qor::test::DefineLifecycleStartups(); }
  ~SpecManagementCreation() override {
    body_ = nullptr;
    document_ = {};
    EXPECT_TRUE(audit_.Balanced()) << "the document and everything created in it are gone";
  }

  // The members of the document, as the container lists them.
  int MemberCount() {
    _SEQUENCE_ZYMBaseUnknown_ptr members;
    document_.container->ListMembers("ZYMISpecObject", members);
    for (unsigned int i = 0; i < members._length(); ++i) {
      const ZYMBaseUnknown_var given = ZYMBaseUnknown_var::Adopt(members[i]);
    }
    return static_cast<int>(members._length());
  }

  ZYMBaseUnknown_var Feature(const char* attribute) {
    ZYMBaseUnknown_var value;
    QORUtSpecAccess::GetFeature(body_, attribute, value);
    return value;
  }

  qor::test::ReferenceAudit audit_;
  qor::embedded::Document document_ = qor::embedded::CreateDocument("Part1");
  ZYMISpecObject_var body_ = MakeFeature(document_, kBodyType);
};

TEST_F(SpecManagementCreation, CreateFeatureInstantiatesTheCatalogsStartupUnderTheNextName) {
  ZYMISpecObject_var created;
  EXPECT_EQ(QORUtSpecManagement::CreateFeature(document_.container, kHoleType, kLifecycleCatalog, created), S_OK);
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->IsSubTypeOf(kHoleType));
  EXPECT_EQ(created->GetDisplayName(), "LifecycleHole.1");
  EXPECT_TRUE(QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(created), document_.container));
}

// The caller's handle and the document hold the new feature; the service keeps nothing.
TEST_F(SpecManagementCreation, CreateFeatureLeavesTheNewFeatureToTheCallerAndTheDocumentOnly) {
  EXPECT_BALANCED({
    ZYMBaseUnknown_var created;
    EXPECT_EQ(QORUtSpecManagement::CreateFeature(document_.container, kHoleType, kLifecycleCatalog, created), S_OK);
    EXPECT_EQ(ZYMGetRefCount(created), 2u);
    QORUtSpecManagement::DeleteFeature(created);
  });
}

// The second string names the catalog: the same type asked of another catalog is not found.
TEST_F(SpecManagementCreation, CreateFeatureFailureReturnsThePlatformsCodeAndEmptiesTheCallersHandle) {
  struct Case {
    const char* what;
    ZYMBaseUnknown* destination;
    const char* type;
    const char* catalog;
    HRESULT expected;
  } cases[] = {
      {"type of another catalog", document_.container, kHoleType, "NoSuchCatalog", E_FAIL},
      {"unknown type", document_.container, "NoSuchType", kLifecycleCatalog, E_FAIL},
      {"null destination", nullptr, kHoleType, kLifecycleCatalog, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int members = MemberCount();
    EXPECT_BALANCED({
      ZYMBaseUnknown_var held(body_);
      EXPECT_EQ(QORUtSpecManagement::CreateFeature(c.destination, c.type, c.catalog, held), c.expected);
      EXPECT_FALSE(held) << "a value held before the call is dropped";
    });
    EXPECT_EQ(MemberCount(), members);
  }
}

// A receiver whose store raises an error: the new feature stays the document's alone.
TEST_F(SpecManagementCreation, CreateFeatureWhoseReceiverThrowsGivesTheNewFeatureBack) {
  const QORUtHandlerOut throwing(
      &body_, [](void*, const ZYMBaseUnknown_var&) { ZYMThrowError("TestError", "the store failed"); });
  const int members = MemberCount();
  EXPECT_THROW(QORUtSpecManagement::CreateFeature(document_.container, kHoleType, kLifecycleCatalog, throwing),
               ZYMError::ThrowSmartPtr);
  ASSERT_EQ(MemberCount(), members + 1);
  _SEQUENCE_ZYMBaseUnknown_ptr listed;
  document_.container->ListMembers("ZYMISpecObject", listed);
  ZYMBaseUnknown_var last;
  for (unsigned int i = 0; i < listed._length(); ++i) last = ZYMBaseUnknown_var::Adopt(listed[i]);
  EXPECT_EQ(ZYMISpecObject_var(last)->GetDisplayName(), "LifecycleHole.1");
  EXPECT_EQ(ZYMGetRefCount(last), 2u) << "the document's reference and this test's";
}

TEST_F(SpecManagementCreation, CreateSubfeatureCreatesBesideTheParentAndStoresItInTheAttribute) {
  ZYMISpecObject_var hole;
  EXPECT_EQ(QORUtSpecManagement::CreateSubfeature(body_, kHoleType, kLifecycleCatalog, "Main", hole), S_OK);
  ASSERT_TRUE(hole);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(Feature("Main"), hole));
  EXPECT_TRUE(QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(hole), document_.container));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(QORUtSpecManagement::GetOwner(hole), body_));
  // A second sub-feature replaces the first in a single-valued attribute.
  ZYMISpecObject_var second;
  EXPECT_EQ(QORUtSpecManagement::CreateSubfeature(body_, kHoleType, kLifecycleCatalog, "Main", second), S_OK);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(Feature("Main"), second));
}

TEST_F(SpecManagementCreation, AppendSubfeatureAppendsEachNewFeatureToTheList) {
  ZYMBaseUnknown_var first;
  ZYMBaseUnknown_var second;
  EXPECT_EQ(QORUtSpecManagement::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, "Holes", first), S_OK);
  EXPECT_EQ(QORUtSpecManagement::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, "Holes", second), S_OK);
  ZYMListValZYMBaseUnknown_var holes;
  QORUtSpecAccess::GetFeatureArr(body_, "Holes", holes);
  ASSERT_EQ(holes.Size(), 2);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(holes[1], first));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(holes[2], second));
}

// The caller's handle and the document hold each new sub-feature; the parent's link holds none.
TEST_F(SpecManagementCreation, SubfeatureServicesLeaveTheNewFeatureToTheCallerAndTheDocumentOnly) {
  EXPECT_BALANCED({
    ZYMISpecObject_var parent = MakeFeature(document_, kBodyType);
    ZYMBaseUnknown_var main;
    ZYMBaseUnknown_var listed;
    EXPECT_EQ(QORUtSpecManagement::CreateSubfeature(parent, kHoleType, kLifecycleCatalog, "Main", main), S_OK);
    EXPECT_EQ(QORUtSpecManagement::AppendSubfeature(parent, kHoleType, kLifecycleCatalog, "Holes", listed), S_OK);
    EXPECT_EQ(ZYMGetRefCount(main), 2u);
    EXPECT_EQ(ZYMGetRefCount(listed), 2u);
    QORUtSpecManagement::DeleteFeature(parent);  // takes the features it owns along
  });
}

// A parent that is not a feature, or one outside any document, gets nothing created and its
// caller's handle untouched.
TEST_F(SpecManagementCreation, SubfeatureOfAnUnsuitableParentIsRefusedWithNothingCreated) {
  auto notAFeature = MakeModelObject({.specObject = false, .container = true});
  ZYMISpecObject_var removed = MakeFeature(document_, kBodyType);
  QORUtSpecManagement::DeleteFeature(removed);  // it has no container any more
  struct Case {
    const char* what;
    ZYMBaseUnknown* parent;
  } cases[] = {{"null", nullptr}, {"not a feature", notAFeature->AsObject()}, {"no container", removed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZYMBaseUnknown_var held(body_);
    const int members = MemberCount();
    EXPECT_BALANCED({
      EXPECT_EQ(QORUtSpecManagement::CreateSubfeature(c.parent, kHoleType, kLifecycleCatalog, "Main", held),
                E_INVALIDARG);
      EXPECT_EQ(QORUtSpecManagement::AppendSubfeature(c.parent, kHoleType, kLifecycleCatalog, "Holes", held),
                E_INVALIDARG);
    });
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(held, body_)) << "the caller's handle is untouched";
    EXPECT_EQ(MemberCount(), members);
  }
}

TEST_F(SpecManagementCreation, FailedCreationOfASubfeatureWritesNoAttribute) {
  ZYMISpecObject_var previous = MakeFeature(document_, kHoleType);
  ASSERT_EQ(QORUtSpecAccess::SetFeature(body_, "Main", previous), S_OK);
  EXPECT_BALANCED({
    ZYMBaseUnknown_var held(body_);
    EXPECT_EQ(QORUtSpecManagement::CreateSubfeature(body_, "NoSuchType", kLifecycleCatalog, "Main", held), E_FAIL);
    EXPECT_FALSE(held) << "the receiver is assigned what the creation left";
  });
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(Feature("Main"), previous));
}

// The link's own code comes back unchanged; the new feature is removed again and the receiver
// emptied, so the model is as the call found it.
TEST_F(SpecManagementCreation, FailedLinkReturnsItsCodeAndRemovesTheNewFeature) {
  auto parent = MakeModelObject();
  parent->attributes = ZYMCreate<qor::test::NiceFeature>();
  HoldsFeatures(*parent->attributes);
  ON_CALL(*parent, GetFeatContainer()).WillByDefault(Return(document_.container));
  EXPECT_CALL(*parent->attributes, SetSpecObject(StrEq("Main"), _, 0, false)).WillOnce(Return(kPlatformRefusal));
  const int members = MemberCount();
  ZYMISpecObject_var created;
  EXPECT_EQ(QORUtSpecManagement::CreateSubfeature(parent->AsObject(), kHoleType, kLifecycleCatalog, "Main", created),
            kPlatformRefusal);
  EXPECT_FALSE(created);
  EXPECT_EQ(MemberCount(), members);

  // On the modeler: an attribute the parent does not have.
  ZYMBaseUnknown_var appended;
  ZYMISpecObject_var probe = MakeFeature(document_, kHoleType);
  const HRESULT expected = QORUtSpecAccess::AppendFeature(body_, "NoSuchList", probe);
  ASSERT_TRUE(ZYMFailed(expected));
  const int withProbe = MemberCount();
  EXPECT_EQ(QORUtSpecManagement::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, "NoSuchList", appended),
            expected);
  EXPECT_FALSE(appended);
  EXPECT_EQ(MemberCount(), withProbe);
}

// A receiver that gives nothing back would make the link an attribute reset: the parent's value
// is kept, the call is refused and the feature made is removed again.
TEST_F(SpecManagementCreation, ReceiverThatGivesNothingBackLinksNothing) {
  ZYMISpecObject_var previous = MakeFeature(document_, kHoleType);
  ASSERT_EQ(QORUtSpecAccess::SetFeature(body_, "Main", previous), S_OK);
  const int members = MemberCount();
  ZYMIContainer_var wrongInterface;  // a new feature is no container: the store leaves it empty
  struct Case {
    const char* what;
    QORUtHandlerOut out;
  } cases[] = {{"designates no handle", QORUtHandlerOut()}, {"handle of another interface", wrongInterface}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QORUtSpecManagement::CreateSubfeature(body_, kHoleType, kLifecycleCatalog, "Main", c.out), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecManagement::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, "Holes", c.out), E_INVALIDARG);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(Feature("Main"), previous));
    EXPECT_EQ(MemberCount(), members);
  }
}

// An out-handler made of a handle's address and an assignment is read back like any other: the
// new feature is linked.
TEST_F(SpecManagementCreation, ReceiverMadeOfAnAddressAndAnAssignmentIsReadBack) {
  ZYMBaseUnknown_var held;
  const QORUtHandlerOut out(
      &held, [](void* target, const ZYMBaseUnknown_var& value) { *static_cast<ZYMBaseUnknown_var*>(target) = value; });
  EXPECT_EQ(QORUtSpecManagement::CreateSubfeature(body_, kHoleType, kLifecycleCatalog, "Main", out), S_OK);
  ASSERT_TRUE(held);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(Feature("Main"), held));
  ZYMBaseUnknown_var appended;
  const QORUtHandlerOut appendOut(&appended, [](void* target, const ZYMBaseUnknown_var& value) {
    *static_cast<ZYMBaseUnknown_var*>(target) = value;
  });
  EXPECT_EQ(QORUtSpecManagement::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, "Holes", appendOut), S_OK);
  ZYMListValZYMBaseUnknown_var holes;
  QORUtSpecAccess::GetFeatureArr(body_, "Holes", holes);
  ASSERT_EQ(holes.Size(), 1);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(holes[1], appended));
}

TEST_F(SpecManagementCreation, DeleteFeatureRemovesTheFeatureAndWhatItOwns) {
  ZYMBaseUnknown_var hole;
  ASSERT_EQ(QORUtSpecManagement::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, "Holes", hole), S_OK);
  const int members = MemberCount();
  EXPECT_EQ(QORUtSpecManagement::DeleteFeature(body_), S_OK);
  EXPECT_EQ(MemberCount(), members - 2);
  EXPECT_FALSE(QORUtSpecManagement::GetContainer(body_));
  EXPECT_FALSE(QORUtSpecManagement::GetContainer(hole));
}

// Features that referred to a deleted feature read nothing where it was, once it is gone.
TEST_F(SpecManagementCreation, DeletedFeatureLeavesNoAttributePointingAtIt) {
  ZYMISpecObject_var target = MakeFeature(document_, kHoleType);
  ZYMISpecObject_var kept = MakeFeature(document_, kHoleType);
  ZYMISpecObject_var other = MakeFeature(document_, kBodyType);
  ASSERT_EQ(QORUtSpecAccess::SetFeature(body_, "Profile", target), S_OK);
  ASSERT_EQ(QORUtSpecAccess::AppendFeature(body_, "Targets", target), S_OK);
  ASSERT_EQ(QORUtSpecAccess::AppendFeature(body_, "Targets", kept), S_OK);
  ASSERT_EQ(QORUtSpecAccess::SetFeature(other, "Main", target), S_OK);

  const long long liveBefore = ZYMGetRuntimeCounts().liveObjects;
  EXPECT_EQ(QORUtSpecManagement::DeleteFeature(target), S_OK);
  target = nullptr;
  EXPECT_EQ(ZYMGetRuntimeCounts().liveObjects, liveBefore - 1) << "the deleted feature is gone";

  EXPECT_FALSE(Feature("Profile"));
  ZYMListValZYMBaseUnknown_var targets;
  QORUtSpecAccess::GetFeatureArr(body_, "Targets", targets);
  ASSERT_EQ(targets.Size(), 1);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(targets[1], kept));
  ZYMBaseUnknown_var owned;
  QORUtSpecAccess::GetFeature(other, "Main", owned);
  EXPECT_FALSE(owned);
}

TEST_F(SpecManagementCreation, DeleteFeatureAnswersSOkAlsoWhenThereIsNothingToRemove) {
  auto feature = MakeModelObject({.lifeCycle = false});
  EXPECT_CALL(*feature, remove(_)).Times(0);
  auto removable = MakeModelObject({.lifeCycle = true});
  EXPECT_CALL(*removable, remove(0)).Times(1);
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecManagement::DeleteFeature(nullptr), S_OK);
    EXPECT_EQ(QORUtSpecManagement::DeleteFeature(feature->AsObject()), S_OK);
    EXPECT_EQ(QORUtSpecManagement::DeleteFeature(removable->AsObject()), S_OK);
  });
}

// Every platform operation of each service fails in turn: each run leaves nothing but what it
// made, and that is the caller's to delete.
TEST_F(SpecManagementCreation, EveryFailingOperationLeavesOnlyWhatWasMade) {
  using qor::test::ExpectBalancedOnEveryFailingOperation;
  EXPECT_GT(ExpectBalancedOnEveryFailingOperation([&] {
              CreateThenDelete([&](ZYMBaseUnknown_var& made) {
                QORUtSpecManagement::CreateFeature(document_.container, kHoleType, kLifecycleCatalog, made);
              });
            }),
            0);
  EXPECT_GT(ExpectBalancedOnEveryFailingOperation([&] {
              CreateThenDelete([&](ZYMBaseUnknown_var& made) {
                QORUtSpecManagement::CreateSubfeature(body_, kHoleType, kLifecycleCatalog, "Main", made);
              });
            }),
            0);
  EXPECT_GT(ExpectBalancedOnEveryFailingOperation([&] {
              CreateThenDelete([&](ZYMBaseUnknown_var& made) {
                QORUtSpecManagement::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, "Holes", made);
              });
            }),
            0);
  EXPECT_GT(ExpectBalancedOnEveryFailingOperation([&] {
              CreateThenDelete([&](ZYMBaseUnknown_var& made) {
                made = MakeFeature(document_, kHoleType);
                QORUtSpecManagement::DeleteFeature(made);
              });
            }),
            0);
}

TEST_F(SpecManagementCreation, PlatformErrorsPassToTheCallerAfterEveryReleaseIsDone) {
  auto removable = MakeModelObject({.lifeCycle = true});
  ON_CALL(*removable, remove(_)).WillByDefault([](int) { ZYMThrowError("TestError", "the removal failed"); });
  auto parent = MakeModelObject();
  ON_CALL(*parent, GetFeatContainer()).WillByDefault([]() -> ZYMVar<ZYMIContainer> {
    ZYMThrowError("TestError", "the container query failed");
  });
  auto linking = MakeModelObject();
  linking->attributes = ZYMCreate<qor::test::NiceFeature>();
  HoldsFeatures(*linking->attributes);
  ON_CALL(*linking, GetFeatContainer()).WillByDefault(Return(document_.container));
  ON_CALL(*linking->attributes, SetSpecObject(_, _, _, _))
      .WillByDefault([](const char*, const ZYMISpecObject_var&, int, bool) -> HRESULT {
        ZYMThrowError("TestError", "the write failed");
      });
  ZYMBaseUnknown_var held;
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::DeleteFeature(removable->AsObject()), ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(EXPECT_THROW(
      QORUtSpecManagement::CreateSubfeature(parent->AsObject(), kHoleType, kLifecycleCatalog, "Main", held),
      ZYMError::ThrowSmartPtr));
  EXPECT_BALANCED(EXPECT_THROW(
      QORUtSpecManagement::AppendSubfeature(parent->AsObject(), kHoleType, kLifecycleCatalog, "Holes", held),
      ZYMError::ThrowSmartPtr));
  // The write throws after the creation: the new feature is removed again, the receiver emptied,
  // and the error reaches the caller.
  const int members = MemberCount();
  EXPECT_BALANCED(EXPECT_THROW(
      QORUtSpecManagement::CreateSubfeature(linking->AsObject(), kHoleType, kLifecycleCatalog, "Main", held),
      ZYMError::ThrowSmartPtr));
  EXPECT_FALSE(held);
  EXPECT_EQ(MemberCount(), members);
}

}  // namespace
