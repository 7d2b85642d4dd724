// The library's services on the minimal platform: scalars, lists, feature links with the
// cross-model refusal, creation, deletion, the fatherless count, the access check and a
// navigation service. Each test checks that the platform's objects and the features' reference
// counts are as the call found them, and that the model is what the call must make.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QORIUtSpecAccessCheck.h"
#include "QORMinimalPlatform.h"
#include "QORUtGatherFatherless.h"
#include "QORUtNavigationServices.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "ZYMExtension.h"

namespace {

namespace minimal = qor::minimal;
namespace fs = std::filesystem;

constexpr const char* kCatalog = "Services";

ULONG ReferenceCount(ZYMBaseUnknown* object) {
  object->AddRef();
  return object->Release();
}

// An access check that refuses every write of a kind-1 attribute, given to a feature type as an
// extension.
class SealedCheck final : public ZYMExtension<QORIUtSpecAccessCheck> {
 public:
  explicit SealedCheck(ZYMBaseUnknown* feature) : ZYMExtension(feature, Meta()) {}
  void Reserved1() override {}
  bool CheckSetting1() override { return false; }
  void Reserved3() override {}
  bool CheckGetting1() override { return true; }
  void Reserved5() override {}
  bool CheckSetting2() override { return true; }
  void Reserved7() override {}
  bool CheckGetting2() override { return true; }

 private:
  static const ZYMMetaClass* Meta() {
    static const ZYMMetaClass* meta =
        new ZYMMetaClass("SealedCheck", "Services", nullptr, QORIUtSpecAccessCheck::MetaObject());
    return meta;
  }
};

class Services : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    minimal::DefineStartup({.type = "Pad",
                            .catalog = kCatalog,
                            .attributes = {{"Length", tk_long},
                                           {"Values", tk_list, tk_long},
                                           {"Profile", tk_specobject},
                                           {"Children", tk_list, tk_component}}});
    minimal::DefineStartup({.type = "Gauge", .catalog = kCatalog, .attributes = {{"Sealed", tk_long, tk_null, 1}}});
    ZYMRegisterExtension("Gauge", IID_QORIUtSpecAccessCheck, [](ZYMBaseUnknown* feature) -> ZYMBaseUnknown* {
      return static_cast<QORIUtSpecAccessCheck*>(new SealedCheck(feature));
    });
  }
  void SetUp() override {
    liveBefore_ = minimal::LiveObjects();
    document = minimal::CreateDocument("Part1");
    pad = Make("Pad");
    other = Make("Pad");
  }
  void TearDown() override {
    pad = nullptr;
    other = nullptr;
    document = {};
    EXPECT_EQ(minimal::LiveObjects(), liveBefore_) << "the platform's objects did not all go";
  }
  ZYMISpecObject_var Make(const char* type, const minimal::Document* in = nullptr) {
    ZYMOsmSUHandler handler(type, "", kCatalog);
    ZYMISpecObject_var made;
    EXPECT_EQ(handler.Instanciate(made, (in ? in : &document)->container, ""), S_OK);
    return made;
  }

  minimal::Document document;
  ZYMISpecObject_var pad, other;

 private:
  long liveBefore_ = 0;
};

TEST_F(Services, ScalarsAndTheirRefusals) {
  const ULONG before = ReferenceCount(pad);
  ASSERT_EQ(QORUtSpecAccess::SetInt(pad, "Length", 12), S_OK);
  int length = 0;
  ASSERT_EQ(QORUtSpecAccess::GetInt(pad, "Length", &length), S_OK);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(QORUtSpecAccess::SetInt(pad, "NoSuch", 1), E_INVALIDARG);
  EXPECT_EQ(QORUtSpecAccess::SetString(pad, "Length", "x"), E_INVALIDARG);
  EXPECT_EQ(QORUtSpecAccess::GetInt(pad, "Length", &length), S_OK);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(ReferenceCount(pad), before);
}

TEST_F(Services, ListsWholeAndByElement) {
  ASSERT_EQ(QORUtSpecAccess::SetIntArr(pad, "Values", ZYMRawCollint{1, 2, 3}), S_OK);
  ASSERT_EQ(QORUtSpecAccess::SetIntArr(pad, "Values", 1, 20), S_OK);
  ZYMRawCollint values;
  ASSERT_EQ(QORUtSpecAccess::GetIntArr(pad, "Values", values), S_OK);
  EXPECT_EQ(values, (ZYMRawCollint{1, 20, 3}));
  int third = 0;
  ASSERT_EQ(QORUtSpecAccess::GetIntArr(pad, "Values", 2, &third), S_OK);
  EXPECT_EQ(third, 3);
}

