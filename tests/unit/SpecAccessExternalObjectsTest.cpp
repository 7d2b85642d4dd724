// External-object services: over a mocked feature, the platform calls each makes (positions, keys,
// removals), its result codes on every path and what it does to the caller's receiver or list;
// over the embedded modeler, that objects attached, listed and removed are the objects given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "MockFeature.h"
#include "QOREmbeddedModel.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "TestSupport.h"

using qor::test::kPlatformRefusal;
using qor::test::MockFeature;
using qor::test::NiceFeature;
using qor::test::ReportRecorder;
using qor::test::WithoutAttributeAccess;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrEq;

namespace {

constexpr HRESULT kOtherRefusal = static_cast<HRESULT>(0x80040202);

// The temporary that CreateExternalObject returns lives until the end of the full expression, so
// the handle is built while the object still exists. Afterwards the returned handle is the sole
// owner, which the modeler tests rely on when they expect a reference count of 1.
ZYMBaseUnknown_var Linkable(const char* identifier) {
  return ZYMBaseUnknown_var(qor::embedded::CreateExternalObject(identifier).get());
}

// Matches a linkable-object handle on the same object as `object`.
auto IsLinkTo(const ZYMBaseUnknown_var& object) {
  // The handle is captured by value, so the matcher keeps its own reference on the object for as
  // long as the expectation exists. The comparison runs between two handle types and asks whether
  // they designate the same object.
  return ::testing::Truly([object](const ZYMILinkableObject_var& linkable) { return linkable == object; });
}

// A feature whose external-object attribute (of kind 1, writes refused by its access check) holds
// `held` at positions 1, 2, ...; a null entry is a position whose read fails, after leaving an
// object in the out pointer all the same (the service must give that reference back).
class HoldingFeature {
 public:
  // The default actions set here capture `this`, so a HoldingFeature has to stay where it was
  // built. Tests put their EXPECT_CALLs on top of these defaults; an expectation without an action
  // of its own still answers from them.
  explicit HoldingFeature(std::vector<ZYMBaseUnknown_var> held) : held_(std::move(held)) {
    feature->AnswerKey(1);
    // A refusing check makes the write guard report while the write goes ahead, so the number of
    // reports tells how many guarded writes were made.
    ON_CALL(*feature, CheckSetting1()).WillByDefault(Return(false));
    // The size is computed once, here. A mocked RemoveListElement changes neither this count nor
    // the positions read below, so a test sees the same list before and after a removal. The typed
    // matcher pins the call to the form that takes a key.
    ON_CALL(*feature, GetListSize(::testing::Matcher<ZYMISpecAttrKey*>(feature->key.get())))
        .WillByDefault(Return(static_cast<int>(held_.size())));
    ON_CALL(*feature, GetExternalObject(feature->key.get(), 0, _, _))
        .WillByDefault([this](ZYMISpecAttrKey*, int, ZYMBaseUnknown** out, int position) -> HRESULT {
          // Positions run from 1 to the count. Outside that range the out pointer is left as it
          // was, and with an empty list every position is refused.
          if (position < 1 || position > static_cast<int>(held_.size())) return E_INVALIDARG;
          const ZYMBaseUnknown_var& object = held_[static_cast<std::size_t>(position - 1)];
          // The copy takes a reference of its own and Detach hands exactly that one to the caller,
          // who must release it. For a null entry the reference is on `stray_`, and it comes
          // together with a failure code.
          ZYMBaseUnknown_var handedOut = object ? object : stray_;
          *out = handedOut.Detach();
          return object ? S_OK : kPlatformRefusal;
        });
  }
  ZYMBaseUnknown* AsFeature() { return feature->AsFeature(); }

  // Declared before the objects, so the mock exists when the constructor body sets its defaults
  // and is released after them.
  ZYMVar<NiceFeature> feature = ZYMCreate<NiceFeature>(MockFeature::Offers{.accessCheck = true});

