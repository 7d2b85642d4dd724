// Feature-valued attributes: links, the reverse index, removal, and what a document's release
// leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AttributeKey.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "TestSupport.h"
#include "ZYMModelInterfaces.h"

namespace {

using namespace qor::embedded;

class FeatureModelerLinkTest : public ::testing::Test {
 protected:
  // LinkNode has the shape modeler interface that the tests using ZYMIGSMAttributes_var need.
  // OwningNode is kept apart because its component list owns its elements instead of merely
  // pointing at them.
  static void SetUpTestSuite() {
    DefineStartup({.type = "LinkNode",
                   .attributes = {{"Target", tk_specobject},
                                  {"Targets", tk_list, tk_specobject},
                                  {"Others", tk_list, tk_specobject},
                                  {"Count", tk_long}},
                   .shapeModeler = true});
    DefineStartup({.type = "OwningNode", .attributes = {{"Owned", tk_list, tk_component}}});
  }
  FeatureModelerLinkTest() : doc_(CreateDocument()) {}
  ~FeatureModelerLinkTest() override {
    // The document has to go before the audit; test-local handles are already gone, since a test
    // body ends before the fixture is destroyed.
    doc_ = {};
    EXPECT_TRUE(audit_.Balanced());
  }

  ZYMISpecObject_var Node(const Document& doc) { return CreateFeature(doc, "LinkNode"); }
  ZYMISpecObject_var Node() { return Node(doc_); }
  static ZYMISpecAttrAccess_var Access(ZYMBaseUnknown* feature) { return ZYMISpecAttrAccess_var(feature); }
  static ZYMISpecAttrKey_var Key(ZYMBaseUnknown* feature, const char* name) {
    return qor::test::KeyOf(Access(feature), name);
  }
  // The list read as plain pointers (null for empty entries), so tests compare identities.
  static std::vector<ZYMBaseUnknown*> Read(ZYMBaseUnknown* feature, const char* name) {
    std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(Access(feature)->GetListSpecObject(name, 0));
    std::vector<ZYMBaseUnknown*> items;
    if (list) {
      for (const auto& item : *list) items.push_back(item ? item->GetImpl(0) : nullptr);
    }
    return items;
  }
  static std::vector<ZYMBaseUnknown*> Referrers(ZYMBaseUnknown* feature) {
    std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(Access(feature)->ListReferrers(IID_ZYMISpecObject, 0, 0));
    std::vector<ZYMBaseUnknown*> items;
    if (list) {
      for (const auto& item : *list) items.push_back(item->GetImpl(0));
    }
    return items;
  }
  static ZYMBaseUnknown* Id(ZYMBaseUnknown* object) { return object ? object->GetImpl(0) : nullptr; }
  static std::vector<ZYMBaseUnknown*> Ids(std::initializer_list<ZYMBaseUnknown*> objects) {
    std::vector<ZYMBaseUnknown*> ids;
    for (ZYMBaseUnknown* object : objects) ids.push_back(Id(object));
    return ids;
  }
  static bool InContainer(const Document& doc, ZYMBaseUnknown* feature) {
    _SEQUENCE_ZYMBaseUnknown_ptr members;
    doc.container->ListMembers("ZYMBaseUnknown", members);
    bool found = false;
    for (unsigned int i = 0; i < members._length(); ++i) {
      ZYMBaseUnknown_var member = ZYMBaseUnknown_var::Adopt(members[i]);
      found = found || Id(member) == Id(feature);
    }
    return found;
  }

