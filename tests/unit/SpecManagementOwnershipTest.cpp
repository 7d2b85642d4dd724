// Containers, owners, members, UUIDs and the two kind tests: on the embedded modeler for behaviour,
// on mocks for the exact pointers, counts and calls the services rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "FaultSweep.h"
#include "LifecycleModel.h"
#include "MockModelObject.h"
#include "MockPartContainer.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"

using qor::test::kBodyType;
using qor::test::kHoleType;
using qor::test::kSketchType;
using qor::test::kSurfaceType;
using qor::test::MakeFeature;
using qor::test::MakeModelObject;
using ::testing::_;
using ::testing::Return;

namespace {

// Checks the read-only queries of QORUtSpecManagement: who contains or owns an object, which
// members offer an interface, an object's UUID text, and the external-reference and sketch tests.
// The fixture builds one document holding a body and a hole, and SetUp links the hole into the
// body, so owner queries have a real father to find. Tests on the modeler compare object identity;
// tests on mocks script an answer and check raw pointers, reference counts or that a query is not
// made. Calls mostly run inside EXPECT_BALANCED, with lasting objects made before it so that they
// belong to its baseline.
class SpecManagementOwnership : public ::testing::Test {
 protected:
  // Runs once, before the first fixture object is constructed. That order matters because the
  // member initialisers below already create features from these start-ups.
  static void SetUpTestSuite() { qor::test::DefineLifecycleStartups(); }
  // The handles are emptied by hand because members are destroyed only after this body has run,
  // which would be too late for the audit check. The features go first, then the document.
  ~SpecManagementOwnership() override {
    body_ = hole_ = nullptr;
    document_ = {};
    // A non-fatal EXPECT is needed here: the ASSERT macros return from the function and cannot be
    // used in a destructor.
    EXPECT_TRUE(audit_.Balanced()) << "the document and everything in it are gone";
  }
  // The link is made here and not in a constructor because ASSERT_EQ needs a function it can
  // return from. If it fails, the test body is not run. Until this point hole_ is in the document
  // but has no father.
  void SetUp() override { ASSERT_EQ(QORUtSpecAccess::AppendFeature(body_, "Holes", hole_), S_OK); }

  // Must stay the first member: members are initialised in declaration order, so the audit exists
  // before the document and its features. In the same way document_ must precede body_ and hole_,
  // whose initialisers use it.
  qor::test::ReferenceAudit audit_;
  qor::embedded::Document document_ = qor::embedded::CreateDocument("Part1");
  ZYMISpecObject_var body_ = MakeFeature(document_, kBodyType);
  ZYMISpecObject_var hole_ = MakeFeature(document_, kHoleType);  // owned by body_
};

// The spec-object pointer of a feature, as the father query returns it.
ZYMBaseUnknown* AsSpecObjectPointer(const ZYMISpecObject_var& feature) { return feature.get(); }

// The noreturn attribute lets the throwing lambdas further down, which promise a pointer, handle
// or number, end with this call and no return statement.
[[noreturn]] void Fail(const char* what) { ZYMThrowError("TestError", what); }

// Covers the feature, the container and the null argument in turn; null gives an empty handle and
// raises no error.
TEST_F(SpecManagementOwnership, ContainerOfAFeatureIsItsDocumentAndAContainerIsItsOwn) {
  EXPECT_BALANCED({
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(QORUtSpecManagement::GetContainer(hole_), document_.container));
    EXPECT_TRUE(
        ZYMBaseUnknown_var::equal_to(QORUtSpecManagement::GetContainer(document_.container), document_.container));
    EXPECT_FALSE(QORUtSpecManagement::GetContainer(nullptr));
  });
}