 private:
  std::vector<ZYMBaseUnknown_var> held_;
  ZYMBaseUnknown_var stray_ = Linkable("stray");
};

// --- Single writes ------------------------------------------------------------------------------

TEST(SpecAccessExternalObjects, SingleWritesAreGuardedAndPassTheLinkableObjectAndPosition) {
  // The recorder counts the reports raised while it lives, here one for each guarded write.
  ReportRecorder reports;
  HoldingFeature holder({});
  const ZYMBaseUnknown_var object = Linkable("bolt");
  {
    // The first two expectations are identical, because an append and a set at position 0 make the
    // same platform call; the order decides which answer each one gets. Outside a sequence the
    // later one would match both calls, and the second call would exceed its single answer.
    InSequence inOrder;
    EXPECT_CALL(*holder.feature, SetExternalObject(StrEq("Links"), IsLinkTo(object), 0, false)).WillOnce(Return(S_OK));
    EXPECT_CALL(*holder.feature, SetExternalObject(StrEq("Links"), IsLinkTo(object), 0, false))
        .WillOnce(Return(kPlatformRefusal));
    // Position 2 reaches the platform as given, and S_FALSE, a success code other than S_OK, comes
    // back without being turned into S_OK.
    EXPECT_CALL(*holder.feature, SetExternalObject(StrEq("Links"), IsLinkTo(object), 2, false))
        .WillOnce(Return(S_FALSE));
  }
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::AppendExternalObject(holder.AsFeature(), "Links", object), S_OK);
    EXPECT_EQ(QORUtSpecAccess::SetExternalObject(holder.AsFeature(), "Links", object, 0), kPlatformRefusal);
    EXPECT_EQ(QORUtSpecAccess::SetExternalObject(holder.AsFeature(), "Links", object, 2), S_FALSE);
  });
  // Three writes give three reports, although the platform refused the second: the guard's report
  // does not depend on the outcome of the write.
  EXPECT_EQ(reports.Count(), 3u);
}

// An object without the linkable interface and an empty handle get the same answer, E_INVALIDARG,
// as a feature without attribute access. The first two calls go to a feature that could be
// written, which is why the ban on platform writes is set on that one.
TEST(SpecAccessExternalObjects, SingleWritesRefuseAnObjectThatIsNotLinkableOrAFeatureWithoutAccess) {
  auto notLinkable = ZYMCreate<NiceFeature>();
  auto feature = ZYMCreate<NiceFeature>();
  auto object = WithoutAttributeAccess();
  EXPECT_CALL(*feature, SetExternalObject(_, _, _, _)).Times(0);
  const ZYMBaseUnknown_var linkable = Linkable("bolt");
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::AppendExternalObject(feature->AsFeature(), "Links", notLinkable->AsFeature()),
              E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetExternalObject(feature->AsFeature(), "Links", ZYMBaseUnknown_var(), 1), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::AppendExternalObject(object->AsFeature(), "Links", linkable), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::SetExternalObject(object->AsFeature(), "Links", linkable, 1), E_INVALIDARG);
  });
}

// --- Single read --------------------------------------------------------------------------------

TEST(SpecAccessExternalObjects, ReadStoresTheObjectAtTheCallersPositionAndReturnsTheReadsCode) {
  // Kept in a named handle so that the object received can be compared with the very object
  // stored.
  const ZYMBaseUnknown_var first = Linkable("first");
  HoldingFeature holder({first, Linkable("second")});
  // No action is given, so the call is counted here but answered by HoldingFeature's default,
  // which hands out the object at position 1. The fourth argument shows that the caller's position
  // is passed on without an offset.
  EXPECT_CALL(*holder.feature, GetExternalObject(holder.feature->key.get(), 0, _, 1));
  EXPECT_BALANCED({
    ZYMBaseUnknown_var received;
    EXPECT_EQ(QORUtSpecAccess::GetExternalObject(holder.AsFeature(), "Links", received, 1), S_OK);
    EXPECT_TRUE(received == first);
  });
}