  qor::test::ReferenceAudit audit_;
  Document doc_;
};

TEST_F(FeatureModelerLinkTest, SingleFeatureValueReadsBackWithoutHoldingTheTarget) {
  ZYMISpecObject_var owner = Node();
  ZYMISpecObject_var target = Node();
  // Counted before the link is made, so that a reference taken by the link would show as a
  // difference.
  const ULONG targetRefs = ZYMGetRefCount(target);
  EXPECT_EQ(Access(owner)->SetSpecObject("Target", target, 0, false), S_OK);
  EXPECT_EQ(ZYMGetRefCount(target), targetRefs);  // links hold no references
  ZYMISpecObject_var read = ZYMISpecObject_var::Adopt(Access(owner)->GetSpecObject("Target", 0));
  EXPECT_EQ(Id(read), Id(target));
  EXPECT_TRUE(Access(owner)->IsValueAssigned(Key(owner, "Target")));
  // A single attribute can also be read as a list, here with one entry.
  EXPECT_EQ(Read(owner, "Target"), Ids({target}));

  EXPECT_EQ(Access(owner)->Unset("Target"), S_OK);
  EXPECT_EQ(Access(owner)->GetSpecObject("Target", 0), nullptr);
  EXPECT_FALSE(Access(owner)->IsValueAssigned(Key(owner, "Target")));
  // Clearing the attribute must also take the owner out of the target's reverse index.
  EXPECT_TRUE(Referrers(target).empty());
}

TEST_F(FeatureModelerLinkTest, FeatureListsAppendReplaceAndKeepEmptyEntriesAndDuplicates) {
  ZYMISpecObject_var owner = Node();
  ZYMISpecObject_var a = Node();
  ZYMISpecObject_var b = Node();
  ZYMISpecAttrAccess_var access = Access(owner);
  EXPECT_EQ(access->SetSpecObject("Targets", a, 0, false), S_OK);
  // A null value is stored as an entry of its own and keeps position 2, which the write of b at 2
  // fills afterwards: a, null, a becomes a, b, a.
  EXPECT_EQ(access->SetSpecObject("Targets", nullptr, 0, false), S_OK);
  EXPECT_EQ(access->SetSpecObject("Targets", a, 0, false), S_OK);
  EXPECT_EQ(Read(owner, "Targets"), Ids({a, nullptr, a}));
  EXPECT_EQ(access->SetSpecObject("Targets", b, 2, false), S_OK);
  EXPECT_EQ(Read(owner, "Targets"), Ids({a, b, a}));
  // The list has three entries, so 4 is refused here, while InsertSpecObject would accept size +
  // 1.
  EXPECT_EQ(access->SetSpecObject("Targets", b, 4, false), E_INVALIDARG);
  EXPECT_EQ(access->SetSpecObject("Targets", b, -1, false), E_INVALIDARG);
  EXPECT_EQ(access->GetListSize("Targets"), 3);
  ZYMISpecObject_var second = ZYMISpecObject_var::Adopt(access->GetSpecObject("Targets", 2));
  EXPECT_EQ(Id(second), Id(b));
  EXPECT_EQ(access->GetSpecObject("Targets", 4), nullptr);
  // Zero appends on a write but names no entry on a read.
  EXPECT_EQ(access->GetSpecObject("Targets", 0), nullptr);
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> byKey(access->GetListSpecObject(Key(owner, "Targets"), 0));
  ASSERT_TRUE(byKey);
  EXPECT_EQ(byKey->Size(), 3);
  // The cast picks the overload that takes a key, since the method can also be called with a name.
  EXPECT_EQ(access->GetListSpecObject(static_cast<ZYMISpecAttrKey*>(nullptr), 0), nullptr);
}

// Writes by name through one buffer whose text changes between calls: each lands in the attribute
// its text names (also a shorter name that the previous one begins with, and one added at run
// time), and a name the feature lacks is refused and changes nothing.
TEST_F(FeatureModelerLinkTest, WritesByNameLandInTheAttributeTheirTextNames) {
  ZYMISpecObject_var owner = Node();
  ZYMISpecObject_var a = Node();
  ZYMISpecObject_var b = Node();
  ZYMISpecAttrAccess_var access = Access(owner);
  // Added to this one feature after its creation; the LinkNode type does not have it.
  ASSERT_EQ(AddAttribute(owner, {"Extra", tk_list, tk_specobject}), S_OK);
  struct Case {
    const char* name;
    ZYMISpecObject_var* value;
    HRESULT expected;
  };
  // Targets comes shortly before Target so that a match on the beginning of the text alone would
  // hit the wrong list. Count exists but holds an integer, so it is refused like the unknown name.
  const Case cases[] = {{"Targets", &a, S_OK}, {"Targets", &b, S_OK},        {"Others", &b, S_OK},
                        {"Target", &a, S_OK},  {"NoSuch", &a, E_INVALIDARG}, {"Extra", &a, S_OK},
                        {"Targets", &a, S_OK}, {"Count", &b, E_INVALIDARG},  {"Extra", &b, S_OK}};
  // The same address is passed on each call, so a lookup that remembered the pointer instead of
  // the text would write to the previous attribute. The longest name, Targets, fits with its
  // terminator.
  char name[16] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::snprintf(name, sizeof name, "%s", c.name);
    EXPECT_EQ(access->SetSpecObject(name, *c.value, 0, false), c.expected);
  }
  EXPECT_EQ(Read(owner, "Targets"), Ids({a, b, a}));
  EXPECT_EQ(Read(owner, "Others"), Ids({b}));
  EXPECT_EQ(Read(owner, "Target"), Ids({a}));
  EXPECT_EQ(Read(owner, "Extra"), Ids({a, b}));
  // The refused feature write left the integer at its unset value.
  EXPECT_EQ(access->GetInteger("Count", 0), 0);
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
}

// The write by name remembers the attribute it wrote last, as a guess for the next one: the guess
// is checked on a type without attributes (where there is nothing to guess) and on attributes
// past the 256 it can remember, alternating so that it is stale at every write.
TEST_F(FeatureModelerLinkTest, WritesByNameHoldWithoutAttributesAndPastTheGuessableOnes) {
  DefineStartup({.type = "BareNode"});
  ZYMISpecObject_var bare = CreateFeature(doc_, "BareNode");
  ZYMISpecObject_var a = Node();
  ZYMISpecObject_var b = Node();
  EXPECT_EQ(Access(bare)->SetSpecObject("Targets", a, 0, false), E_INVALIDARG);
  ASSERT_EQ(AddAttribute(bare, {"Late", tk_list, tk_specobject}), S_OK);
  EXPECT_EQ(Access(bare)->SetSpecObject("Late", a, 0, false), S_OK);
  EXPECT_EQ(Access(bare)->SetSpecObject("Targets", a, 0, false), E_INVALIDARG);
  EXPECT_EQ(Read(bare, "Late"), Ids({a}));

  StartupSchema wide{.type = "WideNode"};
  for (int i = 0; i < 300; ++i) wide.attributes.push_back({"L" + std::to_string(i), tk_list, tk_specobject});
  DefineStartup(wide);
  ZYMISpecObject_var owner = CreateFeature(doc_, "WideNode");
  ZYMISpecAttrAccess_var access = Access(owner);
  const char* written[] = {"L255", "L256", "L255", "L299", "L0", "L256", "L299", "L256"};
  for (const char* name : written) {
    SCOPED_TRACE(name);
    ASSERT_EQ(access->SetSpecObject(name, std::string_view(name) == "L256" ? b : a, 0, false), S_OK);
  }
  EXPECT_EQ(Read(owner, "L0"), Ids({a}));
  EXPECT_EQ(Read(owner, "L255"), Ids({a, a}));
  EXPECT_EQ(Read(owner, "L256"), Ids({b, b, b}));
  EXPECT_EQ(Read(owner, "L299"), Ids({a, a}));
  EXPECT_TRUE(Read(owner, "L254").empty());
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
}

