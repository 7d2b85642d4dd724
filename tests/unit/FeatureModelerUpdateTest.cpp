// The update state of features and their start-up's update procedure.
#include <gtest/gtest.h>

#include "QOREmbeddedModel.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;

// Each start-up here stands for one way an update can go: no procedure, one that counts its runs,
// one that fails and one that throws. The tests create a feature of that type in the fixture's
// document, call Update and then ask IsUpToDate what became of the state. This counter is shared
// by the whole process because the counting procedure captures nothing, so a test that reads it
// first sets it to zero.
int g_updates = 0;

class FeatureModelerUpdateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DefineStartup({.type = "UpdPlain"});
    DefineStartup({.type = "UpdCounting", .attributes = {{"Runs", tk_long}}, .update = [](ZYMISpecObject* feature) {
                     ++g_updates;
                     ZYMISpecAttrAccess_var access(feature);
                     // The write's result is the procedure's result. Two updates take Runs from
                     // the default 0 to 1 and then 2.
                     return access->SetInteger("Runs", access->GetInteger("Runs", 0) + 1, 0);
                   }});
    DefineStartup({.type = "UpdRefusing", .update = [](ZYMISpecObject*) { return E_FAIL; }});
    // The return type is spelled out because the body has no return statement and would otherwise
    // be deduced as void.
    DefineStartup({.type = "UpdThrowing", .update = [](ZYMISpecObject*) -> HRESULT {
                     ZYMThrowError("UpdBroken", "the update cannot be computed");
                   }});
  }
  ~FeatureModelerUpdateTest() override {
    // Members are destroyed only after this body, so the document is emptied by hand before its
    // references are balanced.
    doc_ = {};
    EXPECT_TRUE(audit_.Balanced());
  }

  qor::test::ReferenceAudit audit_;
  Document doc_ = CreateDocument();
};

TEST_F(FeatureModelerUpdateTest, NewFeaturesAreOutOfDateUntilUpdated) {
  ZYMISpecObject_var feature = CreateFeature(doc_, "UpdPlain");
  EXPECT_FALSE(feature->IsUpToDate(nullptr));
  EXPECT_EQ(feature->Update(nullptr), S_OK);
  EXPECT_TRUE(feature->IsUpToDate(nullptr));
  feature->SetUpToDate(false);
  EXPECT_FALSE(feature->IsUpToDate(nullptr));
  feature->SetUpToDate(true);
  EXPECT_TRUE(feature->IsUpToDate(nullptr));
}

TEST_F(FeatureModelerUpdateTest, UpdateRunsTheStartupProcedureOnTheFeature) {
  ZYMISpecObject_var feature = CreateFeature(doc_, "UpdCounting");
  g_updates = 0;
  EXPECT_EQ(feature->Update(nullptr), S_OK);
  EXPECT_EQ(feature->Update(nullptr), S_OK);
  EXPECT_EQ(g_updates, 2);
  EXPECT_EQ(ZYMISpecAttrAccess_var(feature)->GetInteger("Runs", 0), 2);
  EXPECT_TRUE(feature->IsUpToDate(nullptr));
}

TEST_F(FeatureModelerUpdateTest, FailedUpdateReturnsItsCodeAndLeavesTheFeatureOutOfDate) {
  ZYMISpecObject_var feature = CreateFeature(doc_, "UpdRefusing");
  EXPECT_EQ(feature->Update(nullptr), E_FAIL);
  EXPECT_FALSE(feature->IsUpToDate(nullptr));
}

TEST_F(FeatureModelerUpdateTest, PlatformErrorOfTheProcedurePassesThrough) {
  ZYMISpecObject_var feature = CreateFeature(doc_, "UpdThrowing");
  qor::test::ExpectPlatformError([&] { feature->Update(nullptr); }, "UpdBroken");
  EXPECT_FALSE(feature->IsUpToDate(nullptr));
}

}  // namespace