TEST(SpecAccessExternalObjects, ReadOfNoObjectEmptiesTheReceiver) {
  auto feature = ZYMCreate<NiceFeature>();
  feature->AnswerKey(0);
  // Return leaves the out pointer alone, so the read succeeds without an object. S_FALSE is a
  // success, so the result is stored all the same and the receiver's previous object gives way to
  // an empty handle. A failed read, by contrast, leaves the receiver as it was.
  EXPECT_CALL(*feature, GetExternalObject(feature->key.get(), 0, _, 0)).WillOnce(Return(S_FALSE));
  EXPECT_BALANCED({
    ZYMBaseUnknown_var received = Linkable("previous");
    EXPECT_EQ(QORUtSpecAccess::GetExternalObject(feature->AsFeature(), "Link", received, 0), S_FALSE);
    EXPECT_FALSE(received);
  });
}

// No attribute access, no such attribute, or a failed read (which handed out an object anyway):
// the receiver keeps what it held.
TEST(SpecAccessExternalObjects, RefusedOrFailedReadLeavesTheReceiverUntouched) {
  auto object = WithoutAttributeAccess();
  auto unknownName = ZYMCreate<NiceFeature>();
  // Without a key for the name there is nothing to read from, so the service has to answer before
  // it reaches the platform's read.
  EXPECT_CALL(*unknownName, GetExternalObject(_, _, _, _)).Times(0);
  // The single null entry makes the read at position 1 fail after handing out the stray object.
  // This is the case where the service must both release a reference and keep the receiver
  // unchanged.
  HoldingFeature failing({ZYMBaseUnknown_var()});
  // The cases hold raw pointers and own nothing; the handles declared above keep the features
  // alive during the loop.
  struct Case {
    const char* what;
    ZYMBaseUnknown* feature;
    HRESULT expected;
  } cases[] = {{"no attribute access", object->AsFeature(), E_INVALIDARG},
               {"no such attribute", unknownName->AsFeature(), E_INVALIDARG},
               {"failed read", failing.AsFeature(), kPlatformRefusal}};
  const ZYMBaseUnknown_var previous = Linkable("previous");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refilled on each turn, so that a receiver changed by one case cannot hide or cause a failure
    // in the next.
    ZYMBaseUnknown_var received = previous;
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::GetExternalObject(c.feature, "Links", received, 1), c.expected));
    EXPECT_TRUE(received == previous);
  }
}

// --- List read ----------------------------------------------------------------------------------

TEST(SpecAccessExternalObjects, ListReadAppendsTheReadableObjectsInOrderAfterTheCallersOwn) {
  const ZYMBaseUnknown_var a = Linkable("a");
  const ZYMBaseUnknown_var b = Linkable("b");
  const ZYMBaseUnknown_var c = Linkable("c");
  // The read at position 2 fails and is skipped without affecting the result: positions 1, 3 and 4
  // give a, b and c, which land after own1 and own2, and the answer is still S_OK.
  HoldingFeature holder({a, ZYMBaseUnknown_var(), b, c});
  const ZYMBaseUnknown_var own1 = Linkable("own1");
  const ZYMBaseUnknown_var own2 = Linkable("own2");
  EXPECT_BALANCED({
    ZYMListValZYMBaseUnknown_var objects{own1, own2};
    EXPECT_EQ(QORUtSpecAccess::GetExternalObjectArr(holder.AsFeature(), "Links", objects), S_OK);
    EXPECT_EQ(objects, (ZYMListValZYMBaseUnknown_var{own1, own2, a, b, c}));
  });
}

TEST(SpecAccessExternalObjects, ListReadFailsWithoutAttributeAccessOrAttributeAndLeavesTheListAlone) {
  auto object = WithoutAttributeAccess();
  auto unknownName = ZYMCreate<NiceFeature>();
  const ZYMBaseUnknown_var own = Linkable("own");
  // Both features lead to E_FAIL, where the single read answers E_INVALIDARG for the same causes.
  // The list is built anew on each turn and must still hold just the caller's own object.
  for (ZYMBaseUnknown* feature : {object->AsFeature(), unknownName->AsFeature()}) {
    ZYMListValZYMBaseUnknown_var objects{own};
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::GetExternalObjectArr(feature, "Links", objects), E_FAIL));
    EXPECT_EQ(objects, (ZYMListValZYMBaseUnknown_var{own}));
  }
}

