// Arguments that designate nothing, on the embedded modeler: a name that holds a NUL (the modeler
// would read it cut at the NUL, as another attribute's name) and a negative element index. Every
// service refuses them with E_INVALIDARG before its guard and the platform run: reads give their
// zero value, and nothing changes in the model.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "EventLogSandbox.h"
#include "FeatureReferenceModel.h"
#include "LifecycleModel.h"
#include "QOREmbeddedFaults.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"

using qor::test::kBodyType;
using qor::test::kHoleType;
using qor::test::kLifecycleCatalog;
using qor::test::MakeFeature;

namespace {

// Each test starts from a body whose attributes hold known values, so that a refused call which
// acted after all shows as a difference between two texts given by State(). The base class and
// EXPECT_BALANCED add the check that a refusal leaves no reference behind.
class SpecAccessArgumentRefusals : public qor::test::BalancedFixture {
 protected:
  static void SetUpTestSuite() { qor::test::DefineLifecycleStartups(); }
  void SetUp() override {
    ASSERT_TRUE(sandbox_.Ready());
    // Counts and Links are added to this one body before they are first written. After SetUp the
    // text of State() starts with "7 [1 2 ] profile 1 1": Count, the elements of Counts, Profile
    // set, then one element each in Targets and Links.
    ASSERT_EQ(qor::embedded::AddAttribute(body_, {.name = "Counts", .type = tk_list, .elementType = tk_long}), S_OK);
    ASSERT_EQ(qor::embedded::AddAttribute(body_, {.name = "Links", .type = tk_list, .elementType = tk_external}), S_OK);
    ASSERT_EQ(QORUtSpecAccess::SetInt(body_, "Count", 7), S_OK);
    ASSERT_EQ(QORUtSpecAccess::SetIntArr(body_, "Counts", ZYMRawCollint{1, 2}), S_OK);
    ASSERT_EQ(QORUtSpecAccess::SetFeature(body_, "Profile", hole_), S_OK);
    ASSERT_EQ(QORUtSpecAccess::AppendFeature(body_, "Targets", hole_), S_OK);
    ASSERT_EQ(QORUtSpecAccess::AppendExternalObject(body_, "Links", link_), S_OK);
  }

  // Everything the services below could change, read through the modeler.
  std::string State() {
    // The result codes of these reads are ignored. The numbers start at zero and the handle empty,
    // so a value that was lost shows in the text instead of stopping the test.
    int count = 0;
    QORUtSpecAccess::GetInt(body_, "Count", &count);
    ZYMRawCollint counts;
    QORUtSpecAccess::GetIntArr(body_, "Counts", counts);
    ZYMBaseUnknown_var profile;
    QORUtSpecAccess::GetFeature(body_, "Profile", profile);
    int targets = 0;
    int links = 0;
    int holes = 0;
    QORUtSpecAccess::GetArrLength(body_, "Targets", &targets);
    QORUtSpecAccess::GetArrLength(body_, "Links", &links);
    QORUtSpecAccess::GetArrLength(body_, "Holes", &holes);
    _SEQUENCE_ZYMBaseUnknown_ptr members;
    document_.container->ListMembers("ZYMISpecObject", members);
    // ListMembers hands out pointers that the caller has to release. Adopt takes each one into a
    // handle that ends with its iteration; only the length of the sequence is used afterwards.
    for (unsigned int i = 0; i < members._length(); ++i) const auto given = ZYMBaseUnknown_var::Adopt(members[i]);
    std::string state = std::to_string(count) + " [";
    // The space after each value keeps different lists apart: {1, 2} gives "1 2 " and {12} gives
    // "12 ".
    for (int value : counts) state += std::to_string(value) + " ";
    return state + "] " + (profile ? "profile " : "none ") + std::to_string(targets) + " " + std::to_string(links) +
           " " + std::to_string(holes) + " members " + std::to_string(members._length());
  }