TEST_F(FeatureModelerLinkTest, FeatureWritesRefuseWrongKindsAndForeignObjects) {
  ZYMISpecObject_var owner = Node();
  ZYMISpecObject_var target = Node();
  ZYMILinkableObject_var external = CreateExternalObject("x");
  ZYMISpecAttrAccess_var access = Access(owner);
  EXPECT_EQ(access->SetSpecObject("Count", target, 0, false), E_INVALIDARG);
  EXPECT_EQ(access->SetSpecObject("NoSuch", target, 0, false), E_INVALIDARG);
  EXPECT_EQ(access->SetSpecObject("Target", target, 1, false), S_OK);  // a single value at 0 or 1
  EXPECT_EQ(access->SetSpecObject("Target", target, 2, false), E_INVALIDARG);
  // Null means that the attribute is missing or holds no features. A feature list that was never
  // written gives a list of size 0 instead, as Others shows below.
  EXPECT_EQ(access->GetListSpecObject("NoSuch", 0), nullptr);
  EXPECT_EQ(access->GetListSpecObject("Count", 0), nullptr);
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> empty(access->GetListSpecObject("Others", 0));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Size(), 0);
  EXPECT_EQ(access->RemoveSpecObject("Count", target), E_INVALIDARG);
}

TEST_F(FeatureModelerLinkTest, InsertRemoveAndMoveByPosition) {
  ZYMISpecObject_var owner = Node();
  ZYMISpecObject_var a = Node();
  ZYMISpecObject_var b = Node();
  ZYMISpecObject_var c = Node();
  ZYMISpecAttrAccess_var access = Access(owner);
  ZYMISpecAttrKey_var key = Key(owner, "Targets");
  // In an empty list position 1 is already size + 1. The second insert at 1 pushes b to position
  // 2, and c at 3 then goes to the end.
  EXPECT_EQ(access->InsertSpecObject(key, b, 1), S_OK);
  EXPECT_EQ(access->InsertSpecObject(key, a, 1), S_OK);
  EXPECT_EQ(access->InsertSpecObject(key, c, 3), S_OK);  // Size() + 1 appends
  EXPECT_EQ(access->InsertSpecObject(key, c, 0), E_INVALIDARG);
  // With three entries the highest insert position is 4, so 5 is refused.
  EXPECT_EQ(access->InsertSpecObject(key, c, 5), E_INVALIDARG);
  EXPECT_EQ(access->InsertSpecObject(nullptr, c, 1), E_INVALIDARG);
  EXPECT_EQ(Read(owner, "Targets"), Ids({a, b, c}));

  // The position is where the value ends up after it has been taken out: moving a to 3 turns a, b,
  // c into b, c, a. The call returns zero when it refuses.
  EXPECT_NE(access->MoveSpecObject(key, a, 3), 0);
  EXPECT_EQ(Read(owner, "Targets"), Ids({b, c, a}));
  EXPECT_NE(access->MoveSpecObject(key, a, 1), 0);
  EXPECT_EQ(Read(owner, "Targets"), Ids({a, b, c}));
  EXPECT_EQ(access->MoveSpecObject(key, a, 4), 0);
  EXPECT_EQ(access->MoveSpecObject(key, a, 0), 0);
  EXPECT_EQ(access->MoveSpecObject(key, owner, 1), 0);  // not in the list
  EXPECT_EQ(Read(owner, "Targets"), Ids({a, b, c}));

  // Appends a second a, giving a, b, c, a, so that removing by value has two entries to choose
  // from.
  access->SetSpecObject("Targets", a, 0, false);
  EXPECT_EQ(access->RemoveSpecObject("Targets", a), S_OK);  // the first occurrence only
  EXPECT_EQ(Read(owner, "Targets"), Ids({b, c, a}));
  // A value that is not in the list gives E_FAIL, which sets it apart from the E_INVALIDARG of a
  // bad position or attribute.
  EXPECT_EQ(access->RemoveSpecObject("Targets", owner), E_FAIL);
  EXPECT_EQ(access->RemoveListElement(key, 2), S_OK);
  EXPECT_EQ(Read(owner, "Targets"), Ids({b, a}));
  // The entry removed by position was the only link to c, so its reverse index has to be empty
  // too.
  EXPECT_EQ(Referrers(c), std::vector<ZYMBaseUnknown*>{});
  EXPECT_EQ(Referrers(a), Ids({owner}));
}