// --- Removal by object and by index -------------------------------------------------------------

TEST(SpecAccessExternalObjects, RemovalByObjectRemovesOnlyItsFirstReadablePosition) {
  const ZYMBaseUnknown_var a = Linkable("a");
  const ZYMBaseUnknown_var b = Linkable("b");
  // The search for b passes over position 1, whose read fails, and stops at position 2, so the b
  // at position 4 stays. The search for a ends at position 3.
  HoldingFeature holder({ZYMBaseUnknown_var(), b, a, b});
  // Once a method has an expectation, a call with other arguments fails the test. The two
  // expectations on positions 2 and 3 therefore also rule out a removal at position 1 or 4.
  EXPECT_CALL(*holder.feature, RemoveListElement(::testing::Matcher<ZYMISpecAttrKey*>(holder.feature->key.get()), 2))
      .WillOnce(Return(kPlatformRefusal));
  EXPECT_CALL(*holder.feature, RemoveListElement(::testing::Matcher<ZYMISpecAttrKey*>(holder.feature->key.get()), 3))
      .WillOnce(Return(S_OK));
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(holder.AsFeature(), "Links", b), kPlatformRefusal);
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(holder.AsFeature(), "Links", a), S_OK);
  });
}

TEST(SpecAccessExternalObjects, RemovalByObjectRefusesAnObjectNotHeldOrNotLinkable) {
  // The list is not empty, so the search has to compare `other` with the object held and find that
  // they differ, instead of stopping for lack of positions. The empty holder below covers that
  // second way of finding nothing.
  HoldingFeature holder({Linkable("a")});
  // The ban covers both calls on this holder: the one with an object it does not hold and the one
  // with an object that is not linkable.
  EXPECT_CALL(*holder.feature, RemoveListElement(::testing::Matcher<ZYMISpecAttrKey*>(_), _)).Times(0);
  HoldingFeature empty({});
  auto notLinkable = ZYMCreate<NiceFeature>();
  auto object = WithoutAttributeAccess();
  const ZYMBaseUnknown_var other = Linkable("other");
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(holder.AsFeature(), "Links", other), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(empty.AsFeature(), "Links", other), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(holder.AsFeature(), "Links", notLinkable->AsFeature()),
              E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(object->AsFeature(), "Links", other), E_INVALIDARG);
  });
}

// The index is 1-based and checked against the count; an index below 1 is refused before the
// feature is looked at.
TEST(SpecAccessExternalObjects, RemovalByIndexRemovesAnExistingPositionOnly) {
  // With three objects held, 1 and 3 are the two ends of the valid range, 0 and -1 lie below it,
  // and 4 is the first index past the count.
  struct Case {
    int index;
    bool removes;
  } cases[] = {{0, false}, {-1, false}, {1, true}, {3, true}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // A new holder on each turn gives each case its own expectations, which are verified when the
    // mock is destroyed at the end of the turn.
    HoldingFeature holder({Linkable("a"), Linkable("b"), Linkable("c")});
    // Index 4 still needs the key, because the count it is compared with can be read only through
    // it. For 0 and -1 no key may be asked for.
    EXPECT_CALL(*holder.feature, GetAttrKey(_)).Times(c.index >= 1 ? 1 : 0);
    // EXPECT_CALL yields a reference to the expectation, so the arguments can be set once here and
    // the number of calls chosen in the branch below. This must be finished before the service is
    // called.
    auto& removal = EXPECT_CALL(
        *holder.feature, RemoveListElement(::testing::Matcher<ZYMISpecAttrKey*>(holder.feature->key.get()), c.index));
    if (c.removes) {
      removal.WillOnce(Return(S_FALSE));
    } else {
      removal.Times(0);
    }
    // The integer argument selects the removal by index rather than the one by object. S_FALSE as
    // the platform's answer shows that its code is passed on instead of being replaced by S_OK.
    EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(holder.AsFeature(), "Links", c.index),
                              c.removes ? S_FALSE : E_INVALIDARG));
  }
  auto object = WithoutAttributeAccess();
  auto unknownName = ZYMCreate<NiceFeature>();
  EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(object->AsFeature(), "Links", 1), E_INVALIDARG);
  EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(unknownName->AsFeature(), "Links", 1), E_INVALIDARG);
}

