// The warning about attribute names that a feature does not have: off by default; on, each unknown
// name is reported once per feature type on the debug output with the alias of the feature asked,
// while the answers stay those of the contract (zero and success for a read).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "QOREmbeddedFaults.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;

class UnknownAttributeWarning : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DefineStartup({.type = "WarnPad", .catalog = "Warn", .attributes = {{"Length", tk_double}}});
    DefineStartup({.type = "WarnHole", .catalog = "Warn", .attributes = {{"Depth", tk_double}}});
  }
  void SetUp() override {
    SetDebugOutputSink([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex_);
      output_.push_back(text);
    });
  }
  void TearDown() override {
    SetWarnUnknownAttributes(false);
    SetDebugOutputSink({});
    part_.reset();
    EXPECT_TRUE(audit_.Balanced());
  }
  std::vector<std::string> Output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  static std::string Warning(const std::string& name, const std::string& alias, const std::string& type) {
    return "[QOR platform] unknown attribute \"" + name + "\" asked of " + alias + " (type " + type +
           "): reads answer zero, writes are refused\n";
  }

  qor::test::ReferenceAudit audit_;
  std::optional<Document> part_ = CreateDocument("Part1");
  std::mutex mutex_;
  std::vector<std::string> output_;
};

TEST_F(UnknownAttributeWarning, OffByDefaultAndTheReadStillAnswersZero) {
  ZYMISpecObject_var pad = CreateFeature(*part_, "WarnPad", "Pad.1", "Warn");
  double length = 5;
  EXPECT_EQ(QORUtSpecAccess::GetDouble(pad, "Lenght0", &length), S_OK);
  EXPECT_EQ(length, 0.0);
  EXPECT_TRUE(Output().empty());
}

TEST_F(UnknownAttributeWarning, EachUnknownNameOncePerTypeWithTheAliasAsked) {
  SetWarnUnknownAttributes(true);
  ZYMISpecObject_var pad1 = CreateFeature(*part_, "WarnPad", "Pad.1", "Warn");
  ZYMISpecObject_var pad2 = CreateFeature(*part_, "WarnPad", "Pad.2", "Warn");
  ZYMISpecObject_var hole = CreateFeature(*part_, "WarnHole", "Hole.1", "Warn");
  double value = 5;
  EXPECT_EQ(QORUtSpecAccess::GetDouble(pad1, "Lenght1", &value), S_OK);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(QORUtSpecAccess::GetDouble(pad1, "Lenght1", &value), S_OK);      // said already
  EXPECT_EQ(QORUtSpecAccess::GetDouble(pad2, "Lenght1", &value), S_OK);      // same type
  EXPECT_EQ(QORUtSpecAccess::GetDouble(hole, "Lenght1", &value), S_OK);      // another type
  EXPECT_EQ(QORUtSpecAccess::SetDouble(pad2, "Widht1", 2.0), E_INVALIDARG);  // a write is refused anyway
  EXPECT_FALSE(QORUtSpecAccess::HasAttribute(pad2, "Widht1"));               // said already
  EXPECT_EQ(QORUtSpecAccess::GetDouble(pad1, "Length", &value), S_OK);       // a known name says nothing
  EXPECT_EQ(Output(),
            (std::vector<std::string>{Warning("Lenght1", "Pad.1", "WarnPad"), Warning("Lenght1", "Hole.1", "WarnHole"),
                                      Warning("Widht1", "Pad.2", "WarnPad")}));
}

TEST_F(UnknownAttributeWarning, NamesAndAliasesStayOnOneLine) {
  SetWarnUnknownAttributes(true);
  ZYMISpecObject_var pad = CreateFeature(*part_, "WarnPad", "Pad\n3", "Warn");
  int value = 0;
  EXPECT_EQ(QORUtSpecAccess::GetInt(pad, "Two\nLines", &value), S_OK);
  EXPECT_EQ(Output(), (std::vector<std::string>{Warning("Two\\nLines", "Pad\\n3", "WarnPad")}));
}

// The warning is the platform's own remark, not an operation: a fault plan counts the same.
TEST_F(UnknownAttributeWarning, CountsNoPlatformOperation) {
  ZYMISpecObject_var pad = CreateFeature(*part_, "WarnPad", "Pad.1", "Warn");
  double value = 0;
  EXPECT_EQ(QORUtSpecAccess::GetDouble(pad, "Length", &value), S_OK);  // the process's first read counts more
  InjectFault({.failAt = 1000000});
  EXPECT_EQ(QORUtSpecAccess::GetDouble(pad, "Lenght2", &value), S_OK);
  const long long quiet = OperationsCounted();
  SetWarnUnknownAttributes(true);
  InjectFault({.failAt = 1000000});
  EXPECT_EQ(QORUtSpecAccess::GetDouble(pad, "Lenght3", &value), S_OK);
  EXPECT_EQ(OperationsCounted(), quiet);
  ClearFault();
  EXPECT_EQ(Output().size(), 1u);
}

}  // namespace