// The mock offers both interfaces, so the test shows which one wins: the container cast comes
// before the feature's container query.
TEST_F(SpecManagementOwnership, ContainerIsTheObjectItselfWhenItIsBothAndEmptyWhenThereIsNone) {
  auto both = MakeModelObject({.specObject = true, .container = true});
  // Gives the query a plausible but different answer, so taking the feature route would also show
  // up in the pointer comparison below.
  ON_CALL(*both, GetFeatContainer()).WillByDefault(Return(document_.container));
  EXPECT_CALL(*both, GetFeatContainer()).Times(0);
  auto neither = MakeModelObject({.specObject = false});
  // The handle keeps the deleted feature alive, so the last check asks a real feature that has
  // lost its container, unlike `neither`, which is no feature at all.
  ZYMISpecObject_var removed = MakeFeature(document_, kHoleType);
  QORUtSpecManagement::DeleteFeature(removed);
  EXPECT_BALANCED({
    const ZYMBaseUnknown_var container = QORUtSpecManagement::GetContainer(both->AsObject());
    EXPECT_EQ(container.get(), static_cast<ZYMBaseUnknown*>(ZYMIContainer_var(both->AsObject()).get()))
        << "the result holds the container interface the cast gave";
    EXPECT_FALSE(QORUtSpecManagement::GetContainer(neither->AsObject()));
    EXPECT_FALSE(QORUtSpecManagement::GetContainer(removed)) << "a feature outside any document";
  });
}

// While the caller holds the result, the father has exactly one reference more than before.
TEST_F(SpecManagementOwnership, OwnerIsTheFatherWithTheCallersReferenceAsTheOnlyOneAdded) {
  // Counts are compared relative to this value, since the fixture and the document already hold
  // references. If the query's reference and the handle's were both kept, the count inside the
  // scope would read before + 2.
  const ULONG before = ZYMGetRefCount(body_);
  {
    const ZYMBaseUnknown_var owner = QORUtSpecManagement::GetOwner(hole_);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(owner, body_));
    EXPECT_EQ(ZYMGetRefCount(body_), before + 1);
  }
  // The scope has ended and `owner` with it, so a reference that was not given back would leave
  // before + 1 here.
  EXPECT_EQ(ZYMGetRefCount(body_), before);
  EXPECT_BALANCED({
    EXPECT_FALSE(QORUtSpecManagement::GetOwner(body_)) << "a feature without a father";
    EXPECT_FALSE(QORUtSpecManagement::GetOwner(document_.container)) << "not a feature";
    EXPECT_FALSE(QORUtSpecManagement::GetOwner(nullptr));
  });
}

// Compares addresses, where equal_to would accept any interface pointer of the same object. The
// expected address is the ZYMBaseUnknown base reached through ZYMISpecObject, the interface the
// father query answers with. The count of 2 is the `father` handle plus `owner`.
TEST_F(SpecManagementOwnership, OwnerIsTheVeryPointerTheFatherQueryReturned) {
  auto father = MakeModelObject();
  auto child = MakeModelObject();
  child->AnswerFather(father.get());
  EXPECT_BALANCED({
    const ZYMBaseUnknown_var owner = QORUtSpecManagement::GetOwner(child->AsObject());
    EXPECT_EQ(owner.get(), static_cast<ZYMBaseUnknown*>(static_cast<ZYMISpecObject*>(father.get())));
    EXPECT_EQ(ZYMGetRefCount(father->AsObject()), 2u);
  });
}