// Removals at the front, the back and the middle, inserts, moves and appends, mixed in a fixed
// pseudo-random order over a list with duplicates: after every step the list reads back exactly
// as a plain vector given the same steps, and the reverse index still agrees with it.
TEST_F(FeatureModelerLinkTest, MixedListEditsKeepPositionsAndOrder) {
  ZYMISpecObject_var owner = Node();
  std::vector<ZYMISpecObject_var> pool;
  // Twelve features are few enough that values repeat often in a list that grows and shrinks over
  // 3000 steps.
  for (int i = 0; i < 12; ++i) pool.push_back(Node());
  ZYMISpecAttrAccess_var access = Access(owner);
  ZYMISpecAttrKey_var key = Key(owner, "Targets");
  std::vector<ZYMBaseUnknown*> expected;
  // A fixed seed gives the same steps on each run, so a failing step number can be reproduced. The
  // multiplication wraps as unsigned arithmetic does, and the upper bits are used because the low
  // bits of such a generator repeat quickly. The first draw is 54236, and 54236 % 12 picks
  // pool[8].
  unsigned int seed = 12345;
  auto next = [&seed](unsigned int bound) {
    seed = seed * 1103515245U + 12345U;
    return (seed >> 16) % bound;
  };
  for (int step = 0; step < 3000; ++step) {
    const auto size = static_cast<unsigned int>(expected.size());
    const ZYMISpecObject_var& value = pool[next(static_cast<unsigned int>(pool.size()))];
    // Below four entries only appends are made. The other cases can therefore rely on a list that
    // is not empty, on next(size) never dividing by zero, and on indices 0 and 1 being present.
    switch (size < 4 ? 0 : next(6)) {
      case 0:  // append
        ASSERT_EQ(access->SetSpecObject("Targets", value, 0, false), S_OK);
        expected.push_back(Id(value));
        break;
      case 1: {  // insert anywhere, the end included
        // The vector index starts at 0 and the list position at 1. When at equals size, the
        // position is size + 1, which appends.
        const unsigned int at = next(size + 1);
        ASSERT_EQ(access->InsertSpecObject(key, value, static_cast<int>(at) + 1), S_OK);
        expected.insert(expected.begin() + at, Id(value));
        break;
      }
      case 2: {  // remove at a position, the front more often than not
        const unsigned int at = next(2) == 0 ? next(2) : next(size);
        ASSERT_EQ(access->RemoveListElement(key, static_cast<int>(at) + 1), S_OK);
        expected.erase(expected.begin() + at);
        break;
      }
      case 3: {  // remove the first occurrence of a value, if any
        const auto found = std::find(expected.begin(), expected.end(), Id(value));
        // The expected code is worked out from the vector before it is changed, so a value that is
        // not listed must give E_FAIL and leave both lists alone.
        ASSERT_EQ(access->RemoveSpecObject("Targets", value), found == expected.end() ? E_FAIL : S_OK);
        if (found != expected.end()) expected.erase(found);
        break;
      }
      case 4: {  // move a listed value to another position
        const ZYMBaseUnknown* moved = expected[next(size)];
        // The drawn entry may be a later duplicate, but the move acts on the first occurrence. In
        // x, y, x a draw of index 2 still has to move index 0.
        const auto from = std::find(expected.begin(), expected.end(), moved) - expected.begin();
        const unsigned int to = next(size);
        ZYMISpecObject_var handle;
        // The vector keeps only identity pointers, while the call is made with a handle. Each
        // entry came from the pool, so one is found.
        for (const ZYMISpecObject_var& candidate : pool) {
          if (Id(candidate) == moved) handle = candidate;
        }
        // A move that succeeds returns the new position, even when the value already stood there.
        ASSERT_EQ(access->MoveSpecObject(key, handle, static_cast<int>(to) + 1), static_cast<int>(to) + 1);
        ZYMBaseUnknown* item = expected[static_cast<std::size_t>(from)];
        // Erasing before inserting makes to the final index, as in the list. With the item out,
        // size - 1 entries remain, and to is at most that, so the insert stays in range.
        expected.erase(expected.begin() + from);
        expected.insert(expected.begin() + to, item);
        break;
      }
      default:  // remove the last element
        ASSERT_EQ(access->RemoveListElement(key, static_cast<int>(size)), S_OK);
        expected.pop_back();
        break;
    }
    // The whole list is compared after each step, so the first wrong edit is reported and not a
    // later consequence of it.
    ASSERT_EQ(Read(owner, "Targets"), expected) << "after step " << step;
  }
  for (const ZYMISpecObject_var& value : pool) {
    // However many duplicates the list holds, the owner appears once among the referrers, and it
    // disappears with the last of them.
    const bool listed = std::find(expected.begin(), expected.end(), Id(value)) != expected.end();
    EXPECT_EQ(Referrers(value), listed ? Ids({owner}) : std::vector<ZYMBaseUnknown*>{});
  }
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  // Emptying the list from the front, as a removal loop does, leaves no link behind.
  while (!expected.empty()) {
    ASSERT_EQ(access->RemoveListElement(key, 1), S_OK);
    expected.erase(expected.begin());
  }
  EXPECT_EQ(Read(owner, "Targets"), expected);
  EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
}