  // Members are built in the order of their declaration, so the sandbox is in place before the
  // first document, and each document before the features made in it.
  qor::test::EventLogSandbox sandbox_;
  qor::embedded::Document document_ = qor::embedded::CreateDocument("Part1");
  // A second model, there only to own foreign_: a value that body_ cannot simply refer to within
  // its own document.
  qor::embedded::Document other_ = qor::embedded::CreateDocument("Part2");
  ZYMISpecObject_var body_ = MakeFeature(document_, kBodyType, "Body");
  ZYMISpecObject_var hole_ = MakeFeature(document_, kHoleType, "Hole");
  ZYMISpecObject_var foreign_ = MakeFeature(other_, kHoleType, "Foreign");
  // The handle holds its own reference, which keeps the external object alive once the temporary
  // that created it is gone.
  ZYMBaseUnknown_var link_ = ZYMBaseUnknown_var(qor::embedded::CreateExternalObject("Bolt").get());
};

// "Count\0junk" would read and write "Count". Each row is one service given that name; the
// modeler is not called (no operation is counted) and the model is unchanged.
TEST_F(SpecAccessArgumentRefusals, NameHoldingANulIsRefusedByEveryService) {
  using A = QORUtSpecAccess;
  using M = QORUtSpecManagement;
  // The length is given because a literal alone would end at its first NUL: "Count", the NUL and
  // "junk" make 10 characters. Cut at the NUL, each of these names is an attribute that exists on
  // body_, so a service that missed the NUL would find something to read or change.
  const ZYMUnicodeString count(std::string("Count\0junk", 10));
  // Here the NUL is the last of the 7 characters, so a test that looked only at what follows the
  // NUL would find nothing.
  const ZYMUnicodeString counts(std::string("Counts\0", 7));
  // Both halves are names of real attributes, so neither reading the first part nor the second
  // would go unnoticed as an unknown name.
  const ZYMUnicodeString profile(std::string("Profile\0Targets", 15));
  const ZYMUnicodeString targets(std::string("Targets\0", 8));
  const ZYMUnicodeString links(std::string("Links\0x", 7));
  const ZYMBaseUnknown_var hole(hole_.get());
  const ZYMBaseUnknown_var foreign(foreign_.get());
  // The receivers start with values other than zero, so the zeros expected after the loop must
  // have been written by the refused reads.
  int i = 5;
  double d = 5.5;
  bool b = true;
  ZYMUnicodeString s = "previous";
  ZYMRawCollint ints{9};
  ZYMBaseUnknown_var out;  // the feature reads' refusal empties it (see below)
  ZYMListValZYMBaseUnknown_var list;
  _SEQUENCE_octet octets;
  // The calls capture the receivers by reference and run later, in the order of the table. Rows
  // that share a receiver, such as the three that write i, therefore see what the rows before them
  // left in it.
  struct Row {
    const char* service;
    std::function<HRESULT()> call;
  } rows[] = {
      {"GetBool", [&] { return A::GetBool(body_, count, &b); }},
      {"GetInt", [&] { return A::GetInt(body_, count, &i); }},
      {"GetDouble", [&] { return A::GetDouble(body_, count, &d); }},
      {"GetString", [&] { return A::GetString(body_, count, &s); }},
      {"SetBool", [&] { return A::SetBool(body_, count, false); }},
      {"SetInt", [&] { return A::SetInt(body_, count, 1); }},
      {"SetDouble", [&] { return A::SetDouble(body_, count, 1.0); }},
      {"SetString", [&] { return A::SetString(body_, count, "x"); }},
      {"GetIntArr", [&] { return A::GetIntArr(body_, counts, ints); }},
      {"SetIntArr", [&] { return A::SetIntArr(body_, counts, ZYMRawCollint{3}); }},
      {"GetIntArr element", [&] { return A::GetIntArr(body_, counts, 0, &i); }},
      {"SetIntArr element", [&] { return A::SetIntArr(body_, counts, 0, 3); }},
      {"GetArrLength", [&] { return A::GetArrLength(body_, counts, &i); }},
      {"RemoveFromArr", [&] { return A::RemoveFromArr(body_, counts, 0); }},
      {"RemoveAll", [&] { return A::RemoveAll(body_, counts); }},
      {"GetListOctet", [&] { return A::GetListOctet(body_, counts, octets); }},
      {"SetListOctet", [&] { return A::SetListOctet(body_, counts, octets); }},
      {"GetFeature", [&] { return A::GetFeature(body_, profile, out); }},
      {"GetFeatureArr element", [&] { return A::GetFeatureArr(body_, targets, 0, out); }},
      {"GetFeatureArr", [&] { return A::GetFeatureArr(body_, targets, list); }},
      {"SetFeature", [&] { return A::SetFeature(body_, profile, ZYMBaseUnknown_var()); }},
      {"SetFeature of another model", [&] { return A::SetFeature(body_, profile, foreign); }},
      {"SetFeatureArr element", [&] { return A::SetFeatureArr(body_, targets, 0, ZYMBaseUnknown_var()); }},
      {"SetFeatureArr", [&] { return A::SetFeatureArr(body_, targets, ZYMListValZYMBaseUnknown_var{foreign}); }},
      {"AppendFeature", [&] { return A::AppendFeature(body_, targets, hole); }},
      {"RemoveFeature", [&] { return A::RemoveFeature(body_, targets, hole); }},
      {"InsertAtPositionInArr", [&] { return A::InsertAtPositionInArr(body_, targets, 0, hole); }},
      {"ChangePositionInArr", [&] { return A::ChangePositionInArr(body_, targets, hole, 0); }},
      {"AppendExternalObject", [&] { return A::AppendExternalObject(body_, links, link_); }},
      {"SetExternalObject", [&] { return A::SetExternalObject(body_, links, link_, 1); }},
      {"SetExternalObjectArr", [&] { return A::SetExternalObjectArr(body_, links, {}); }},
      {"GetExternalObject", [&] { return A::GetExternalObject(body_, links, out, 1); }},
      {"GetExternalObjectArr", [&] { return A::GetExternalObjectArr(body_, links, list); }},
      {"RemoveExternalObject", [&] { return A::RemoveExternalObject(body_, links, link_); }},
      {"RemoveExternalObject by index", [&] { return A::RemoveExternalObject(body_, links, 1); }},
      {"UnsetExternalLink", [&] { return A::UnsetExternalLink(body_, links); }},
      {"SetAttributeArr", [&] { return A::SetAttributeArr(body_, targets, 0, hole, "Diameter"); }},
      {"SetAttribute", [&] { return A::SetAttribute(body_, targets, hole, "Diameter"); }},
      {"AppendAttribute", [&] { return A::AppendAttribute(body_, targets, hole, "Diameter"); }},
      {"GetAttribute", [&] { return A::GetAttribute(body_, targets, out, &s, 0); }},
      {"CreateSubfeature", [&] { return M::CreateSubfeature(body_, kHoleType, kLifecycleCatalog, profile, out); }},
      {"GetFeaturesHavingInterface",
       [&] {
         // The name refused here is that of an interface, not of an attribute: 14 characters and
         // the NUL.
         return M::GetFeaturesHavingInterface(ZYMBaseUnknown_var(document_.container.get()),
                                              ZYMUnicodeString(std::string("ZYMISpecObject\0", 15)), list);
       }},
      {"AppendSubfeature",
       [&] {
         // The type and the catalog are valid, so the refusal can come only from the name of the
         // list.
         return M::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, ZYMUnicodeString(std::string("Holes\0", 6)),
                                    out);
       }},
  };
  // Taken once for the whole table: each row is compared with the model as it was before the first
  // one, so the changes of two rows cannot hide each other.
  const std::string before = State();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.service);
    // An empty fault makes nothing fail and restarts the count of operations. This has to happen
    // for each row, since the State() that ended the previous row called the modeler itself.
    qor::embedded::InjectFault({});
    EXPECT_BALANCED(EXPECT_EQ(row.call(), E_INVALIDARG));
    // Read before State() runs, because its own reads would be counted too.
    EXPECT_EQ(qor::embedded::OperationsCounted(), 0) << "the modeler is not called";
    EXPECT_EQ(State(), before);
  }
  // These are checked after the whole table has run: the refused reads replaced 5, 5.5, true,
  // "previous" and {9} by the zero value of each type.
  EXPECT_EQ(i, 0);
  EXPECT_EQ(d, 0.0);
  EXPECT_FALSE(b);
  EXPECT_EQ(s, "");
  EXPECT_EQ(ints.Size(), 0);
  EXPECT_EQ(sandbox_.EventLogsFound().size(), 0u) << "the refused name is not logged either";
  // The rows above have already emptied this handle, so it is filled again to show that the
  // refusal itself empties it. The list below is filled for the same reason.
  out = hole;
  EXPECT_EQ(A::GetFeature(body_, profile, out), E_INVALIDARG);
  EXPECT_FALSE(out) << "a refused feature read gives the empty handle";
  list.Append(hole);
  EXPECT_EQ(A::GetFeatureArr(body_, targets, list), E_INVALIDARG);
  EXPECT_EQ(list.Size(), 0) << "the whole-list reads empty the caller's list";
  // These four services answer with a value instead of a result code, so a refusal shows as false
  // or tk_null. Cut at the NUL, the first name would be Count, which exists and holds 7, and the
  // first two answers would be true.
  qor::embedded::InjectFault({});
  EXPECT_FALSE(A::HasAttribute(body_, count));
  EXPECT_FALSE(A::HasValueAssigned(body_, count));
  EXPECT_EQ(A::GetAttributeType(body_, count), tk_null);
  EXPECT_FALSE(A::IsGSMAttribute(body_, profile, hole, false));
  EXPECT_EQ(qor::embedded::OperationsCounted(), 0);
}

