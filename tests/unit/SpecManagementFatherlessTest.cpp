// The fatherless-feature count: on the embedded modeler, which features of a part count and in
// which order their names are gathered; over a mocked container, the members it must skip, the
// referrer answers it must tell apart, and the references it must give back when a call throws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MockPartContainer.h"
#include "MockSpecObject.h"
#include "QOREmbeddedModel.h"
#include "QORUtGatherFatherless.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"

using qor::test::FakePart;
using qor::test::FakePartContainer;
using qor::test::NiceSpecObject;
using ::testing::_;
using ::testing::Return;

namespace {

// Gathers the names it is given, in order; optionally raises a platform error at the first one.
class NameGatherer : public QORUtGatherFatherless {
 public:
  explicit NameGatherer(bool fails = false) : fails_(fails) {}
  void Gather(const ZYMUnicodeString& displayName) override {
    if (fails_) ZYMThrowError("TestError", "the gatherer failed");
    names.push_back(displayName.Str());
  }
  std::vector<std::string> names;

 private:
  bool fails_;
};

// --- On the embedded modeler ----------------------------------------------------------------------

class SpecManagementFatherlessOnTheModeler : public ::testing::Test {
 protected:
  void SetUp() override {
    qor::embedded::DefineStartup(
        {.type = "FatherlessTestFeature", .catalog = "FatherlessTest", .attributes = {{"Input", tk_specobject}}});
    document_ = qor::embedded::CreateDocument("FatherlessTestPart");
  }
  ZYMISpecObject_var Create(const std::string& name) {
    return qor::embedded::CreateFeature(document_, "FatherlessTestFeature", name, "FatherlessTest");
  }
  int Count(QORUtGatherFatherless* gather) {
    return QORUtSpecManagement::GetFatherlessFeatureCount(document_.container, gather);
  }

  qor::embedded::Document document_;
};

// The part and the features that no attribute refers to count, in member order; the feature set
// (owned by the part) and a feature used as another's input do not.
TEST_F(SpecManagementFatherlessOnTheModeler, CountsAndNamesTheFeaturesNothingRefersTo) {
  auto sketch = Create("Sketch");
  auto pad = Create("Pad");
  auto hole = Create("Hole");
  ASSERT_EQ(ZYMISpecAttrAccess_var(pad)->SetSpecObject("Input", sketch, 0, false), S_OK);
  NameGatherer gatherer;
  int count = -1;
  EXPECT_BALANCED(count = Count(&gatherer));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(gatherer.names, (std::vector<std::string>{"FatherlessTestPart", "Pad", "Hole"}));
  EXPECT_BALANCED(EXPECT_EQ(Count(nullptr), 3));
}

TEST_F(SpecManagementFatherlessOnTheModeler, APartWithTwoFeatureSetsCountsNothing) {
  Create("Lonely");
  auto secondSet = qor::embedded::CreateFeature(document_, "FeatureSet");
  ZYMISpecAttrAccess_var part(document_.part);
  ASSERT_EQ(part->SetSpecObject("FeatureSets", secondSet, 0, false), S_OK);
  NameGatherer gatherer;
  EXPECT_BALANCED(EXPECT_EQ(Count(&gatherer), 0));
  EXPECT_TRUE(gatherer.names.empty());
}

TEST_F(SpecManagementFatherlessOnTheModeler, NoContainerCountsNothing) {
  NameGatherer gatherer;
  EXPECT_BALANCED(EXPECT_EQ(QORUtSpecManagement::GetFatherlessFeatureCount(ZYMIContainer_var(), &gatherer), 0));
  EXPECT_TRUE(gatherer.names.empty());
}

TEST_F(SpecManagementFatherlessOnTheModeler, AnErrorRaisedByTheGathererPassesAfterEveryReleaseIsDone) {
  Create("Lonely");
  NameGatherer failing(true);
  EXPECT_BALANCED(EXPECT_THROW(Count(&failing), ZYMError::ThrowSmartPtr));
}

// --- Over a mocked container --------------------------------------------------------------------

class SpecManagementFatherless : public ::testing::Test {
 protected:
  // A container whose part holds `featureSets` feature sets; the part is its first member.
  explicit SpecManagementFatherless(int featureSets = 1) {
    container_->members.push_back(ZYMBaseUnknown_var(ZYMCreate<FakePart>(featureSets)->Identity()));
  }
  // What a member's referrer listing answers: no list, an empty list, or a list of one referrer.
  enum class Referrers { kNoList, kEmptyList, kOne };