// --- Whole list write ---------------------------------------------------------------------------

// The objects are removed from the last position down (no removal moves the others), then the new
// ones appended in order; the last call's code is the answer.
TEST(SpecAccessExternalObjects, ListWriteRemovesEveryObjectFromTheLastThenAppendsInOrder) {
  ReportRecorder reports;
  HoldingFeature holder({Linkable("old1"), Linkable("old2"), Linkable("old3")});
  const ZYMBaseUnknown_var a = Linkable("a");
  const ZYMBaseUnknown_var b = Linkable("b");
  // The same key is expected for all three removals, so the matcher is built once and reused in
  // the loop.
  auto keyMatcher = ::testing::Matcher<ZYMISpecAttrKey*>(holder.feature->key.get());
  {
    // The sequence fixes the removals at 3, 2, 1 before the first append. Going upwards, the
    // removal of position 1 would move old2 to 1 and old3 to 2, so that the next removal, at 2,
    // would take old3 and leave old2 behind.
    InSequence inOrder;
    for (int position : {3, 2, 1}) {
      EXPECT_CALL(*holder.feature, RemoveListElement(keyMatcher, position)).WillOnce(Return(S_OK));
    }
    EXPECT_CALL(*holder.feature, SetExternalObject(StrEq("Links"), IsLinkTo(a), 0, false)).WillOnce(Return(S_OK));
    // The last append answers S_FALSE while the calls before it answer S_OK, so the expected
    // result can come from this call alone.
    EXPECT_CALL(*holder.feature, SetExternalObject(StrEq("Links"), IsLinkTo(b), 0, false)).WillOnce(Return(S_FALSE));
  }
  EXPECT_BALANCED(EXPECT_EQ(
      QORUtSpecAccess::SetExternalObjectArr(holder.AsFeature(), "Links", ZYMListValZYMBaseUnknown_var{a, b}), S_FALSE));
  EXPECT_EQ(reports.Count(), 2u);  // one write guard per append
}

// With nothing to append, the last platform call is the final removal, so its S_FALSE is the
// answer. For the empty holder no platform call yields a code, and the result is S_OK.
TEST(SpecAccessExternalObjects, ListWriteOfAnEmptyListAnswersTheLastRemovalOrOkWhenNothingWasHeld) {
  ReportRecorder reports;
  HoldingFeature holder({Linkable("a"), Linkable("b"), Linkable("c")});
  // Three single answers also mean exactly three calls, one for each object held. The position is
  // left open here, since the order of removal has a test of its own.
  EXPECT_CALL(*holder.feature, RemoveListElement(::testing::Matcher<ZYMISpecAttrKey*>(holder.feature->key.get()), _))
      .WillOnce(Return(S_OK))
      .WillOnce(Return(S_OK))
      .WillOnce(Return(S_FALSE));
  HoldingFeature empty({});
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetExternalObjectArr(holder.AsFeature(), "Links", {}), S_FALSE);
    EXPECT_EQ(QORUtSpecAccess::SetExternalObjectArr(empty.AsFeature(), "Links", {}), S_OK);
  });
  EXPECT_EQ(reports.Count(), 0u);  // no append, so no write guard
}