// surface (shape modeler) owns body (not) owns piece (shape modeler): asked from the piece, the
// walk skips the piece itself and the body, and answers the surface as the father query gave it.
TEST_F(SpecManagementOwnership, OwnerWithInterfaceIsTheNearestAncestorOfferingIt) {
  ZYMISpecObject_var surface = MakeFeature(document_, kSurfaceType);
  ZYMISpecObject_var piece = MakeFeature(document_, kSurfaceType);
  // Builds the chain from the top down. Afterwards body_ has a father, surface, and its "Holes"
  // list contains both hole_ and piece.
  ASSERT_EQ(QORUtSpecAccess::AppendFeature(surface, "Pieces", body_), S_OK);
  ASSERT_EQ(QORUtSpecAccess::AppendFeature(body_, "Holes", piece), S_OK);
  // The object asked about is never a candidate itself: surface offers IID_ZYMIGSMAttributes, yet
  // asking from it gives nothing because it has no father. Asking hole_ for IID_ZYMIContainer
  // passes body_ and surface, neither of which offers it, and then runs out of fathers.
  EXPECT_BALANCED({
    const ZYMBaseUnknown_var found = QORUtSpecManagement::GetOwnerWithInterface(piece, IID_ZYMIGSMAttributes);
    EXPECT_EQ(found.get(), AsSpecObjectPointer(surface)) << "not the interface pointer";
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(QORUtSpecManagement::GetOwnerWithInterface(hole_, IID_ZYMIUuid), body_))
        << "the father first";
    EXPECT_FALSE(QORUtSpecManagement::GetOwnerWithInterface(surface, IID_ZYMIGSMAttributes)) << "no father";
    EXPECT_FALSE(QORUtSpecManagement::GetOwnerWithInterface(hole_, IID_ZYMIContainer)) << "no ancestor offers it";
    EXPECT_FALSE(QORUtSpecManagement::GetOwnerWithInterface(nullptr, IID_ZYMIUuid));
  });
}

// An ancestor that is not a feature ends the walk: its own father cannot be asked.
TEST_F(SpecManagementOwnership, OwnerWalkEndsAtAnAncestorThatIsNotAFeature) {
  // The top object does offer the alias interface, so a walk that went on past `middle` would find
  // it. That makes the empty answer meaningful.
  auto top = MakeModelObject({.alias = true});
  auto middle = MakeModelObject({.specObject = false});
  auto child = MakeModelObject();
  // The static_cast works on the C++ class, whatever interfaces the mock is set to offer. The
  // father query can therefore return an object that then denies being a feature.
  child->AnswerFather(static_cast<ZYMISpecObject*>(middle.get()));
  middle->AnswerFather(static_cast<ZYMISpecObject*>(top.get()));
  EXPECT_CALL(*middle, GetFather()).Times(0);
  EXPECT_BALANCED(EXPECT_FALSE(QORUtSpecManagement::GetOwnerWithInterface(child->AsObject(), IID_ZYMIAlias)));
}

// A member is compared with its own document and with a second one. An empty object and a
// non-feature both answer false, so the result alone does not tell "elsewhere" from "not a
// feature".
TEST_F(SpecManagementOwnership, IsInContainerComparesTheFeaturesContainer) {
  qor::embedded::Document other = qor::embedded::CreateDocument("Part2");
  auto notAFeature = MakeModelObject({.specObject = false});
  EXPECT_BALANCED({
    EXPECT_TRUE(QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(hole_), document_.container));
    EXPECT_FALSE(QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(hole_), other.container));
    EXPECT_FALSE(QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(), document_.container));
    // The container is not looked at for an object that is not a feature, even an empty one.
    EXPECT_FALSE(QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(notAFeature->AsObject()), ZYMIContainer_var()));
  });
}

TEST_F(SpecManagementOwnership, IsInContainerOfAFeatureWithoutContainerAsksWithNull) {
  auto container = MakeModelObject({.specObject = false, .container = true});
  auto feature = MakeModelObject();  // its container query answers an empty handle
  // The scripted answers show that the result is whatever the container's IsEqual says, even for
  // null: the first call gets 1 and gives true, the second gets 0 and gives false. An early return
  // for a feature without a container would leave both expectations unmet.
  EXPECT_CALL(*container, IsEqual(nullptr)).WillOnce(Return(1)).WillOnce(Return(0));
  const ZYMIContainer_var asContainer(container->AsObject());
  EXPECT_BALANCED({
    EXPECT_TRUE(QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(feature->AsObject()), asContainer));
    EXPECT_FALSE(QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(feature->AsObject()), asContainer));
  });
}