// A link within the model is stored (then found in place); one into another model is refused with
// E_FAIL, the attribute keeps its value, and the refusal is one line of the event log.
TEST_F(Services, FeatureLinksAndTheCrossModelRefusal) {
  const fs::path logs = fs::temp_directory_path() / ("qor-minimal-services-" + std::to_string(::getpid()));
  fs::remove_all(logs);
  ::setenv("VRN_ODT_OUT", logs.c_str(), 1);
  const ULONG before = ReferenceCount(other);
  ASSERT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", other), S_OK);
  EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", other), S_FALSE);
  minimal::Document elsewhere = minimal::CreateDocument("Part2");
  ZYMISpecObject_var stranger = Make("Pad", &elsewhere);
  EXPECT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", stranger), E_FAIL);
  ZYMBaseUnknown_var read;
  ASSERT_EQ(QORUtSpecAccess::GetFeature(pad, "Profile", read), S_OK);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(read, other));
  read = nullptr;
  EXPECT_EQ(ReferenceCount(other), before);
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(logs)) {
    if (entry.path().filename() != "evts.log") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ::unsetenv("VRN_ODT_OUT");
  fs::remove_all(logs);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Profile"), std::string::npos) << lines[0];
}

TEST_F(Services, CreationAndDeletion) {
  ZYMBaseUnknown_var child;
  ASSERT_EQ(QORUtSpecManagement::CreateSubfeature(pad, "Pad", kCatalog, "Children", child), S_OK);
  ASSERT_TRUE(child);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(QORUtSpecManagement::GetOwner(child), pad));
  ZYMBaseUnknown_var failed;
  EXPECT_LT(QORUtSpecManagement::CreateSubfeature(pad, "Pad", kCatalog, "NoSuch", failed), 0);
  EXPECT_FALSE(failed);
  ASSERT_EQ(QORUtSpecManagement::DeleteFeature(child), S_OK);
  EXPECT_FALSE(ZYMISpecObject_var(child)->GetFeatContainer());
  ZYMListValZYMBaseUnknown_var children;
  ASSERT_EQ(QORUtSpecAccess::GetFeatureArr(pad, "Children", children), S_OK);
  EXPECT_EQ(children.Size(), 0);
}

// The part and every feature that nothing holds are fatherless; the feature set (held by the
// part) and a linked feature are not.
TEST_F(Services, FatherlessCount) {
  ASSERT_EQ(QORUtSpecAccess::SetFeature(pad, "Profile", other), S_OK);
  struct Names : QORUtGatherFatherless {
    void Gather(const ZYMUnicodeString& name) override { names.push_back(name.Str()); }
    std::vector<std::string> names;
  } gathered;
  EXPECT_EQ(QORUtSpecManagement::GetFatherlessFeatureCount(document.container, &gathered), 2);
  EXPECT_EQ(gathered.names, (std::vector<std::string>{"Part1", "Pad.1"}));
}

// The access check of a feature type, given as an extension: a refused write is reported, and the
// write still happens.
TEST_F(Services, AccessCheckRefusalIsReported) {
  ZYMISpecObject_var gauge = Make("Gauge");
  const ULONG before = ReferenceCount(gauge);
  const int reports = minimal::AssertionReports();
  ASSERT_EQ(QORUtSpecAccess::SetInt(gauge, "Sealed", 5), S_OK);
  EXPECT_EQ(minimal::AssertionReports(), reports + 1);
  int sealed = 0;
  ASSERT_EQ(QORUtSpecAccess::GetInt(gauge, "Sealed", &sealed), S_OK);
  EXPECT_EQ(sealed, 5);
  EXPECT_EQ(ReferenceCount(gauge), before);
  ASSERT_EQ(QORUtSpecAccess::SetInt(pad, "Length", 5), S_OK);
  EXPECT_EQ(minimal::AssertionReports(), reports + 1) << "a feature without a check was refused";
}

TEST_F(Services, ExpandAndTreeNodeLookup) {
  ASSERT_EQ(QORUtSpecAccess::AppendFeature(pad, "Children", other), S_OK);
  std::shared_ptr<void> shown = minimal::ShowTree(pad);
  ZYMListValZYMBaseUnknown_var nodes;
  ASSERT_EQ(QORUtNavigationServices::GetAllTreeNodesForObject(other, nodes), S_OK);
  ASSERT_EQ(nodes.Size(), 1);
  ZYMIGraphNode_var node(nodes[1]);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetExpansionState(), 0);
  ASSERT_EQ(QORUtNavigationServices::Expand(other), S_OK);
  EXPECT_NE(node->GetExpansionState(), 0);
}

}  // namespace