TEST_F(FeatureModelerLinkTest, ReferrersListEachReferringFeatureOnce) {
  ZYMISpecObject_var target = Node();
  ZYMISpecObject_var first = Node();
  ZYMISpecObject_var second = Node();
  // With no referrers the result is null, not an empty list.
  EXPECT_EQ(Access(target)->ListReferrers(IID_ZYMISpecObject, 0, 0), nullptr);
  // The first feature now points at the target three times, once through Target and twice through
  // Targets, and is still listed once. Unset and one removal leave one link; the second removal
  // takes it off the list.
  Access(first)->SetSpecObject("Target", target, 0, false);
  Access(first)->SetSpecObject("Targets", target, 0, false);
  Access(first)->SetSpecObject("Targets", target, 0, false);
  Access(second)->SetSpecObject("Others", target, 0, false);
  EXPECT_EQ(Referrers(target), Ids({first, second}));
  Access(first)->Unset("Target");
  Access(first)->RemoveSpecObject("Targets", target);
  EXPECT_EQ(Referrers(target), Ids({first, second}));  // one occurrence is left
  Access(first)->RemoveSpecObject("Targets", target);
  EXPECT_EQ(Referrers(target), Ids({second}));
  // Referrers that do not offer the interface asked for are not listed.
  EXPECT_EQ(Access(target)->ListReferrers(IID_ZYMIPrtPart, 0, 0), nullptr);
}

// Many features pointing at one stays cheap and exact (the index changes representation).
TEST_F(FeatureModelerLinkTest, ReverseIndexStaysExactForManyReferrers) {
  ZYMISpecObject_var target = Node();
  std::vector<ZYMISpecObject_var> referrers;
  for (int i = 0; i < 100; ++i) {
    referrers.push_back(Node());
    // Each new node adds one link, so the target ends up with 100 different referrers.
    Access(referrers.back())->SetSpecObject("Targets", target, 0, false);
  }
  EXPECT_EQ(Referrers(target).size(), 100u);
  for (int i = 0; i < 95; ++i) Access(referrers[static_cast<std::size_t>(i)])->Unset("Targets");
  std::vector<ZYMBaseUnknown*> left = Referrers(target);
  ASSERT_EQ(left.size(), 5u);
  // Only membership is checked here, so the order after 95 removals is left open.
  for (int i = 95; i < 100; ++i) {
    EXPECT_NE(std::find(left.begin(), left.end(), Id(referrers[static_cast<std::size_t>(i)])), left.end());
  }
  // Down to one referrer (kept in the index itself), to none, and up again.
  for (int i = 95; i < 99; ++i) Access(referrers[static_cast<std::size_t>(i)])->Unset("Targets");
  EXPECT_EQ(Referrers(target), Ids({referrers[99]}));
  // The first node refers to the target again and comes after the one that stayed, so it counts as
  // a new referrer and does not get its old place back.
  Access(referrers[0])->SetSpecObject("Targets", target, 0, false);
  EXPECT_EQ(Referrers(target), Ids({referrers[99], referrers[0]}));
  Access(referrers[99])->Unset("Targets");
  Access(referrers[0])->Unset("Targets");
  EXPECT_TRUE(Referrers(target).empty());
  Access(referrers[1])->SetSpecObject("Targets", target, 0, false);
  EXPECT_EQ(Referrers(target), Ids({referrers[1]}));
}

// Entries of a large index move when others are removed: removing referrers in any order, one
// link at a time, keeps every count exact through the table's making and its dropping.
TEST_F(FeatureModelerLinkTest, ReverseIndexStaysExactWhateverTheOrderOfRemoval) {
  constexpr std::size_t kReferrers = 40;  // past the size at which the index keeps a table
  std::vector<std::size_t> front(kReferrers);
  for (std::size_t i = 0; i < kReferrers; ++i) front[i] = i;
  std::vector<std::size_t> back(front.rbegin(), front.rend());
  std::vector<std::size_t> inwards;  // first, last, second, second to last, ...
  for (std::size_t i = 0; i < kReferrers / 2; ++i) {
    inwards.push_back(i);
    inwards.push_back(kReferrers - 1 - i);
  }
  std::vector<std::size_t> strided;  // every third, then the rest
  for (std::size_t start = 0; start < 3; ++start) {
    for (std::size_t i = start; i < kReferrers; i += 3) strided.push_back(i);
  }
  std::vector<std::size_t> shuffled = front;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(28));
  const std::pair<const char*, std::vector<std::size_t>> orders[] = {
      {"front", front}, {"back", back}, {"inwards", inwards}, {"strided", strided}, {"shuffled", shuffled}};

  for (const auto& [name, order] : orders) {
    SCOPED_TRACE(name);
    ZYMISpecObject_var target = Node();
    std::vector<ZYMISpecObject_var> referrers;
    for (std::size_t i = 0; i < kReferrers; ++i) {
      referrers.push_back(Node());
      // Two links each, so that a count the index mixes up shows.
      Access(referrers.back())->SetSpecObject("Targets", target, 0, false);
      Access(referrers.back())->SetSpecObject("Targets", target, 0, false);
    }
    std::vector<ZYMBaseUnknown*> expected;
    for (const ZYMISpecObject_var& referrer : referrers) expected.push_back(Id(referrer));
    for (const std::size_t next : order) {
      ZYMISpecAttrAccess_var access = Access(referrers[next]);
      ASSERT_EQ(access->RemoveListElement("Targets", 1), S_OK);  // one link of two
      ASSERT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "") << "after one link of " << next;
      ASSERT_EQ(access->RemoveListElement("Targets", 1), S_OK);
      ASSERT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "") << "after both links of " << next;
      expected.erase(std::find(expected.begin(), expected.end(), Id(referrers[next])));
      std::vector<ZYMBaseUnknown*> listed = Referrers(target);
      std::sort(listed.begin(), listed.end());
      std::vector<ZYMBaseUnknown*> sorted = expected;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(listed, sorted) << "after " << next;
    }
    for (ZYMISpecObject_var& referrer : referrers) LifeCycleObject_var(referrer)->remove(0);
    LifeCycleObject_var(target)->remove(0);
  }
}

