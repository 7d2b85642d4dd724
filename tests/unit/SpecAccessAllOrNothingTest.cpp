// Services that make more than one change, on the embedded modeler with a failure injected at each
// of their platform operations in turn (raised or answered, once or from then on): after every run
// the model holds either the new state and the call succeeded, or the state it had before and the
// caller was told (a failure code, or the platform's error).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EventLogSandbox.h"
#include "LifecycleModel.h"
#include "QOREmbeddedFaults.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"
#include "ZYMError.h"

using qor::embedded::FaultKind;
using qor::test::kBodyType;
using qor::test::kHoleType;
using qor::test::kLifecycleCatalog;
using qor::test::kSurfaceType;
using qor::test::MakeFeature;

namespace {

class SpecAccessAllOrNothing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qor::test::DefineLifecycleStartups();
    qor::embedded::DefineStartup({.type = "MechanicalFeature"});
    qor::embedded::DefineStartup(
        {.type = "AonMechanicalPiece", .catalog = kLifecycleCatalog, .supertype = "MechanicalFeature"});
  }
  void SetUp() override { ASSERT_TRUE(sandbox_.Ready()); }

  // A fresh model for each run: Body and Surface, the holes A to C and the pieces D to F; Body's "Targets" and
  // "Holes" hold A, B, Surface's "Pieces" holds D, E, and Body's "Links" the external object X.
  void Build() {
    document_ = qor::embedded::CreateDocument("Part1");
    body_ = MakeFeature(document_, kBodyType, "Body");
    surface_ = MakeFeature(document_, kSurfaceType, "Surface");
    a_ = MakeFeature(document_, kHoleType, "A");
    b_ = MakeFeature(document_, kHoleType, "B");
    c_ = MakeFeature(document_, kHoleType, "C");
    // Mechanical pieces: the surface writes them through the shape modeler.
    d_ = MakeFeature(document_, "AonMechanicalPiece", "D");
    e_ = MakeFeature(document_, "AonMechanicalPiece", "E");
    f_ = MakeFeature(document_, "AonMechanicalPiece", "F");
    ASSERT_EQ(qor::embedded::AddAttribute(body_, {.name = "Links", .type = tk_list, .elementType = tk_external}), S_OK);
    ASSERT_EQ(QORUtSpecAccess::SetFeatureArr(body_, "Targets", ListOf({a_, b_})), S_OK);
    ASSERT_EQ(QORUtSpecAccess::SetFeatureArr(body_, "Holes", ListOf({a_, b_})), S_OK);
    ASSERT_EQ(QORUtSpecAccess::SetFeatureArr(surface_, "Pieces", ListOf({d_, e_})), S_OK);
    ASSERT_EQ(QORUtSpecAccess::AppendExternalObject(body_, "Links", ZYMBaseUnknown_var(x_.get())), S_OK);
  }

  static ZYMListValZYMBaseUnknown_var ListOf(std::initializer_list<ZYMISpecObject_var> features) {
    ZYMListValZYMBaseUnknown_var list;
    for (const ZYMISpecObject_var& feature : features) list.Append(ZYMBaseUnknown_var(feature.get()));
    return list;
  }

  // What the calls can change: the features of the document, and every list.
  struct State {
    std::vector<std::string> members;
    std::vector<std::vector<std::string>> lists;
    bool operator==(const State&) const = default;
    friend void PrintTo(const State& state, std::ostream* out) {
      *out << "members";
      for (const std::string& member : state.members) *out << " " << member;
      for (const auto& list : state.lists) {
        *out << " |";
        for (const std::string& name : list) *out << " " << name;
      }
    }
  };
  static std::vector<std::string> NamesOf(const ZYMListValZYMBaseUnknown_var& list) {
    std::vector<std::string> names;
    for (const ZYMBaseUnknown_var& element : list) {
      ZYMISpecObject_var asFeature(element);
      names.push_back(asFeature ? asFeature->GetDisplayName().Str() : std::string(element ? "object" : ""));
    }
    return names;
  }
  State Snapshot() {
    State state;
    _SEQUENCE_ZYMBaseUnknown_ptr members;
    document_.container->ListMembers("ZYMISpecObject", members);
    for (unsigned int i = 0; i < members._length(); ++i) {
      const auto member = ZYMBaseUnknown_var::Adopt(members[i]);
      state.members.push_back(ZYMISpecObject_var(member)->GetDisplayName().Str());
    }
    const std::pair<ZYMISpecObject_var, const char*> lists[] = {
        {body_, "Targets"}, {body_, "Holes"}, {surface_, "Pieces"}, {body_, "Main"}};
    for (const auto& [feature, name] : lists) {
      ZYMListValZYMBaseUnknown_var list;
      QORUtSpecAccess::GetFeatureArr(feature, name, list);
      state.lists.push_back(NamesOf(list));
    }
    ZYMListValZYMBaseUnknown_var links;
    QORUtSpecAccess::GetExternalObjectArr(body_, "Links", links);
    std::vector<std::string> linked;
    for (const ZYMBaseUnknown_var& link : links) linked.push_back(ZYMILinkableObject_var(link) == x_ ? "X" : "Y");
    state.lists.push_back(linked);
    return state;
  }

  // Runs `call` on a fresh model once per fault point of its clean run, for each kind of fault.
  // Every run must end with the old model and a failure told, or the new model and a success
  // (when every operation fails from a point on, the restore cannot run either: such a run must
  // still never answer success over a model that is not the new one).
  // `fallback`, when given, is the new model of the ordinary branch that a failed shape-modeler
  // branch hands over to: a success may end there too.
  void ExpectCompleteOrUnchanged(const std::function<HRESULT()>& call, const std::optional<State>& fallback = {}) {
    Build();
    const State before = Snapshot();
    qor::embedded::InjectFault({});
    EXPECT_TRUE(ZYMSucceeded(call()));
    qor::embedded::ClearFault();
    const long long operations = qor::embedded::OperationsCounted();
    const State after = Snapshot();
    ASSERT_NE(after, before) << "the call changes the model";
    for (const FaultKind kind : {FaultKind::kThrow, FaultKind::kFailureCode}) {
      for (const bool fromThenOn : {false, true}) {
        for (long long failAt = 1; failAt <= operations; ++failAt) {
          Build();
          SCOPED_TRACE(::testing::Message() << (kind == FaultKind::kThrow ? "raises" : "answers a failure")
                                            << (fromThenOn ? " from then on" : " once") << " at operation " << failAt
                                            << " of " << operations);
          qor::embedded::InjectFault(
              {.failAt = failAt, .kind = kind, .fromThenOn = fromThenOn, .code = static_cast<HRESULT>(0x80040F0D)});
          bool failed = false;
          try {
            failed = ZYMFailed(call());
          } catch (ZYMError::ThrowSmartPtr&) {
            failed = true;
          }
          qor::embedded::ClearFault();
          const State state = Snapshot();
          // From then on every operation fails, the restore's too: only the answer is sure then.
          if (failed && !fromThenOn) {
            EXPECT_EQ(state, before) << "a failure leaves the model as it was";
          } else if (!failed && !(fallback && state == *fallback)) {
            EXPECT_EQ(state, after) << "a success leaves the new model";
          }
        }
      }
    }
  }

  // Runs `call` on a fresh model, readied by `prepare`, once without a fault and then once per
  // fault point for each single fault (raised once, answered once): the call is refused without a
  // fault, and under any single fault it must still leave the model exactly as it was, with a
  // failure told, and every reference as it found it. A call that changed the model before its
  // refusal would depend on its write back, which the fault can hit.
  void ExpectRefusedUnchangedUnderASingleFault(const std::function<void()>& prepare,
                                               const std::function<HRESULT()>& call) {
    Build();
    prepare();
    const State before = Snapshot();
    qor::embedded::InjectFault({});
    EXPECT_BALANCED(EXPECT_TRUE(ZYMFailed(call())) << "the call is refused");
    qor::embedded::ClearFault();
    const long long operations = qor::embedded::OperationsCounted();
    EXPECT_EQ(Snapshot(), before) << "a refused call leaves the model as it was";
    for (const FaultKind kind : {FaultKind::kThrow, FaultKind::kFailureCode}) {
      for (long long failAt = 1; failAt <= operations; ++failAt) {
        Build();
        prepare();
        SCOPED_TRACE(::testing::Message() << (kind == FaultKind::kThrow ? "raises" : "answers a failure")
                                          << " once at operation " << failAt << " of " << operations);
        qor::embedded::InjectFault({.failAt = failAt, .kind = kind, .code = static_cast<HRESULT>(0x80040F0D)});
        EXPECT_BALANCED({
          try {
            EXPECT_TRUE(ZYMFailed(call()));
          } catch (ZYMError::ThrowSmartPtr& error) {
            EXPECT_STREQ(error->GetId(), "ZYMInjectedFault");
          }
        });
        qor::embedded::ClearFault();
        EXPECT_EQ(Snapshot(), before);
      }
    }
  }
  static void Remove(const ZYMISpecObject_var& feature) { LifeCycleObject_var(feature)->remove(0); }

  qor::test::EventLogSandbox sandbox_;
  ZYMILinkableObject_var x_ = qor::embedded::CreateExternalObject("X");
  ZYMILinkableObject_var y_ = qor::embedded::CreateExternalObject("Y");
  qor::embedded::Document document_;
  ZYMISpecObject_var body_, surface_, a_, b_, c_, d_, e_, f_;
};