// Here the object is a feature, so the container handle is really used and an empty one raises the
// error. Callers have to check the container themselves when the object may be a feature.
TEST_F(SpecManagementOwnership, IsInContainerWithAnEmptyContainerRaisesTheNullHandleError) {
  EXPECT_BALANCED(qor::test::ExpectPlatformError(
      [&] { QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(hole_), ZYMIContainer_var()); }, "ZYMErrorNullVar"));
}

// The part, body_ and hole_ all offer IID_ZYMISpecObject; the part is the answer because it joined
// when the document was created, before the other two. No match, a null argument and an object
// that is no container all give the same empty handle.
TEST_F(SpecManagementOwnership, FirstMatchingObjectIsTheContainersFirstMemberOfferingTheInterface) {
  auto notAContainer = MakeModelObject();
  EXPECT_BALANCED({
    const ZYMBaseUnknown_var part = QORUtSpecManagement::GetFirstMatchingObject(document_.container, IID_ZYMIPrtPart);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(part, document_.part));
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(
        QORUtSpecManagement::GetFirstMatchingObject(document_.container, IID_ZYMISpecObject), document_.part))
        << "members in the order they joined";
    EXPECT_FALSE(QORUtSpecManagement::GetFirstMatchingObject(document_.container, IID_ZYMIGSMAttributes));
    EXPECT_FALSE(QORUtSpecManagement::GetFirstMatchingObject(nullptr, IID_ZYMIPrtPart));
    EXPECT_FALSE(QORUtSpecManagement::GetFirstMatchingObject(notAContainer->AsObject(), IID_ZYMISpecObject));
  });
}

// The out list lives inside each audit: what it holds when the audit ends is given back with it.
TEST_F(SpecManagementOwnership, FeaturesHavingInterfaceListsTheMembersInTheContainersOrder) {
  ZYMISpecObject_var surface = MakeFeature(document_, kSurfaceType);
  ZYMISpecObject_var second = MakeFeature(document_, kSurfaceType);
  const ZYMBaseUnknown_var container(document_.container);
  // The list starts with body_ in it, so appending without emptying would give 3 entries and not
  // 2. Its positions count from 1.
  EXPECT_BALANCED({
    ZYMListValZYMBaseUnknown_var members{ZYMBaseUnknown_var(body_)};
    EXPECT_EQ(QORUtSpecManagement::GetFeaturesHavingInterface(container, "ZYMIGSMAttributes", members), S_OK);
    ASSERT_EQ(members.Size(), 2) << "the list is emptied first";
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(members[1], surface));
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(members[2], second));
    EXPECT_EQ(QORUtSpecManagement::GetFeaturesHavingInterface(container, "ZYMIContainer", members), S_OK);
    EXPECT_EQ(members.Size(), 0) << "S_OK also when no member offers it";
  });
}

// The list is filled again before the second call; otherwise it would already be empty and the
// check would prove nothing about the empty-handle case.
TEST_F(SpecManagementOwnership, FeaturesHavingInterfaceOfANonContainerFailsWithTheListEmptied) {
  EXPECT_BALANCED({
    ZYMListValZYMBaseUnknown_var members{ZYMBaseUnknown_var(body_), ZYMBaseUnknown_var(hole_)};
    EXPECT_EQ(QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(body_), "ZYMISpecObject", members),
              E_FAIL);
    EXPECT_EQ(members.Size(), 0);
    members.Append(ZYMBaseUnknown_var(body_));
    EXPECT_EQ(QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(), "ZYMISpecObject", members), E_FAIL);
    EXPECT_EQ(members.Size(), 0);
  });
}