// A negative index designates no element: -1 no longer appends nor reads the single value.
TEST_F(SpecAccessArgumentRefusals, NegativeIndexIsRefusedByEveryElementService) {
  using A = QORUtSpecAccess;
  const ZYMBaseUnknown_var hole(hole_.get());
  // The two values next to zero and the lowest int, from which nothing can be subtracted without
  // overflow.
  for (const int index : {-1, -2, INT_MIN}) {
    SCOPED_TRACE(index);
    int i = 5;
    ZYMBaseUnknown_var out;
    const std::string before = State();
    EXPECT_BALANCED({
      EXPECT_EQ(A::GetIntArr(body_, "Counts", index, &i), E_INVALIDARG);
      EXPECT_EQ(A::SetIntArr(body_, "Counts", index, 3), E_INVALIDARG);
      EXPECT_EQ(A::SetDoubleArr(body_, "Counts", index, 3.0), E_INVALIDARG);
      EXPECT_EQ(A::SetStringArr(body_, "Counts", index, "3"), E_INVALIDARG);
      EXPECT_EQ(A::RemoveFromArr(body_, "Counts", index), E_INVALIDARG);
      EXPECT_EQ(A::GetFeatureArr(body_, "Profile", index, out), E_INVALIDARG);
      EXPECT_EQ(A::SetFeatureArr(body_, "Targets", index, hole), E_INVALIDARG);
      EXPECT_EQ(A::InsertAtPositionInArr(body_, "Targets", index, hole), E_INVALIDARG);
      EXPECT_EQ(A::ChangePositionInArr(body_, "Targets", hole, index), E_INVALIDARG);
      EXPECT_EQ(A::SetExternalObject(body_, "Links", link_, index), E_INVALIDARG);
      EXPECT_EQ(A::GetExternalObject(body_, "Links", out, index), E_INVALIDARG);
    });
    // The refused element read replaced the 5 by zero; the refused writes have no receiver to
    // touch.
    EXPECT_EQ(i, 0);
    // Filled just before the call, so that an empty handle afterwards is the work of this one
    // refusal.
    out = hole;
    EXPECT_EQ(A::GetFeatureArr(body_, "Targets", index, out), E_INVALIDARG);
    EXPECT_FALSE(out) << "a refused feature read gives the empty handle";
    EXPECT_EQ(State(), before);
  }
  // -1 is how the attribute references name their single value; below it nothing is designated.
  EXPECT_EQ(A::SetAttributeArr(body_, "Targets", -2, hole, "Diameter"), E_INVALIDARG);
  // Unlike the feature reads above, a refused GetAttribute keeps what its receiver held. The null
  // text receiver shows that the name may be left out here too.
  ZYMBaseUnknown_var untouched = hole;
  EXPECT_EQ(A::GetAttribute(body_, "Targets", untouched, nullptr, -2), E_INVALIDARG);
  EXPECT_TRUE(untouched);
}