TEST_F(SpecAccessAllOrNothing, WholeListWriteOfAPlainList) {
  ExpectCompleteOrUnchanged([&] { return QORUtSpecAccess::SetFeatureArr(body_, "Targets", ListOf({c_, a_})); });
}

// B goes (and leaves the model on success), A stays, C comes in.
TEST_F(SpecAccessAllOrNothing, WholeListWriteOfAnOwningList) {
  ExpectCompleteOrUnchanged([&] { return QORUtSpecAccess::SetFeatureArr(body_, "Holes", ListOf({c_, a_})); });
}

// D goes, F comes in. The shape modeler only takes D out of the list; should its branch fail, the
// ordinary branch takes over from the list as it was, and its clearing makes D leave the model.
TEST_F(SpecAccessAllOrNothing, WholeListWriteThroughTheShapeModeler) {
  Build();
  State ordinary = Snapshot();
  std::erase(ordinary.members, "D");
  ordinary.lists[2] = {"F", "E"};
  ExpectCompleteOrUnchanged(
      [&] {
        return QORUtSpecAccess::SetFeatureArr(surface_, "Pieces", ListOf({f_, e_}));
      },
      ordinary);
}

TEST_F(SpecAccessAllOrNothing, ExternalObjectListWrite) {
  ExpectCompleteOrUnchanged([&] {
    return QORUtSpecAccess::SetExternalObjectArr(
        body_, "Links", ZYMListValZYMBaseUnknown_var{ZYMBaseUnknown_var(y_.get()), ZYMBaseUnknown_var(x_.get())});
  });
}