// Every object is guarded and must be linkable before anything changes: an object that is not is
// refused with the list untouched. After that, the first removal or append that fails stops the
// rewrite: the objects found are written back (unguarded) and the failure is the answer.
TEST(SpecAccessExternalObjects, ListWriteThatFailsWritesTheObjectsFoundBack) {
  ReportRecorder reports;
  const ZYMBaseUnknown_var a = Linkable("a");
  const ZYMBaseUnknown_var old = Linkable("old");
  auto notLinkable = ZYMCreate<NiceFeature>();
  struct Case {
    const char* what;
    HRESULT removal;
    HRESULT append;
    ZYMListValZYMBaseUnknown_var objects;
    int removals;
    int appendsOfA;
    int restores;
    int guards;
    HRESULT expected;
  } cases[] = {
      {"last element not linkable", S_OK, S_OK, {a, a, notLinkable->AsFeature()}, 0, 0, 0, 3, E_INVALIDARG},
      {"middle element not linkable", S_OK, S_OK, {a, notLinkable->AsFeature(), a}, 0, 0, 0, 2, E_INVALIDARG},
      {"a removal failed", kOtherRefusal, S_OK, {a}, 1, 0, 1, 1, kOtherRefusal},
      {"an append failed", S_OK, kOtherRefusal, {a, a}, 1, 1, 1, 2, kOtherRefusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HoldingFeature holder({old});
    EXPECT_CALL(*holder.feature, RemoveListElement(::testing::Matcher<ZYMISpecAttrKey*>(_), 1))
        .Times(::testing::AtLeast(c.removals))
        .WillRepeatedly(Return(c.removal));
    EXPECT_CALL(*holder.feature, SetExternalObject(StrEq("Links"), IsLinkTo(a), 0, false))
        .Times(c.appendsOfA)
        .WillRepeatedly(Return(c.append));
    EXPECT_CALL(*holder.feature, SetExternalObject(StrEq("Links"), IsLinkTo(old), 0, false))
        .Times(c.restores)
        .WillRepeatedly(Return(S_OK));
    const std::size_t before = reports.Count();
    EXPECT_BALANCED(
        EXPECT_EQ(QORUtSpecAccess::SetExternalObjectArr(holder.AsFeature(), "Links", c.objects), c.expected));
    EXPECT_EQ(reports.Count() - before, static_cast<std::size_t>(c.guards))
        << "one guard per object; the restore runs none";
  }
}

TEST(SpecAccessExternalObjects, ListWriteFailsWithoutAttributeAccessOrAttribute) {
  auto object = WithoutAttributeAccess();
  auto unknownName = ZYMCreate<NiceFeature>();
  // Neither an append nor a restore may be tried when the attribute cannot be found.
  EXPECT_CALL(*unknownName, SetExternalObject(_, _, _, _)).Times(0);
  const ZYMListValZYMBaseUnknown_var objects{Linkable("a")};
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetExternalObjectArr(object->AsFeature(), "Links", objects), E_FAIL);
    EXPECT_EQ(QORUtSpecAccess::SetExternalObjectArr(unknownName->AsFeature(), "Links", objects), E_FAIL);
  });
}

// --- Link reset ---------------------------------------------------------------------------------

TEST(SpecAccessExternalObjects, LinkResetRefusesAListAttributeAndResetsASingleOne) {
  // The two features differ in the type their key reports: tk_list is refused with E_INVALIDARG
  // before the platform's reset is called, tk_external goes through to it.
  auto list = ZYMCreate<NiceFeature>();
  list->AnswerKey(0);
  ON_CALL(*list->key, GetType()).WillByDefault(Return(tk_list));
  EXPECT_CALL(*list, UnsetExternalLink(_, _)).Times(0);
  auto single = ZYMCreate<NiceFeature>();
  single->AnswerKey(0);
  ON_CALL(*single->key, GetType()).WillByDefault(Return(tk_external));
  // The reset takes the key and 0, and the platform's failure code comes back as the service's
  // result.
  EXPECT_CALL(*single, UnsetExternalLink(single->key.get(), 0)).WillOnce(Return(kPlatformRefusal));
  auto unknownName = ZYMCreate<NiceFeature>();
  auto object = WithoutAttributeAccess();
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::UnsetExternalLink(list->AsFeature(), "Links"), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::UnsetExternalLink(single->AsFeature(), "Link"), kPlatformRefusal);
    EXPECT_EQ(QORUtSpecAccess::UnsetExternalLink(unknownName->AsFeature(), "Link"), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecAccess::UnsetExternalLink(object->AsFeature(), "Link"), E_INVALIDARG);
  });
}

