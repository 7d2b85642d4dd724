// Descriptions, names and aliases: the texts on mocks whose class, implementation, name, alias and
// owner a test chooses, and the same services on the embedded modeler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FaultSweep.h"
#include "LifecycleModel.h"
#include "MockModelObject.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"

using qor::test::kBodyType;
using qor::test::kHoleType;
using qor::test::MakeFeature;
using qor::test::MakeModelObject;
using qor::test::MockModelObject;
using qor::test::NiceModelObject;
using ::testing::_;
using ::testing::Return;

namespace {

// The two switches are independent: this one gates Describe and the next one gates Describe3.
// Turning on one must leave the other service answering an empty text.
constexpr const char* kDescribeSwitch = "Enable ::Describe";
constexpr const char* kOwnerDescribeSwitch = "Enable SM Describe";

// QORSpecDump takes an object as a plain number. The cast goes through intptr_t, an integer type
// wide enough for a pointer, and is then widened to long long. The number holds no reference, so
// the caller must keep the object alive until the dump returns.
long long AddressOf(ZYMBaseUnknown* object) { return static_cast<long long>(reinterpret_cast<std::intptr_t>(object)); }

// Switches start off in every test and are put back off afterwards; the debug output is recorded.
class SpecManagementDescriptions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qor::test::DefineLifecycleStartups(); }
  SpecManagementDescriptions() {
    SetSwitches(false, false);
    // The sink captures this fixture and writes into output_, so it must not outlive the test. The
    // destructor takes it out for that reason.
    qor::embedded::SetDebugOutputSink([this](const std::string& text) { output_.push_back(text); });
  }
  ~SpecManagementDescriptions() override {
    // The sink goes first, while output_ still exists. Members are destroyed after this body, and
    // a sink left in place would push later debug output into a destroyed vector.
    qor::embedded::SetDebugOutputSink({});
    SetSwitches(false, false);
  }
  // Both switches are written on each call, so a call fixes the complete state and nothing carries
  // over from an earlier one.
  static void SetSwitches(bool describe, bool ownerDescribe) {
    qor::embedded::SetDebugSwitch(kDescribeSwitch, describe);
    qor::embedded::SetDebugSwitch(kOwnerDescribeSwitch, ownerDescribe);
  }

  // A mocked feature of implementation class "FeatureImpl" named name, with an alias when given.
  static ZYMVar<NiceModelObject> Described(const char* name, const char* alias, bool feature = true) {
    // A null alias and an empty one are different cases: null leaves the alias interface out,
    // while "" offers it with an empty text. With feature set to false the mock still has a name
    // to answer but does not offer the feature interface, so a name appearing in a text would show
    // that the interface was not checked.
    auto object = MakeModelObject({.specObject = feature, .alias = alias != nullptr}, "FeatureImpl");
    ON_CALL(*object, GetDisplayName()).WillByDefault(Return(ZYMUnicodeString(name)));
    if (alias) ON_CALL(*object, GetAlias()).WillByDefault(Return(ZYMUnicodeString(alias)));
    return object;
  }

  // One element per call of the sink, in order, so a test can check how the output was split as
  // well as what it says.
  std::vector<std::string> output_;
};

// Switched off, Describe and Describe3 do not touch the object at all.
TEST_F(SpecManagementDescriptions, DescribeTextsAreEmptyWhileTheirSwitchIsOff) {
  // A StrictMock fails the test on any mocked call that has no expectation, and none is set here.
  // The alias interface is offered so that there would be something to ask for.
  auto object = ZYMCreate<::testing::StrictMock<MockModelObject>>(MockModelObject::Offers{.alias = true});
  const ZYMBaseUnknown_var handle(object->AsObject());
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecManagement::Describe(handle), "");
    EXPECT_EQ(QORUtSpecManagement::Describe3(handle), "");
  });
}