TEST_F(SpecManagementOwnership, FeaturesHavingInterfaceSkipsNullEntriesAndSurvivesAListingThatThrows) {
  auto fake = ZYMCreate<qor::test::FakePartContainer>();
  // Three entries are listed with a null in the middle, and two come out at positions 1 and 2: the
  // null leaves no gap. Asking for ZYMBaseUnknown lets both real members through, so only the null
  // is filtered out.
  fake->members = {ZYMBaseUnknown_var(body_), ZYMBaseUnknown_var(), ZYMBaseUnknown_var(hole_)};
  const ZYMBaseUnknown_var container(fake.get());
  EXPECT_BALANCED({
    ZYMListValZYMBaseUnknown_var members;
    EXPECT_EQ(QORUtSpecManagement::GetFeaturesHavingInterface(container, "ZYMBaseUnknown", members), S_OK);
    ASSERT_EQ(members.Size(), 2);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(members[1], body_));
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(members[2], hole_));
  });
  // Two entries are handed over, then the listing raises an error: both are given back.
  fake->failAfter = 2;
  // The exception is caught inside the block, so the reference check after it still runs. The two
  // entries handed over before the error do not appear in the caller's list.
  EXPECT_BALANCED({
    ZYMListValZYMBaseUnknown_var members;
    EXPECT_THROW(QORUtSpecManagement::GetFeaturesHavingInterface(container, "ZYMBaseUnknown", members),
                 ZYMError::ThrowSmartPtr);
    EXPECT_EQ(members.Size(), 0);
  });
}