TEST_F(SpecAccessAllOrNothing, SubfeatureCreation) {
  ExpectCompleteOrUnchanged([&] {
    ZYMBaseUnknown_var made;
    return QORUtSpecManagement::CreateSubfeature(body_, kHoleType, kLifecycleCatalog, "Main", made);
  });
  ExpectCompleteOrUnchanged([&] {
    ZYMBaseUnknown_var made;
    return QORUtSpecManagement::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, "Holes", made);
  });
}

// Calls that the modeler, or the service itself, refuses only part of the way through the list
// or after the creation would leave the model to their write back, and a single failing
// platform step there would leave it half written: each is refused before anything is changed.
TEST_F(SpecAccessAllOrNothing, RefusedCallsChangeNothingBeforeTheirRefusal) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<HRESULT()> call;
  };
  const auto nothing = [] {};
  const Case cases[] = {
      {"a plain list holding a feature taken out of its document", [&] { Remove(c_); },
       [&] {
         return QORUtSpecAccess::SetFeatureArr(body_, "Targets", ListOf({b_, c_}));
       }},
      {"an owning list holding a feature taken out of its document", [&] { Remove(c_); },
       [&] {
         return QORUtSpecAccess::SetFeatureArr(body_, "Holes", ListOf({b_, c_}));
       }},
      {"an owning list holding its own owner", nothing,
       [&] {
         return QORUtSpecAccess::SetFeatureArr(body_, "Holes", ListOf({c_, body_}));
       }},
      {"an owning list holding a feature that another feature owns", nothing,
       [&] {
         return QORUtSpecAccess::SetFeatureArr(body_, "Holes", ListOf({c_, d_}));
       }},
      {"a shape-modeler owning list holding a feature that another feature owns", nothing,
       [&] {
         return QORUtSpecAccess::SetFeatureArr(surface_, "Pieces", ListOf({f_, a_}));
       }},
      {"an owning list holding the part", nothing,
       [&] {
         return QORUtSpecAccess::SetFeatureArr(body_, "Holes", ListOf({c_, ZYMISpecObject_var(document_.part)}));
       }},
      {"a shape-modeler list holding a feature taken out of its document", [&] { Remove(e_); },
       [&] {
         return QORUtSpecAccess::SetFeatureArr(surface_, "Pieces", ListOf({f_, e_}));
       }},
      {"an external-object list holding an object that is not linkable", nothing,
       [&] {
         return QORUtSpecAccess::SetExternalObjectArr(
             body_, "Links", ZYMListValZYMBaseUnknown_var{ZYMBaseUnknown_var(y_.get()), ZYMBaseUnknown_var(b_.get())});
       }},
      {"a sub-feature for an attribute that holds no features", nothing,
       [&] {
         ZYMBaseUnknown_var made;
         return QORUtSpecManagement::CreateSubfeature(body_, kHoleType, kLifecycleCatalog, "Count", made);
       }},
      {"a sub-feature for an attribute the parent lacks", nothing,
       [&] {
         ZYMBaseUnknown_var made;
         return QORUtSpecManagement::AppendSubfeature(body_, kHoleType, kLifecycleCatalog, "Missing", made);
       }},
      {"a sub-feature for a receiver that designates no handle", nothing,
       [&] { return QORUtSpecManagement::CreateSubfeature(body_, kHoleType, kLifecycleCatalog, "Main", {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefusedUnchangedUnderASingleFault(c.prepare, c.call);
  }
}

}  // namespace
namespace {

// An owning list whose dropped elements only the model holds: when a fault meets the removal of
// the second, the first has left the model and is kept alive only by the call, which must hold it
// until its write back is done (the address sanitizer saw the write back read it after its end).
// What the model is left as then is the open class of docs/RELIABILITY.md section 6 (a removal
// that went through cannot be undone); here the call must tell the failure and end every run.
TEST_F(SpecAccessAllOrNothing, DroppedElementsOutliveTheWriteBackOfTheirList) {
  const auto call = [&] {
    a_ = ZYMISpecObject_var();
    b_ = ZYMISpecObject_var();
    return QORUtSpecAccess::SetFeatureArr(body_, "Holes", ListOf({c_}));
  };
  Build();
  qor::embedded::InjectFault({});
  ASSERT_EQ(call(), S_OK);
  qor::embedded::ClearFault();
  const long long operations = qor::embedded::OperationsCounted();
  for (long long failAt = 1; failAt <= operations; ++failAt) {
    Build();
    SCOPED_TRACE(::testing::Message() << "raises once at operation " << failAt << " of " << operations);
    qor::embedded::InjectFault({.failAt = failAt, .kind = FaultKind::kThrow});
    EXPECT_THROW(call(), ZYMError::ThrowSmartPtr);
    qor::embedded::ClearFault();
  }
}

}  // namespace