// Each separator depends on the interface, not on the text behind it: ": " comes with the feature
// interface and "--" with the alias interface. In the last row both are offered with empty texts,
// so "FeatureImpl" + ": " + "" + "--" + "" gives "FeatureImpl: --".
TEST_F(SpecManagementDescriptions, DescribeIsClassThenNameThenAlias) {
  SetSwitches(true, false);
  struct Case {
    const char* name;
    const char* alias;  // null: no alias interface
    bool feature;
    const char* expected;
  } cases[] = {
      {"Hole.2", "Drill", true, "FeatureImpl: Hole.2--Drill"},
      {"Hole.2", nullptr, true, "FeatureImpl: Hole.2"},
      {"Hole.2", "", true, "FeatureImpl: Hole.2--"},
      {"", "Drill", false, "FeatureImpl--Drill"},
      {"", nullptr, false, "FeatureImpl"},
      {"", "", true, "FeatureImpl: --"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The interfaces on offer are chosen when the mock is made, so each row needs its own object.
    auto object = Described(c.name, c.alias, c.feature);
    const ZYMBaseUnknown_var handle(object->AsObject());
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::Describe(handle), c.expected));
    EXPECT_EQ(QORUtSpecManagement::Describe3(handle), "") << "Describe3 has its own switch";
  }
}

// The implementation's class is described, not the class the handle's pointer reports.
TEST_F(SpecManagementDescriptions, DescribeNamesTheImplementationsClass) {
  // Both switches are on, so the empty texts expected below come from the missing object or
  // implementation and not from a switch.
  SetSwitches(true, true);
  auto implementation = Described("Hole.2", nullptr);
  // The extension has its own class name but hands out the other object as its implementation.
  // Both answer the same display name, so the expected text turns on the class alone.
  auto extension = MakeModelObject({.specObject = true}, "HoleExtension");
  ON_CALL(*extension, GetImpl(_)).WillByDefault(Return(implementation->AsObject()));
  ON_CALL(*extension, GetDisplayName()).WillByDefault(Return(ZYMUnicodeString("Hole.2")));
  // The orphan has a name and an alias, yet its text is empty: a missing implementation suppresses
  // the whole description, not just the class.
  auto orphan = Described("Hole.2", "Drill");
  ON_CALL(*orphan, GetImpl(_)).WillByDefault(Return(nullptr));
  const ZYMBaseUnknown_var orphanHandle(orphan->AsObject());
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecManagement::Describe(ZYMBaseUnknown_var(extension->AsObject())), "FeatureImpl: Hole.2");
    EXPECT_EQ(QORUtSpecManagement::Describe(orphanHandle), "") << "no implementation object";
    EXPECT_EQ(QORUtSpecManagement::Describe3(orphanHandle), "");
    EXPECT_EQ(QORUtSpecManagement::Describe(ZYMBaseUnknown_var()), "");
    EXPECT_EQ(QORUtSpecManagement::Describe3(ZYMBaseUnknown_var()), "");
  });
}

// The owner's part is "---Owner:" followed by the owner's own class and name. Each hole carries
// the alias "Drill" so that the expected texts also prove it is left out.
TEST_F(SpecManagementDescriptions, Describe3AddsTheOwnerAndNoAlias) {
  SetSwitches(false, true);
  auto body = MakeModelObject({.specObject = true}, "BodyImpl");
  ON_CALL(*body, GetDisplayName()).WillByDefault(Return(ZYMUnicodeString("Body.1")));
  // This owner can be handed out as a ZYMISpecObject pointer although it does not offer that
  // interface when asked. Its part then stops after the class, without ": " and a name.
  auto bareOwner = MakeModelObject({.specObject = false}, "BodyImpl");
  auto unimplementedOwner = MakeModelObject({.specObject = true}, "BodyImpl");
  // An owner without an implementation drops the complete owner part, separator included, so the
  // result equals that of a hole with no owner.
  ON_CALL(*unimplementedOwner, GetImpl(_)).WillByDefault(Return(nullptr));
  struct Case {
    ZYMISpecObject* owner;
    const char* expected;
  } cases[] = {
      {body.get(), "FeatureImpl: Hole.2---Owner:BodyImpl: Body.1"},
      {static_cast<ZYMISpecObject*>(bareOwner.get()), "FeatureImpl: Hole.2---Owner:BodyImpl"},
      {unimplementedOwner.get(), "FeatureImpl: Hole.2"},
      {nullptr, "FeatureImpl: Hole.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto hole = Described("Hole.2", "Drill");
    hole->AnswerFather(c.owner);
    const ZYMBaseUnknown_var handle(hole->AsObject());
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::Describe3(handle), c.expected));
    EXPECT_EQ(QORUtSpecManagement::Describe(handle), "") << "Describe has its own switch";
  }
}