// --- Platform errors ----------------------------------------------------------------------------

TEST(SpecAccessExternalObjects, PlatformErrorsPassToTheCallerAfterEveryReleaseIsDone) {
  ReportRecorder reports;
  HoldingFeature holder({Linkable("a"), Linkable("b")});
  // Position 1 succeeds without handing out an object, so a scan goes on to position 2 and the
  // error strikes in the middle of it, when the service already holds its interfaces and key.
  auto throwAtSecond = [](ZYMISpecAttrKey*, int, ZYMBaseUnknown**, int position) -> HRESULT {
    if (position == 2) ZYMThrowError("TestError", "the read failed");
    return S_OK;
  };
  // A later ON_CALL takes precedence over an earlier one that matches too, so this replaces the
  // answers HoldingFeature installed in its constructor.
  ON_CALL(*holder.feature, GetExternalObject(_, _, _, _)).WillByDefault(throwAtSecond);
  ON_CALL(*holder.feature, SetExternalObject(_, _, _, _))
      .WillByDefault([](const char*, const ZYMILinkableObject_var&, int, bool) -> HRESULT {
        ZYMThrowError("TestError", "the write failed");
      });
  const ZYMBaseUnknown_var a = Linkable("a");
  ZYMListValZYMBaseUnknown_var objects;
  ZYMBaseUnknown_var received;
  using Error = ZYMError::ThrowSmartPtr;
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::GetExternalObjectArr(holder.AsFeature(), "Links", objects), Error));
  // The single read asks for position 2 directly, since position 1 does not throw.
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::GetExternalObject(holder.AsFeature(), "Links", received, 2), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::RemoveExternalObject(holder.AsFeature(), "Links", a), Error));
  EXPECT_BALANCED(EXPECT_THROW(QORUtSpecAccess::AppendExternalObject(holder.AsFeature(), "Links", a), Error));
  EXPECT_BALANCED(EXPECT_THROW(
      QORUtSpecAccess::SetExternalObjectArr(holder.AsFeature(), "Links", ZYMListValZYMBaseUnknown_var{a}), Error));
}

// --- On the embedded modeler ----------------------------------------------------------------------

class SpecAccessExternalObjectsOnTheModeler : public ::testing::Test {
 protected:
  // Each test gets a new document and feature, so nothing attached in one is seen by the next. The
  // startup comes first, because the feature is created from the type and catalog it defines.
  void SetUp() override {
    qor::embedded::DefineStartup({.type = "ExternalObjectsTestFeature",
                                  .catalog = "ExternalObjectsTest",
                                  .attributes = {{"Link", tk_external}, {"Links", tk_list, tk_external}}});
    document_ = qor::embedded::CreateDocument("ExternalObjectsTestPart");
    feature_ = qor::embedded::CreateFeature(document_, "ExternalObjectsTestFeature", "", "ExternalObjectsTest");
  }
  ZYMBaseUnknown* Feature() const { return feature_; }

  // The list read appends, so it starts here from an empty list and the result is exactly what the
  // attribute holds. EXPECT is used because the fatal ASSERT macros cannot be used in a function
  // that returns a value.
  ZYMListValZYMBaseUnknown_var Held() const {
    ZYMListValZYMBaseUnknown_var held;
    EXPECT_EQ(QORUtSpecAccess::GetExternalObjectArr(Feature(), "Links", held), S_OK);
    return held;
  }

  // Members are destroyed in reverse order, so the feature's handle is released before the
  // document it was created in.
  qor::embedded::Document document_;
  ZYMISpecObject_var feature_;
};