TEST_F(FeatureModelerLinkTest, RemovedFeatureLeavesNoLinkBehind) {
  ZYMISpecObject_var doomed = Node();
  ZYMISpecObject_var single = Node();
  ZYMISpecObject_var list = Node();
  ZYMISpecObject_var pointedAt = Node();
  // The doomed feature is the target of a single value and of two entries of a list, and it has a
  // link of its own, so its removal has to clean up in both directions.
  Access(single)->SetSpecObject("Target", doomed, 0, false);
  Access(list)->SetSpecObject("Targets", doomed, 0, false);
  Access(list)->SetSpecObject("Targets", pointedAt, 0, false);
  Access(list)->SetSpecObject("Targets", doomed, 0, false);
  Access(doomed)->SetSpecObject("Target", pointedAt, 0, false);

  LifeCycleObject_var(doomed)->remove(0);

  EXPECT_EQ(Access(single)->GetSpecObject("Target", 0), nullptr);
  EXPECT_FALSE(Access(single)->IsValueAssigned(Key(single, "Target")));
  // The list was doomed, pointedAt, doomed. Both entries are deleted and the rest closes up; they
  // do not turn into the empty entries that a null write makes.
  EXPECT_EQ(Read(list, "Targets"), Ids({pointedAt}));
  // The removed feature referred to pointedAt as well, and that side of the index has to be
  // cleared too.
  EXPECT_EQ(Referrers(pointedAt), Ids({list}));
  EXPECT_TRUE(Referrers(doomed).empty());
  EXPECT_EQ(Access(doomed)->GetSpecObject("Target", 0), nullptr);
  EXPECT_FALSE(doomed->GetFeatContainer());
  EXPECT_FALSE(InContainer(doc_, doomed));
  EXPECT_EQ(Access(doomed)->SetInteger("Count", 4, 0), S_OK);  // still an object for its holder
  LifeCycleObject_var(doomed)->remove(0);                      // a second removal does nothing
}

// A removed feature is in no document: every write of a link, by name, by key, by insertion and
// through the shape modeler, refuses it as a value it cannot hold and changes nothing.
TEST_F(FeatureModelerLinkTest, RemovedFeatureIsRefusedAsTheValueOfEveryLinkWrite) {
  ZYMISpecObject_var owner = Node();
  // Stored in both attributes beforehand, so that a refused write that cleared or replaced
  // something would show.
  ZYMISpecObject_var kept = Node();
  ZYMISpecObject_var removed = Node();
  ZYMISpecObject_var parent = CreateFeature(doc_, "OwningNode");
  ZYMISpecAttrAccess_var access = Access(owner);
  ASSERT_EQ(access->SetSpecObject("Target", kept, 0, false), S_OK);
  ASSERT_EQ(access->SetSpecObject("Targets", kept, 0, false), S_OK);
  LifeCycleObject_var(removed)->remove(0);
  ASSERT_FALSE(removed->GetFeatContainer());

  ZYMIGSMAttributes_var gsm(owner);
  const ZYMISpecAttrKey_var list = Key(owner, "Targets");
  EXPECT_EQ(access->SetSpecObject("Target", removed, 0, false), E_INVALIDARG);
  EXPECT_EQ(access->SetSpecObject("Targets", removed, 0, false), E_INVALIDARG);
  // Position 1 exists, so this refusal is about the value and not about the position.
  EXPECT_EQ(access->SetSpecObject("Targets", removed, 1, false), E_INVALIDARG);
  EXPECT_EQ(access->InsertSpecObject(list, removed, 1), E_INVALIDARG);
  EXPECT_EQ(gsm->SetFeature(Key(owner, "Target"), removed, 0), E_INVALIDARG);
  EXPECT_EQ(gsm->SetFeature(list, removed, 0), E_INVALIDARG);
  EXPECT_EQ(Access(parent)->SetSpecObject("Owned", removed, 0, false), E_INVALIDARG);

  EXPECT_EQ(Read(owner, "Target"), Ids({kept}));
  EXPECT_EQ(Read(owner, "Targets"), Ids({kept}));
  // The owning list refuses the feature as well, so a removed feature does not get back into the
  // tree as a component.
  EXPECT_TRUE(Read(parent, "Owned").empty());
  EXPECT_TRUE(Referrers(removed).empty());
  EXPECT_EQ(qor::embedded::CheckConsistency(doc_), std::vector<std::string>{});
}