// The NUL test reads a name in words of four and eight characters: a NUL is found at every place
// of names of every length up to 40, and a name without one is never refused. Each name is an
// integer attribute of its own, so a refusal is told apart from a write that went elsewhere.
TEST_F(SpecAccessArgumentRefusals, NulIsFoundAtEveryPlaceOfNamesOfEveryLength) {
  // The range covers names shorter than one word, names made of whole words and names with
  // characters left over: 13, for instance, is eight, four and one.
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string text(length, 'n');
    // The letters depend on the length: 1 gives "b", 2 gives "cj". They repeat after 26, so the
    // name of length 27 begins with "b" as well. Cut at place 1 it would designate the attribute
    // of length 1, which exists and holds 1, and not an unknown name.
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i * 7 + length) % 26);
    ASSERT_EQ(qor::embedded::AddAttribute(body_, {.name = text, .type = tk_long}), S_OK) << text;
    EXPECT_EQ(QORUtSpecAccess::SetInt(body_, ZYMUnicodeString(text), static_cast<int>(length)), S_OK) << text;
    for (std::size_t at = 0; at < length; ++at) {
      // Only one character is replaced and the length stays the same. With the NUL at place 0, a
      // reader that stops there would see an empty name.
      std::string cut = text;
      cut[at] = '\0';
      // Starts at -1, so that the zero expected below can only come from the refused read.
      int value = -1;
      EXPECT_EQ(QORUtSpecAccess::GetInt(body_, ZYMUnicodeString(cut), &value), E_INVALIDARG) << length << " " << at;
      EXPECT_EQ(value, 0);
      EXPECT_EQ(QORUtSpecAccess::SetInt(body_, ZYMUnicodeString(cut), 99), E_INVALIDARG) << length << " " << at;
    }
    // After all the refused writes of 99 the attribute still holds its own length, which also
    // shows that the complete name is accepted for reading.
    int value = -1;
    EXPECT_EQ(QORUtSpecAccess::GetInt(body_, ZYMUnicodeString(text), &value), S_OK) << text;
    EXPECT_EQ(value, static_cast<int>(length)) << text;
  }
}

}  // namespace
