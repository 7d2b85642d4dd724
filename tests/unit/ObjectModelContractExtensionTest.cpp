// An access check written as a host's application writes it, from the platform contract alone
// (ZYMExtension.h, a ZYMMetaClass of its own, ZYMRegisterExtension), given to a feature type of
// the embedded modeler: the library's write guard finds it, and it shares the feature's identity
// and reference count.
#include <gtest/gtest.h>

#include "QOREmbeddedModel.h"
#include "QORIUtSpecAccessCheck.h"
#include "QORUtSpecAccess.h"
#include "ReportRecorder.h"
#include "TestSupport.h"
#include "ZYMExtension.h"

namespace {

constexpr const char* kSealedType = "ContractSealedGauge";

const ZYMMetaClass* SealCheckMeta() {
  static const ZYMMetaClass meta("ContractSealCheck", "ContractTests", nullptr, ZYMBaseUnknown::MetaObject());
  return &meta;
}

// Refuses every write of a kind-1 attribute; reads are correct.
class SealCheck final : public ZYMExtension<QORIUtSpecAccessCheck> {
 public:
  explicit SealCheck(ZYMBaseUnknown* gauge) : ZYMExtension(gauge, SealCheckMeta()) {}
  void Reserved1() override {}
  bool CheckSetting1() override { return false; }
  void Reserved3() override {}
  bool CheckGetting1() override { return true; }
  void Reserved5() override {}
  bool CheckSetting2() override { return true; }
  void Reserved7() override {}
  bool CheckGetting2() override { return true; }
};

ZYMBaseUnknown* MakeSealCheck(ZYMBaseUnknown* gauge) {
  return static_cast<QORIUtSpecAccessCheck*>(new SealCheck(gauge));
}

class ObjectModelContractExtension : public ::testing::Test {
 protected:
  void SetUp() override {
    qor::embedded::SetDevelopmentStage(0);
    qor::embedded::DefineStartup({.type = kSealedType,
                                  .catalog = "ContractTests",
                                  .attributes = {{.name = "Length", .type = tk_long, .kind = 1}}});
    ZYMRegisterExtension(kSealedType, IID_QORIUtSpecAccessCheck, &MakeSealCheck);
  }
  void TearDown() override { ZYMUnregisterExtension(kSealedType, IID_QORIUtSpecAccessCheck); }

  qor::test::ReportRecorder reports_;
};

TEST_F(ObjectModelContractExtension, GuardAsksTheRegisteredCheckAndTheWriteStillHappens) {
  const qor::embedded::Document part = qor::embedded::CreateDocument();
  ZYMISpecObject_var gauge = qor::embedded::CreateFeature(part, kSealedType, "Gauge", "ContractTests");
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetInt(gauge, "Length", 7), S_OK));
  int length = 0;
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::GetInt(gauge, "Length", &length), S_OK));
  EXPECT_EQ(length, 7);
  EXPECT_EQ(reports_.Count(), 1u) << "one refused write, reported once";

  ZYMUnregisterExtension(kSealedType, IID_QORIUtSpecAccessCheck);
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecAccess::SetInt(gauge, "Length", 8), S_OK));
  EXPECT_EQ(reports_.Count(), 1u) << "the embedded platform no longer asks a withdrawn check";
}

TEST_F(ObjectModelContractExtension, CheckSharesTheFeaturesIdentityAndCount) {
  const qor::embedded::Document part = qor::embedded::CreateDocument();
  ZYMISpecObject_var gauge = qor::embedded::CreateFeature(part, kSealedType, "Gauge", "ContractTests");
  EXPECT_BALANCED({
    QORIUtSpecAccessCheck_var check(gauge);
    ASSERT_TRUE(check);
    EXPECT_STREQ(check->IsA(), "ContractSealCheck");
    EXPECT_TRUE(check->IsAKindOf("ContractSealCheck"));
    EXPECT_EQ(check->GetImpl(), gauge->GetImpl());
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(check, gauge));
    // Back from the check to the feature's own interfaces, and a second cast finds the same check.
    ZYMISpecObject_var back(check);
    EXPECT_EQ(back.get(), gauge.get());
    QORIUtSpecAccessCheck_var again(gauge);
    EXPECT_EQ(again.get(), check.get());
  });
  // A reference held on the check alone keeps the feature alive.
  QORIUtSpecAccessCheck_var check(gauge);
  const ZYMRuntimeCounts withFeature = ZYMGetRuntimeCounts();
  ZYMBaseUnknown* const feature = gauge->GetImpl();
  gauge = ZYMISpecObject_var();
  EXPECT_EQ(ZYMGetRuntimeCounts().liveObjects, withFeature.liveObjects);
  EXPECT_EQ(check->GetImpl(), feature);
}

}  // namespace