// The part is the root of its document's tree: no component list of the document owns it, by
// name, by insertion or through the key; a plain link to it stays allowed.
TEST_F(FeatureModelerLinkTest, ThePartIsRefusedAsAnOwnedElement) {
  ZYMISpecObject_var parent = CreateFeature(doc_, "OwningNode");
  ZYMISpecAttrAccess_var access = Access(parent);
  const ZYMISpecAttrKey_var owned = Key(parent, "Owned");
  EXPECT_EQ(access->SetSpecObject("Owned", doc_.part, 0, false), E_INVALIDARG);
  EXPECT_EQ(access->InsertSpecObject(owned, doc_.part, 1), E_INVALIDARG);
  EXPECT_TRUE(Read(parent, "Owned").empty());
  // Checks the other side of the ownership: a refused write must not have set a father on the part
  // before it gave up.
  EXPECT_FALSE(ZYMISpecObject_var::Adopt(doc_.part->GetFather())) << "the part was given a father";

  ZYMISpecObject_var linking = Node();
  EXPECT_EQ(Access(linking)->SetSpecObject("Target", doc_.part, 0, false), S_OK);
  EXPECT_EQ(qor::embedded::CheckConsistency(doc_), std::vector<std::string>{});
}

TEST_F(FeatureModelerLinkTest, RemovingTheLastHeldFeatureFreesIt) {
  // The fixture's document is already included in these counts, so only what the block creates can
  // make a difference.
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  {
    ZYMISpecObject_var temporary = Node();
    // Removal takes the feature out of the document, which leaves the handle as its last holder;
    // the end of the block then frees it.
    LifeCycleObject_var(temporary)->remove(0);
  }
  EXPECT_EQ(ZYMGetRuntimeCounts(), before);
}

TEST_F(FeatureModelerLinkTest, LinksAcrossDocumentsGoWhenEitherDocumentGoes) {
  ZYMISpecObject_var local = Node();
  ZYMISpecObject_var heldForeign;
  {
    // Leaving this block destroys the handles to foreign and foreignReferrer first and the other
    // document after them. Only heldForeign, declared outside, outlives it.
    Document other = CreateDocument();
    ZYMISpecObject_var foreign = Node(other);
    ZYMISpecObject_var foreignReferrer = Node(other);
    Access(local)->SetSpecObject("Targets", foreign, 0, false);  // the modeler does not refuse it
    Access(foreignReferrer)->SetSpecObject("Target", local, 0, false);
    EXPECT_EQ(Referrers(local), Ids({foreignReferrer}));
    heldForeign = Node(other);
    Access(heldForeign)->SetSpecObject("Target", local, 0, false);
  }
  // The list entry pointed at a feature that is gone now. As the link held no reference, it had to
  // be removed when the other document ended.
  EXPECT_EQ(Access(local)->GetListSize("Targets"), 0);
  EXPECT_TRUE(Referrers(local).empty());
  // A feature held past its document's end has lost its links too.
  EXPECT_EQ(Access(heldForeign)->GetSpecObject("Target", 0), nullptr);
  EXPECT_FALSE(heldForeign->GetFeatContainer());
}

// Features that refer to each other in every direction never keep a document alive.
TEST_F(FeatureModelerLinkTest, DocumentWithMutualLinksIsFreedWhole) {
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  {
    Document doc = CreateDocument();
    ZYMISpecObject_var a = Node(doc);
    ZYMISpecObject_var b = Node(doc);
    Access(a)->SetSpecObject("Target", b, 0, false);
    Access(b)->SetSpecObject("Target", a, 0, false);
    Access(a)->SetSpecObject("Targets", a, 0, false);
    Access(b)->SetSpecObject("Others", doc.part, 0, false);
    AddPointingRecord(a, b);
    ZYMISpecAttrKey_var key = qor::test::KeyOf(Access(a), "Target");
  }
  EXPECT_EQ(ZYMGetRuntimeCounts(), before);
}

TEST_F(FeatureModelerLinkTest, ShapeModelerWritesGoThroughTheKey) {
  ZYMISpecObject_var owner = Node();
  ZYMISpecObject_var a = Node();
  ZYMISpecObject_var b = Node();
  ZYMIGSMAttributes_var gsm(owner);
  ASSERT_TRUE(gsm);
  ZYMISpecAttrKey_var single = Key(owner, "Target");
  ZYMISpecAttrKey_var list = Key(owner, "Targets");
  EXPECT_EQ(gsm->SetFeature(single, a, 0), S_OK);
  EXPECT_EQ(Read(owner, "Target"), Ids({a}));
  EXPECT_EQ(gsm->SetFeature(list, a, 0), S_OK);
  EXPECT_EQ(gsm->SetFeature(list, a, 0), S_OK);
  // The list is a, a at this point, and position 2 replaces the second entry, which gives a, b.
  EXPECT_EQ(gsm->SetFeature(list, b, 2), S_OK);
  EXPECT_EQ(Read(owner, "Targets"), Ids({a, b}));
  // The list has two entries, so 3 is past the end. Failure codes are negative HRESULT values, and
  // the test asks only for a failure, not for a particular code.
  EXPECT_LT(gsm->SetFeature(list, b, 3), 0);
  EXPECT_EQ(gsm->RemoveFeature(list, a), S_OK);
  // The first removal took the only a that was left, so asking again has to fail.
  EXPECT_LT(gsm->RemoveFeature(list, a), 0);
  EXPECT_EQ(Read(owner, "Targets"), Ids({b}));
  EXPECT_EQ(gsm->Clear(list), S_OK);
  EXPECT_EQ(Read(owner, "Targets"), std::vector<ZYMBaseUnknown*>{});
  // A null key gives E_FAIL here, while InsertSpecObject answers it with E_INVALIDARG.
  EXPECT_EQ(gsm->SetFeature(nullptr, a, 0), E_FAIL);
  EXPECT_EQ(gsm->Clear(nullptr), E_FAIL);
  EXPECT_EQ(gsm->RemoveFeature(nullptr, a), E_FAIL);
  EXPECT_EQ(Referrers(b), std::vector<ZYMBaseUnknown*>{});
  EXPECT_EQ(Referrers(a), Ids({owner}));  // through "Target"
}

