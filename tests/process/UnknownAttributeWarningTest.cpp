// QOR_WARN_UNKNOWN_ATTRIBUTES=1 turns the unknown-attribute warning on from the process's start:
// a misspelt read is reported once on the debug output (standard error, without a sink), with the
// alias of the feature, and answers as it always does.
#include <gmock/gmock.h>

#include <string>

#include "ChildScenario.h"
#include "QOREmbeddedModel.h"
#include "QORUtSpecAccess.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kWarning =
    "[QOR platform] unknown attribute \"Lenght\" asked of Pad.1 (type EnvPad): reads answer zero, writes are refused\n";

TEST(UnknownAttributeWarningVariable, ReportsAMisspeltReadOnce) {
  const qor::test::ChildResult child =
      qor::test::RunChildScenario("UnknownAttributeChild", "Misspelt", {"QOR_WARN_UNKNOWN_ATTRIBUTES=1"});
  EXPECT_EQ(child.exitCode, 0) << child.output;
  EXPECT_THAT(child.output, HasSubstr("[  PASSED  ] 1 test")) << child.output;
  const std::size_t first = child.output.find(kWarning);
  ASSERT_NE(first, std::string::npos) << child.output;
  EXPECT_EQ(child.output.find(kWarning, first + 1), std::string::npos) << "reported once";
}

TEST(UnknownAttributeWarningVariable, SilentWithoutIt) {
  const qor::test::ChildResult child = qor::test::RunChildScenario("UnknownAttributeChild", "Misspelt", {});
  EXPECT_EQ(child.exitCode, 0) << child.output;
  EXPECT_THAT(child.output, Not(HasSubstr("unknown attribute"))) << child.output;
}

TEST(UnknownAttributeChild, DISABLED_Misspelt) {
  if (!qor::test::InChildScenario("Misspelt")) GTEST_SKIP() << "runs only in the child process";
  using namespace qor::embedded;
  DefineStartup({.type = "EnvPad", .attributes = {{"Length", tk_double}}});
  const Document part = CreateDocument("Part1");
  ZYMISpecObject_var pad = CreateFeature(part, "EnvPad", "Pad.1");
  double length = 7;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(QORUtSpecAccess::GetDouble(pad, "Lenght", &length), S_OK);
    EXPECT_EQ(length, 0.0);
  }
}

}  // namespace