TEST_F(SpecAccessExternalObjectsOnTheModeler, ObjectsAppendedAreListedAndRemovedByObjectAndByIndex) {
  const ZYMBaseUnknown_var a = Linkable("a");
  const ZYMBaseUnknown_var b = Linkable("b");
  const ZYMBaseUnknown_var c = Linkable("c");
  // From {a, b, c}, removing b moves c from position 3 to 2, so index 2 then removes c. The same
  // index once more lies past the count of 1 and is refused, which leaves {a} for the last removal
  // by object.
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::AppendExternalObject(Feature(), "Links", a), S_OK);
    EXPECT_EQ(QORUtSpecAccess::AppendExternalObject(Feature(), "Links", b), S_OK);
    EXPECT_EQ(QORUtSpecAccess::AppendExternalObject(Feature(), "Links", c), S_OK);
    EXPECT_EQ(Held(), (ZYMListValZYMBaseUnknown_var{a, b, c}));
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(Feature(), "Links", b), S_OK);
    EXPECT_EQ(Held(), (ZYMListValZYMBaseUnknown_var{a, c}));
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(Feature(), "Links", 2), S_OK);
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(Feature(), "Links", 2), E_INVALIDARG);
    EXPECT_EQ(Held(), (ZYMListValZYMBaseUnknown_var{a}));
    EXPECT_EQ(QORUtSpecAccess::RemoveExternalObject(Feature(), "Links", a), S_OK);
  });
  EXPECT_EQ(Held().Size(), 0);
}

TEST_F(SpecAccessExternalObjectsOnTheModeler, ListWriteReplacesTheObjectsAndGivesTheOldOnesBack) {
  const ZYMBaseUnknown_var old = Linkable("old");
  const ZYMBaseUnknown_var a = Linkable("a");
  const ZYMBaseUnknown_var b = Linkable("b");
  // Fatal, because the replacement below has no meaning unless `old` is attached first.
  ASSERT_EQ(QORUtSpecAccess::AppendExternalObject(Feature(), "Links", old), S_OK);
  // The block begins and ends with `old` attached: it is replaced by a and b, then written back,
  // which makes the attribute let go of those two.
  EXPECT_BALANCED({
    EXPECT_EQ(QORUtSpecAccess::SetExternalObjectArr(Feature(), "Links", ZYMListValZYMBaseUnknown_var{a, b}), S_OK);
    EXPECT_EQ(Held(), (ZYMListValZYMBaseUnknown_var{a, b}));
    EXPECT_EQ(ZYMGetRefCount(old), 1u);  // the attribute let go of it
    EXPECT_EQ(QORUtSpecAccess::SetExternalObjectArr(Feature(), "Links", ZYMListValZYMBaseUnknown_var{old}), S_OK);
  });
  EXPECT_EQ(Held(), (ZYMListValZYMBaseUnknown_var{old}));
}

TEST_F(SpecAccessExternalObjectsOnTheModeler, SingleLinkIsSetReadAndReset) {
  const ZYMBaseUnknown_var bolt = Linkable("bolt");
  // The link is set outside the balanced block, since the attribute keeps a reference on the bolt
  // until the reset below.
  ASSERT_EQ(QORUtSpecAccess::SetExternalObject(Feature(), "Link", bolt, 0), S_OK);
  EXPECT_BALANCED({
    ZYMBaseUnknown_var received;
    EXPECT_EQ(QORUtSpecAccess::GetExternalObject(Feature(), "Link", received, 0), S_OK);
    EXPECT_TRUE(received == bolt);
    EXPECT_EQ(QORUtSpecAccess::UnsetExternalLink(Feature(), "Links"), E_INVALIDARG);
  });
  // The refused reset of the list attribute above must not have touched this link, which is still
  // there to be reset.
  EXPECT_EQ(QORUtSpecAccess::UnsetExternalLink(Feature(), "Link"), S_OK);
  EXPECT_EQ(ZYMGetRefCount(bolt), 1u);  // the attribute let go of it
  // A link that has been reset reads as a success without an object: the answer is S_OK and the
  // receiver, filled with the bolt beforehand, ends up empty.
  EXPECT_BALANCED({
    ZYMBaseUnknown_var received = bolt;
    EXPECT_EQ(QORUtSpecAccess::GetExternalObject(Feature(), "Link", received, 0), S_OK);
    EXPECT_FALSE(received);
  });
}

}  // namespace