TEST_F(SpecManagementDescriptions, DescriptionsOfModelFeatures) {
  SetSwitches(true, true);
  const qor::embedded::Document document = qor::embedded::CreateDocument("Part1");
  ZYMISpecObject_var body = MakeFeature(document, kBodyType, "Body.1");
  ZYMISpecObject_var hole = MakeFeature(document, kHoleType, "Hole.2");
  // Appending the hole to the body's list is what makes the body its owner. Describe3 of the hole
  // therefore goes on to "LifecycleBody: Body.1", while the body, which has no owner, ends after
  // its own name.
  ASSERT_EQ(QORUtSpecAccess::AppendFeature(body, "Holes", hole), S_OK);
  ASSERT_EQ(QORUtSpecManagement::SetAlias(ZYMBaseUnknown_var(hole), "Drill"), S_OK);
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecManagement::Describe(ZYMBaseUnknown_var(hole)), "LifecycleHole: Hole.2--Drill");
    EXPECT_EQ(QORUtSpecManagement::Describe3(ZYMBaseUnknown_var(hole)),
              "LifecycleHole: Hole.2---Owner:LifecycleBody: Body.1");
    EXPECT_EQ(QORUtSpecManagement::Describe3(ZYMBaseUnknown_var(body)), "LifecycleBody: Body.1");
  });
}

// The dump needs no switch and writes exactly two pieces: the text, then a line feed.
TEST_F(SpecManagementDescriptions, SpecDumpWritesTheDescriptionAndALineFeed) {
  // The fixture has left both switches off, so the text recorded here shows that the dump does not
  // depend on them.
  auto object = Described("Hole.2", "Drill");
  EXPECT_BALANCED(QORSpecDump(AddressOf(object->AsObject())));
  EXPECT_EQ(output_, (std::vector<std::string>{"FeatureImpl: Hole.2--Drill", "\n"}));
  // The dump was given a bare address, so it must hand back any reference it takes. The one left
  // belongs to the object variable.
  EXPECT_EQ(ZYMGetRefCount(object->AsObject()), 1u);
}

// Address 0 stands for no object. For the orphan even the line feed is missing: it follows a
// description and is not written alone.
TEST_F(SpecManagementDescriptions, SpecDumpWritesNothingWithoutAnObjectOrImplementation) {
  auto orphan = Described("Hole.2", "Drill");
  ON_CALL(*orphan, GetImpl(_)).WillByDefault(Return(nullptr));
  EXPECT_BALANCED({
    QORSpecDump(0);
    QORSpecDump(AddressOf(orphan->AsObject()));
  });
  EXPECT_TRUE(output_.empty());
}