TEST_F(FeatureModelerLinkTest, PointingRecordsNameThePointingFeatureUntilItGoes) {
  ZYMISpecObject_var pointed = Node();
  // The pointing feature lives in a second document, so the record has to work across documents.
  // This document is local and goes before the fixture's audit.
  Document other = CreateDocument();
  ZYMISpecObject_var pointing = Node(other);
  EXPECT_EQ(AddPointingRecord(pointed, pointing), S_OK);
  // A container is not a feature, so it is refused and adds no record: the size below is 1.
  EXPECT_EQ(AddPointingRecord(pointed, doc_.container), E_INVALIDARG);
  ZYMListPtrZYMSpecPointing records(0);
  EXPECT_EQ(pointed->GetPointing(records), S_OK);
  ASSERT_EQ(records.Size(), 1);
  EXPECT_EQ(Id(records[1]->GetPointingObject()), Id(pointing));
  LifeCycleObject_var(pointing)->remove(0);
  // A fresh list is filled after the removal, so records from the first read cannot be mistaken
  // for current ones.
  ZYMListPtrZYMSpecPointing after(0);
  pointed->GetPointing(after);
  EXPECT_EQ(after.Size(), 0);
}

// Removal by value takes out the first occurrence, and a feature that goes takes out all of its
// occurrences, wherever they stand: lists with duplicates, nulls and values near either end are
// taken apart from the front and from the back, and after each step the list is what a plain
// vector would hold, the reverse index counts what the list holds, and the model is consistent.
TEST_F(FeatureModelerLinkTest, RemovalsFromEitherEndTakeTheRightOccurrences) {
  // Each case: the list as indices into four features (-1 a null value), and the values removed
  // in turn; a removal of "~i" removes feature i from the model instead of from the list.
  struct Case {
    const char* what;
    std::vector<int> list;
    std::vector<const char*> removals;
  };
  const Case cases[] = {
      {"distinct, front to back", {0, 1, 2, 3}, {"0", "1", "2", "3"}},
      {"distinct, back to front", {0, 1, 2, 3}, {"3", "2", "1", "0"}},
      {"a duplicate near the back", {0, 1, 2, 3, 2}, {"2", "2", "2"}},
      {"duplicates at both ends", {1, 0, 2, 3, 0, 1}, {"1", "0", "1", "0", "0"}},
      {"a null before the value", {-1, 3, 2, -1, 1}, {"1", "null", "2", "null", "null"}},
      {"thrice, removed from the model", {2, 0, 2, 1, 2}, {"~2", "0", "~1"}},
      {"once, removed from the model, back to front", {0, 1, 2, 3}, {"~3", "~2", "~1", "~0"}},
      {"once, removed from the model, front to back", {0, 1, 2, 3}, {"~0", "~1", "~2", "~3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc = CreateDocument();
    ZYMISpecObject_var owner = Node(doc);
    std::vector<ZYMISpecObject_var> features;
    for (int i = 0; i < 4; ++i) features.push_back(Node(doc));
    std::vector<ZYMBaseUnknown*> expected;
    for (int index : c.list) {
      ZYMISpecObject_var value = index < 0 ? ZYMISpecObject_var() : features[static_cast<std::size_t>(index)];
      ASSERT_EQ(Access(owner)->SetSpecObject("Targets", value, 0, false), S_OK);
      expected.push_back(Id(value));
    }
    ZYMIGSMAttributes_var gsm(owner);
    ZYMISpecAttrKey_var targets = Key(owner, "Targets");
    for (const char* removal : c.removals) {
      SCOPED_TRACE(removal);
      const bool fromModel = removal[0] == '~';
      const std::string value = fromModel ? removal + 1 : removal;
      ZYMISpecObject_var removed = value == "null" ? ZYMISpecObject_var() : features[std::stoul(value)];
      if (fromModel) {
        LifeCycleObject_var(removed)->remove(0);
        std::erase(expected, Id(removed));
      } else {
        const auto first = std::find(expected.begin(), expected.end(), Id(removed));
        EXPECT_EQ(gsm->RemoveFeature(targets, removed), first == expected.end() ? E_FAIL : S_OK);
        if (first != expected.end()) expected.erase(first);
      }
      EXPECT_EQ(Read(owner, "Targets"), expected);
      EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc)), "");
    }
    // What is left of a feature in the list, and what is not there, answer as a vector would.
    for (const ZYMISpecObject_var& feature : features) {
      const bool held = std::find(expected.begin(), expected.end(), Id(feature)) != expected.end();
      if (!held) {
        EXPECT_EQ(gsm->RemoveFeature(targets, feature), E_FAIL);
      }
    }
  }
}

}  // namespace