  // A member feature whose referrer listing is asked once and answers as `referrers` says, with a
  // new list as the platform makes one.
  ZYMVar<NiceSpecObject> AddFeature(const char* name, Referrers referrers) {
    auto feature = ZYMCreate<NiceSpecObject>();
    ON_CALL(*feature, GetDisplayName()).WillByDefault(Return(ZYMUnicodeString(name)));
    EXPECT_CALL(*feature, ListReferrers(IID_ZYMISpecObject, 0, 0))
        .WillOnce([this, referrers](const IID&, int, int) -> ZYMListValZYMBaseUnknown_var* {
          if (referrers == Referrers::kNoList) return nullptr;
          auto* list = new ZYMListValZYMBaseUnknown_var();
          if (referrers == Referrers::kOne) list->Append(ZYMBaseUnknown_var(referrer_->AsFeature()));
          return list;
        });
    container_->members.push_back(ZYMBaseUnknown_var(feature->AsFeature()));
    return feature;
  }
  int Count(QORUtGatherFatherless* gather) {
    return QORUtSpecManagement::GetFatherlessFeatureCount(ZYMIContainer_var(container_.get()), gather);
  }

  ZYMVar<FakePartContainer> container_ = ZYMCreate<FakePartContainer>();
  ZYMVar<NiceSpecObject> referrer_ = ZYMCreate<NiceSpecObject>();
};

// Null and empty referrer lists both mean fatherless; null entries, members that are not features
// and features without attribute access are skipped.
TEST_F(SpecManagementFatherless, CountsFeaturesWhoseReferrerListIsNullOrEmptyAndSkipsTheRest) {
  AddFeature("NoList", Referrers::kNoList);
  container_->members.push_back(ZYMBaseUnknown_var());
  AddFeature("EmptyList", Referrers::kEmptyList);
  AddFeature("Referred", Referrers::kOne);
  container_->members.push_back(qor::embedded::CreateExternalObject("not a feature"));
  auto withoutAccess = ZYMCreate<NiceSpecObject>(NiceSpecObject::Offers{.attributeAccess = false});
  EXPECT_CALL(*withoutAccess, GetDisplayName()).Times(0);
  container_->members.push_back(ZYMBaseUnknown_var(withoutAccess->AsFeature()));
  NameGatherer gatherer;
  EXPECT_BALANCED(EXPECT_EQ(Count(&gatherer), 2));
  EXPECT_EQ(gatherer.names, (std::vector<std::string>{"NoList", "EmptyList"}));
}

TEST_F(SpecManagementFatherless, WithoutAGathererNoNameIsRead) {
  auto feature = AddFeature("Lonely", Referrers::kNoList);
  EXPECT_CALL(*feature, GetDisplayName()).Times(0);
  EXPECT_BALANCED(EXPECT_EQ(Count(nullptr), 1));
}

// Every entry listed carries a reference: those not visited yet are given back too.
TEST_F(SpecManagementFatherless, AListingOrReferrerErrorPassesAfterEveryReleaseIsDone) {
  auto first = AddFeature("First", Referrers::kNoList);
  auto second = ZYMCreate<NiceSpecObject>();
  ON_CALL(*second, ListReferrers(_, _, _)).WillByDefault([](const IID&, int, int) -> ZYMListValZYMBaseUnknown_var* {
    ZYMThrowError("TestError", "the referrer listing failed");
  });
  container_->members.push_back(ZYMBaseUnknown_var(second->AsFeature()));
  container_->members.push_back(ZYMBaseUnknown_var(ZYMCreate<NiceSpecObject>()->AsFeature()));
  NameGatherer gatherer;
  EXPECT_BALANCED(EXPECT_THROW(Count(&gatherer), ZYMError::ThrowSmartPtr));
  EXPECT_EQ(gatherer.names, (std::vector<std::string>{"First"}));

  container_->failAfter = 2;
  EXPECT_BALANCED(EXPECT_THROW(Count(&gatherer), ZYMError::ThrowSmartPtr));
}

class SpecManagementFatherlessWithTwoFeatureSets : public SpecManagementFatherless {
 protected:
  SpecManagementFatherlessWithTwoFeatureSets() : SpecManagementFatherless(2) {}
};

TEST_F(SpecManagementFatherlessWithTwoFeatureSets, CountsNothingAndListsNoMember) {
  auto feature = ZYMCreate<NiceSpecObject>();
  EXPECT_CALL(*feature, ListReferrers(_, _, _)).Times(0);
  container_->members.push_back(ZYMBaseUnknown_var(feature->AsFeature()));
  NameGatherer gatherer;
  EXPECT_BALANCED(EXPECT_EQ(Count(&gatherer), 0));
  EXPECT_TRUE(gatherer.names.empty());
}

}  // namespace