TEST_F(SpecManagementDescriptions, Describe2FillsTheOutputsAskedForWithThePiecesFound) {
  auto implementation = Described("Hole.2", "Drill");
  // The extension and its implementation differ in class, so exchanging the first two outputs
  // would be noticed.
  auto extension = MakeModelObject({.specObject = true, .alias = true}, "HoleExtension");
  ON_CALL(*extension, GetImpl(_)).WillByDefault(Return(implementation->AsObject()));
  ON_CALL(*extension, GetDisplayName()).WillByDefault(Return(ZYMUnicodeString("Hole.2")));
  ON_CALL(*extension, GetAlias()).WillByDefault(Return(ZYMUnicodeString("Drill")));
  ZYMUnicodeString reported, implementationClass, name, alias;
  // Both switches are still off: unlike Describe and Describe3, this service fills its outputs
  // regardless of them.
  EXPECT_BALANCED(QORUtSpecManagement::Describe2(ZYMBaseUnknown_var(extension->AsObject()), &reported,
                                                 &implementationClass, &name, &alias));
  EXPECT_EQ(reported, "HoleExtension");
  EXPECT_EQ(implementationClass, "FeatureImpl");
  EXPECT_EQ(name, "Hole.2");
  EXPECT_EQ(alias, "Drill");
  // Null outputs are skipped.
  EXPECT_BALANCED(
      QORUtSpecManagement::Describe2(ZYMBaseUnknown_var(extension->AsObject()), nullptr, nullptr, nullptr, nullptr));
}

TEST_F(SpecManagementDescriptions, Describe2LeavesAnOutputWhosePieceIsMissingAsTheCallerSetIt) {
  auto bare = MakeModelObject({.specObject = false, .alias = false}, "Bare");
  ON_CALL(*bare, GetImpl(_)).WillByDefault(Return(nullptr));
  // The outputs start with distinct texts, so one left alone can be told from one that was
  // emptied. The reported class needs no implementation and is the single output written: "r"
  // becomes "Bare" and the other three stay.
  ZYMUnicodeString reported = "r", implementationClass = "i", name = "n", alias = "a";
  EXPECT_BALANCED(QORUtSpecManagement::Describe2(ZYMBaseUnknown_var(bare->AsObject()), &reported, &implementationClass,
                                                 &name, &alias));
  EXPECT_EQ(reported, "Bare");
  EXPECT_EQ(implementationClass, "i");
  EXPECT_EQ(name, "n");
  EXPECT_EQ(alias, "a");
  // The reported output still holds "Bare" from the call before, which is what the empty handle
  // must leave in place.
  QORUtSpecManagement::Describe2(ZYMBaseUnknown_var(), &reported, &implementationClass, &name, &alias);
  EXPECT_EQ(reported, "Bare") << "an empty handle touches no output";
}

// Reading gives no error: a missing interface and an empty handle both answer an empty text, so a
// caller cannot tell the two apart from the result. SetAlias, by contrast, answers E_FAIL for
// both.
TEST_F(SpecManagementDescriptions, DisplayNameAndAliasAreEmptyWhereThereIsNone) {
  auto bare = MakeModelObject({.specObject = false, .alias = false});
  const ZYMBaseUnknown_var handle(bare->AsObject());
  auto named = Described("Hole.2", "Drill");
  const ZYMBaseUnknown_var namedHandle(named->AsObject());
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecManagement::GetDisplayName(namedHandle), "Hole.2");
    EXPECT_EQ(QORUtSpecManagement::GetAlias(namedHandle), "Drill");
    EXPECT_EQ(QORUtSpecManagement::GetDisplayName(handle), "");
    EXPECT_EQ(QORUtSpecManagement::GetAlias(handle), "");
    EXPECT_EQ(QORUtSpecManagement::GetDisplayName(ZYMBaseUnknown_var()), "");
    EXPECT_EQ(QORUtSpecManagement::GetAlias(ZYMBaseUnknown_var()), "");
  });
}

