// The leak report (QOR_LEAK_REPORT=1): when the process ends it names the objects still alive, by
// class and count, with the references still held and the first aliases; it prints nothing when
// every reference was given back, and nothing at all when it is off. Each case ends a process of
// its own: the child runs one scenario of this program and the parent reads what it printed.
#include <gmock/gmock.h>

#include <string>

#include "ChildScenario.h"
#include "QOREmbeddedModel.h"
#include "QORUtSpecAccess.h"
#include "ZYMISpecObject.h"

namespace {

using qor::test::ChildResult;
using qor::test::InChildScenario;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kChildSuite = "LeakReportChild";

ChildResult RunChild(const char* scenario, bool reportOn) {
  return qor::test::RunChildScenario(
      kChildSuite, scenario, reportOn ? std::vector<std::string>{"QOR_LEAK_REPORT=1"} : std::vector<std::string>{});
}

TEST(LeakReport, NamesTheClassOfAFeatureWhoseFatherReferenceIsNeverGivenBack) {
  const ChildResult child = RunChild("FatherKept", true);
  EXPECT_THAT(child.output, HasSubstr("[  PASSED  ] 1 test")) << child.output;
  EXPECT_THAT(child.output, HasSubstr("[QOR leak report] 1 object still alive, holding 1 reference:\n"
                                      "  LeakBody: 1 object, 1 reference (Body.1)\n"))
      << child.output;
}

TEST(LeakReport, CountsObjectsAndReferencesByClassAndNamesTheFirstAliases) {
  const ChildResult child = RunChild("ManyKept", true);
  EXPECT_THAT(child.output, HasSubstr("[  PASSED  ] 1 test")) << child.output;
  EXPECT_THAT(child.output, HasSubstr("[QOR leak report] 6 objects still alive, holding 7 references:\n"
                                      "  LeakBody: 1 object, 1 reference (Body.1)\n"
                                      "  LeakPad: 5 objects, 6 references (LeakPad.1, LeakPad.2, LeakPad.3, ...)\n"))
      << child.output;
}

TEST(LeakReport, SaysNothingWhenEveryReferenceIsGivenBack) {
  const ChildResult child = RunChild("FatherAdopted", true);
  EXPECT_EQ(child.exitCode, 0) << child.output;
  EXPECT_THAT(child.output, HasSubstr("[  PASSED  ] 1 test")) << child.output;
  EXPECT_THAT(child.output, Not(HasSubstr("[QOR leak report]"))) << child.output;
}

TEST(LeakReport, IsOffUnlessAskedFor) {
  // The leak itself may still be found by a leak checker of the build (the address sanitizer's):
  // only the report's absence is checked here.
  const ChildResult child = RunChild("FatherKept", false);
  EXPECT_THAT(child.output, HasSubstr("[  PASSED  ] 1 test")) << child.output;
  EXPECT_THAT(child.output, Not(HasSubstr("[QOR leak report]"))) << child.output;
}

// --- The child processes -----------------------------------------------------------------------
// Disabled in an ordinary run: RunChild enables the one it starts.

// A document whose body owns pads through its component list "Pads".
struct BodyWithPads {
  explicit BodyWithPads(int pads) {
    using namespace qor::embedded;
    DefineStartup({.type = "LeakBody", .attributes = {{"Pads", tk_list, tk_component}}});
    DefineStartup({.type = "LeakPad", .attributes = {{"Length", tk_double}}});
    body = CreateFeature(document, "LeakBody", "Body.1");
    for (int i = 0; i < pads; ++i) {
      ZYMISpecObject_var pad = CreateFeature(document, "LeakPad");
      EXPECT_EQ(QORUtSpecAccess::AppendFeature(body, "Pads", ZYMBaseUnknown_var(pad.get())), S_OK);
      if (!first) first = pad;
    }
  }
  qor::embedded::Document document = qor::embedded::CreateDocument("Part1");
  ZYMISpecObject_var body;
  ZYMISpecObject_var first;
};

TEST(LeakReportChild, DISABLED_FatherKept) {
  if (!InChildScenario("FatherKept")) GTEST_SKIP() << "runs only in the child process";
  BodyWithPads model(1);
  // The father query returns a reference for the caller; a handle built from the pointer takes a
  // second one of its own, so the first is never given back.
  ZYMISpecObject_var father = model.first->GetFather();
  EXPECT_TRUE(father);
}

TEST(LeakReportChild, DISABLED_ManyKept) {
  if (!InChildScenario("ManyKept")) GTEST_SKIP() << "runs only in the child process";
  BodyWithPads model(5);
  ZYMISpecObject_var father = model.first->GetFather();
  // Every pad kept alive by a reference never given back, the first by two.
  for (const ZYMBaseUnknown_var& pad : qor::embedded::GetComponentChildren(model.body)) pad->AddRef();
  model.first->AddRef();
}

TEST(LeakReportChild, DISABLED_FatherAdopted) {
  if (!InChildScenario("FatherAdopted")) GTEST_SKIP() << "runs only in the child process";
  BodyWithPads model(1);
  auto father = ZYMISpecObject_var::Adopt(model.first->GetFather());  // takes over the returned reference
  EXPECT_TRUE(father);
}

}  // namespace