TEST_F(SpecManagementOwnership, ObjectUuidIsTheUuidsTextAndStaysTheSame) {
  ZYMUnicodeString first;
  ZYMUnicodeString again;
  ZYMUnicodeString other;
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecManagement::GetObjectUUID(ZYMBaseUnknown_var(hole_), first), S_OK);
    EXPECT_EQ(QORUtSpecManagement::GetObjectUUID(ZYMBaseUnknown_var(hole_), again), S_OK);
    EXPECT_EQ(QORUtSpecManagement::GetObjectUUID(ZYMBaseUnknown_var(body_), other), S_OK);
  });
  // regex_match must match the whole text, so braces, spaces or capital letters would fail. The
  // form is 32 lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12, joined by 4 hyphens,
  // 36 characters in all.
  EXPECT_TRUE(std::regex_match(first.Str(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
      << first.Str();
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

TEST_F(SpecManagementOwnership, ObjectUuidFailureLeavesTheTextEmpty) {
  // Two different failures end in the same code: this object does not offer the interface, while
  // the next one offers it but has no UUID to return.
  auto withoutUuid = MakeModelObject({.uuid = false});
  auto nullUuid = MakeModelObject({.uuid = true});  // its UUID query answers null
  EXPECT_CALL(*nullUuid, GetUuid()).WillOnce(Return(nullptr));
  struct Case {
    const char* what;
    ZYMBaseUnknown* object;
  } cases[] = {{"no UUID interface", withoutUuid->AsObject()}, {"no UUID", nullUuid->AsObject()}, {"null", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts non-empty so that the check below tells a text that was cleared from one that was
    // merely left alone.
    ZYMUnicodeString text = "previous";
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::GetObjectUUID(ZYMBaseUnknown_var(c.object), text), E_FAIL));
    EXPECT_EQ(text, "");
  }
}

// Takes one feature through 0, 1 and 2 pointing records, expecting false, true and false: the test
// is for exactly one record, not for at least one.
TEST_F(SpecManagementOwnership, NewExternalRefHasExactlyOnePointingRecord) {
  ZYMISpecObject_var pointed = MakeFeature(document_, kHoleType);
  // The pointing features live in a second document. As locals, they and this document are
  // released before the fixture's destructor runs, so its audit covers them too.
  qor::embedded::Document other = qor::embedded::CreateDocument("Part2");
  ZYMISpecObject_var first = MakeFeature(other, kBodyType);
  ZYMISpecObject_var second = MakeFeature(other, kBodyType);
  EXPECT_FALSE(QORUtSpecManagement::IsNewExternalRef(ZYMBaseUnknown_var(pointed))) << "no record";
  ASSERT_EQ(qor::embedded::AddPointingRecord(pointed, first), S_OK);
  EXPECT_BALANCED(EXPECT_TRUE(QORUtSpecManagement::IsNewExternalRef(ZYMBaseUnknown_var(pointed))));
  ASSERT_EQ(qor::embedded::AddPointingRecord(pointed, second), S_OK);
  EXPECT_FALSE(QORUtSpecManagement::IsNewExternalRef(ZYMBaseUnknown_var(pointed))) << "two records";
  EXPECT_FALSE(QORUtSpecManagement::IsNewExternalRef(ZYMBaseUnknown_var(document_.container))) << "not a feature";
  EXPECT_FALSE(QORUtSpecManagement::IsNewExternalRef(ZYMBaseUnknown_var()));
}

// The implementation object is tested, so any interface pointer of a sketch answers true.
TEST_F(SpecManagementOwnership, PrtSketchIsTheTypeTestOfTheImplementationObject) {
  ZYMISpecObject_var sketch = MakeFeature(document_, kSketchType);
  // A second interface pointer to the same sketch; it must give the same answer as the feature
  // pointer.
  const ZYMIAlias_var sketchAlias(sketch);
  auto withoutImplementation = MakeModelObject();
  // With no implementation object the answer is false, and the type test must not fall back on the
  // object that was passed in, hence the Times(0).
  ON_CALL(*withoutImplementation, GetImpl(_)).WillByDefault(Return(nullptr));
  EXPECT_CALL(*withoutImplementation, IsSubTypeOf(_)).Times(0);
  EXPECT_BALANCED({
    EXPECT_TRUE(QORUtSpecManagement::IsPRTSketch(sketch));
    EXPECT_TRUE(QORUtSpecManagement::IsPRTSketch(sketchAlias));
    EXPECT_FALSE(QORUtSpecManagement::IsPRTSketch(hole_));
    EXPECT_FALSE(QORUtSpecManagement::IsPRTSketch(document_.container)) << "not a feature";
    EXPECT_FALSE(QORUtSpecManagement::IsPRTSketch(nullptr));
    EXPECT_FALSE(QORUtSpecManagement::IsPRTSketch(withoutImplementation->AsObject()));
  });
}

// Every platform operation of the services fails in turn, on the modeler.
TEST_F(SpecManagementOwnership, EveryFailingOperationLeavesEveryCountBalanced) {
  ZYMISpecObject_var sketch = MakeFeature(document_, kSketchType);
  const ZYMBaseUnknown_var hole(hole_);
  const ZYMBaseUnknown_var container(document_.container);
  // The result is compared with 0 so that a sweep in which no operation failed cannot pass
  // unnoticed. Return values are discarded because only the reference balance matters here.
  // IID_ZYMIContainer is asked for because no ancestor offers it, which makes the walk visit the
  // whole chain.
  EXPECT_GT(qor::test::ExpectBalancedOnEveryFailingOperation([&] {
              (void)QORUtSpecManagement::GetContainer(hole_);
              (void)QORUtSpecManagement::GetContainer(document_.container);
              (void)QORUtSpecManagement::GetOwner(hole_);
              (void)QORUtSpecManagement::GetOwnerWithInterface(hole_, IID_ZYMIContainer);
              (void)QORUtSpecManagement::IsInContainer(hole, document_.container);
              (void)QORUtSpecManagement::GetFirstMatchingObject(document_.container, IID_ZYMIPrtPart);
              // Local to the lambda, so each run starts with an empty list and gives back what it
              // collected before the run ends.
              ZYMListValZYMBaseUnknown_var members;
              (void)QORUtSpecManagement::GetFeaturesHavingInterface(container, "ZYMISpecObject", members);
              ZYMUnicodeString uuid;
              (void)QORUtSpecManagement::GetObjectUUID(hole, uuid);
              (void)QORUtSpecManagement::IsNewExternalRef(hole);
              (void)QORUtSpecManagement::IsPRTSketch(sketch);
            }),
            0);
}

TEST_F(SpecManagementOwnership, PlatformErrorsPassToTheCallerAfterEveryReleaseIsDone) {
  // Used for the two member listings, which need a container. The other services are tested on
  // `feature`, because GetContainer answers a container with itself and would never reach the
  // query that throws.
  auto broken = MakeModelObject({.specObject = true, .container = true, .uuid = true});
  // The return types are spelled out because a lambda without a return statement would deduce void
  // and not fit the mocked signature.
  ON_CALL(*broken, GetFeatContainer()).WillByDefault([]() -> ZYMVar<ZYMIContainer> { Fail("container"); });
  ON_CALL(*broken, GetFather()).WillByDefault([]() -> ZYMISpecObject* { Fail("father"); });
  ON_CALL(*broken, GetPointing(_)).WillByDefault([](ZYMListPtrZYMSpecPointing&) -> HRESULT { Fail("pointing"); });
  ON_CALL(*broken, IsSubTypeOf(_)).WillByDefault([](const ZYMUnicodeString&) -> int { Fail("type"); });
  ON_CALL(*broken, GetUuid()).WillByDefault([]() -> const ZYMUuid* { Fail("uuid"); });
  ON_CALL(*broken, ListMembers(_, _)).WillByDefault([](const char*, _SEQUENCE_ZYMBaseUnknown_ptr&) -> HRESULT {
    Fail("listing");
  });
  auto feature = MakeModelObject({.uuid = true});
  ON_CALL(*feature, GetFeatContainer()).WillByDefault([]() -> ZYMVar<ZYMIContainer> { Fail("container"); });
  ON_CALL(*feature, GetFather()).WillByDefault([]() -> ZYMISpecObject* { Fail("father"); });
  ON_CALL(*feature, GetPointing(_)).WillByDefault([](ZYMListPtrZYMSpecPointing&) -> HRESULT { Fail("pointing"); });
  ON_CALL(*feature, IsSubTypeOf(_)).WillByDefault([](const ZYMUnicodeString&) -> int { Fail("type"); });
  ON_CALL(*feature, GetUuid()).WillByDefault([]() -> const ZYMUuid* { Fail("uuid"); });
  auto child = MakeModelObject();
  child->AnswerFather(feature.get());  // the walk asks the failing father for its own father
  const ZYMBaseUnknown_var object(feature->AsObject());
  ZYMUnicodeString text;
  ZYMListValZYMBaseUnknown_var members;
  using Error = ZYMError::ThrowSmartPtr;
  // EXPECT_THROW sits inside EXPECT_BALANCED so that the error is caught before the references are
  // compared; nested the other way round, the exception would skip the comparison.
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::GetContainer(feature->AsObject()), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::GetOwner(feature->AsObject()), Error));
  // The first step succeeds, as child answers `feature`. That object does not offer the alias
  // interface, so the walk asks it for its father and the error is raised while the walk still
  // holds a reference to it.
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::GetOwnerWithInterface(child->AsObject(), IID_ZYMIAlias), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::IsInContainer(object, document_.container), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::GetObjectUUID(object, text), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::IsNewExternalRef(object), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::IsPRTSketch(feature->AsObject()), Error));
  // An error from the listing itself is passed on; it is not turned into the empty handle or the
  // E_FAIL that an object without a container interface gets.
  EXPECT_BALANCED(
      EXPECT_THROW(QORUtSpecManagement::GetFirstMatchingObject(broken->AsObject(), IID_ZYMISpecObject), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(broken->AsObject()),
                                                                               "ZYMISpecObject", members),
                               Error));
}

}  // namespace