TEST_F(SpecManagementDescriptions, SetAliasWritesThroughTheAliasInterfaceOnly) {
  auto aliased = Described("Hole.2", "Drill");
  // The mock goes on answering "Drill" whatever is written to it, so the write is checked by the
  // call and its argument instead of by reading the alias back.
  EXPECT_CALL(*aliased, SetAlias(ZYMUnicodeString("Counterbore"))).Times(1);
  auto bare = MakeModelObject({.alias = false});
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecManagement::SetAlias(ZYMBaseUnknown_var(aliased->AsObject()), "Counterbore"), S_OK);
    EXPECT_EQ(QORUtSpecManagement::SetAlias(ZYMBaseUnknown_var(bare->AsObject()), "Counterbore"), E_FAIL);
    EXPECT_EQ(QORUtSpecManagement::SetAlias(ZYMBaseUnknown_var(), "Counterbore"), E_FAIL);
  });
}

// The second object's alias gets a dot and the first's; the first never changes.
TEST_F(SpecManagementDescriptions, DisambiguateAppendsTheFirstAliasToTheSecond) {
  const qor::embedded::Document document = qor::embedded::CreateDocument("Part1");
  const ZYMBaseUnknown_var body(MakeFeature(document, kBodyType));
  const ZYMBaseUnknown_var hole(MakeFeature(document, kHoleType));
  ASSERT_EQ(QORUtSpecManagement::SetAlias(body, "Body"), S_OK);
  ASSERT_EQ(QORUtSpecManagement::SetAlias(hole, "Hole"), S_OK);
  // The argument order decides which object changes: the second's "Hole", a dot and the first's
  // "Body" give "Hole.Body".
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::Disambiguate(body, hole), S_OK));
  EXPECT_EQ(QORUtSpecManagement::GetAlias(hole), "Hole.Body");
  // The service is not idempotent. It starts from the alias as it now stands, so the second call
  // turns "Hole.Body" into "Hole.Body.Body".
  EXPECT_EQ(QORUtSpecManagement::Disambiguate(body, hole), S_OK);
  EXPECT_EQ(QORUtSpecManagement::GetAlias(hole), "Hole.Body.Body");
  EXPECT_EQ(QORUtSpecManagement::GetAlias(body), "Body");
  // Equal aliases are joined all the same.
  ASSERT_EQ(QORUtSpecManagement::SetAlias(body, "Same"), S_OK);
  ASSERT_EQ(QORUtSpecManagement::SetAlias(hole, "Same"), S_OK);
  EXPECT_EQ(QORUtSpecManagement::Disambiguate(body, hole), S_OK);
  EXPECT_EQ(QORUtSpecManagement::GetAlias(hole), "Same.Same");
}

TEST_F(SpecManagementDescriptions, DisambiguateWithAnObjectWithoutAliasChangesNothing) {
  auto aliased = Described("Hole.2", "Hole");
  // This covers all three calls below. The aliased object is the second argument in two of them,
  // where a write made before the first alias was checked would land on it.
  EXPECT_CALL(*aliased, SetAlias(_)).Times(0);
  auto bare = MakeModelObject({.alias = false});
  const ZYMBaseUnknown_var aliasedHandle(aliased->AsObject());
  const ZYMBaseUnknown_var bareHandle(bare->AsObject());
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecManagement::Disambiguate(bareHandle, aliasedHandle), E_FAIL) << "first without alias";
    EXPECT_EQ(QORUtSpecManagement::Disambiguate(aliasedHandle, bareHandle), E_FAIL) << "second without alias";
    EXPECT_EQ(QORUtSpecManagement::Disambiguate(ZYMBaseUnknown_var(), aliasedHandle), E_FAIL);
  });
}

// Every platform operation of the services fails in turn, on the modeler with both switches on.
TEST_F(SpecManagementDescriptions, EveryFailingOperationLeavesEveryCountBalanced) {
  // With the switches off, Describe and Describe3 would return before touching the object, and the
  // sweep would never reach the operations inside them.
  SetSwitches(true, true);
  const qor::embedded::Document document = qor::embedded::CreateDocument("Part1");
  ZYMISpecObject_var body = MakeFeature(document, kBodyType);
  ZYMISpecObject_var hole = MakeFeature(document, kHoleType);
  // The link gives the hole an owner, so Describe3 also runs its queries on the owner.
  ASSERT_EQ(QORUtSpecAccess::AppendFeature(body, "Holes", hole), S_OK);
  // The handles are made outside the swept function, so the injected failures fall on the services
  // and not on the set-up.
  const ZYMBaseUnknown_var first(body);
  const ZYMBaseUnknown_var second(hole);
  // The function is run again for each failure, on the same two features. SetAlias puts the alias
  // back to "Hole" ahead of Disambiguate, so the text does not grow from one completed run to the
  // next.
  EXPECT_GT(qor::test::ExpectBalancedOnEveryFailingOperation([&] {
              (void)QORUtSpecManagement::Describe(second);
              (void)QORUtSpecManagement::Describe3(second);
              // The texts are local to the run, so they are released when it ends, also when a
              // failure throws past them.
              ZYMUnicodeString reported, implementation, name, alias;
              QORUtSpecManagement::Describe2(second, &reported, &implementation, &name, &alias);
              QORSpecDump(AddressOf(second.get()));
              (void)QORUtSpecManagement::GetDisplayName(second);
              (void)QORUtSpecManagement::GetAlias(second);
              (void)QORUtSpecManagement::SetAlias(second, "Hole");
              (void)QORUtSpecManagement::Disambiguate(first, second);
            }),
            0);
}

TEST_F(SpecManagementDescriptions, PlatformErrorsPassToTheCallerAfterEveryReleaseIsDone) {
  // Describe and Describe3 must be switched on here, or they would return an empty text without
  // making the calls that throw.
  SetSwitches(true, true);
  // Three mocks fail at different steps: this one on reading its name or alias and on writing,
  // child on the owner query alone, and aliased on the write alone. That ties each error expected
  // below to the step it comes from.
  auto broken = Described("Hole.2", "Drill");
  ON_CALL(*broken, GetDisplayName()).WillByDefault([]() -> ZYMUnicodeString { ZYMThrowError("TestError", "name"); });
  ON_CALL(*broken, GetAlias()).WillByDefault([]() -> ZYMUnicodeString { ZYMThrowError("TestError", "alias"); });
  ON_CALL(*broken, SetAlias(_)).WillByDefault([](const ZYMUnicodeString&) { ZYMThrowError("TestError", "write"); });
  auto child = Described("Hole.3", "Other");
  ON_CALL(*child, GetFather()).WillByDefault([]() -> ZYMISpecObject* { ZYMThrowError("TestError", "father"); });
  auto aliased = Described("Hole.4", "Drill");
  ON_CALL(*aliased, SetAlias(_)).WillByDefault([](const ZYMUnicodeString&) { ZYMThrowError("TestError", "write"); });
  // These references are taken before the balance checks, so what is counted inside them is the
  // services' own doing.
  const ZYMBaseUnknown_var handle(broken->AsObject());
  const ZYMBaseUnknown_var childHandle(child->AsObject());
  const ZYMBaseUnknown_var aliasedHandle(aliased->AsObject());
  ZYMUnicodeString name;
  using Error = ZYMError::ThrowSmartPtr;
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::Describe(handle), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::Describe3(handle), Error));
  // The child's name can be read, so this error comes from the owner query, whereas the call
  // before fails on the name.
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::Describe3(childHandle), Error));
  // The name is the one output asked for, so it is the name query that throws.
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::Describe2(handle, nullptr, nullptr, &name, nullptr), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORSpecDump(AddressOf(broken->AsObject())), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::GetDisplayName(handle), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::GetAlias(handle), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::SetAlias(handle, "x"), Error));
  // Here reading the second object's alias fails. In the next call both aliases can be read,
  // "Other" and "Drill", and it is the write to the second object that throws.
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::Disambiguate(aliasedHandle, handle), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecManagement::Disambiguate(childHandle, aliasedHandle), Error));
}

}  // namespace
