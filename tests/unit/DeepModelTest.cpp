// Models much deeper than the call stack could follow: a chain of owned components, each feature
// owning the next. Every walk of the modeler, the navigation tree and the navigation services
// must keep its own list of what is left to visit. The chains here run on a thread with a small
// stack, so that a walk that recursed once per level would overflow it long before the chain's end
// while the test stays quick in a debug build.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedNavigation.h"
#include "QORUtNavigationServices.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TestSupport.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"

namespace {

using namespace qor::embedded;

// QOR_DEEP_CHAIN_DEPTH sets another depth, for a run of a release build at 1 000 000.
const int kDepth = [] {
  const char* depth = std::getenv("QOR_DEEP_CHAIN_DEPTH");
  return depth && std::atoi(depth) > 1 ? std::atoi(depth) : 5000;
}();
// Far less than kDepth frames of any walk, sanitizers included, and ample for an iterative one.
constexpr std::size_t kStackBytes = 256 * 1024;

// Runs body on a thread whose stack holds kStackBytes; a failure inside is reported by gtest as
// usual, an exception is rethrown here.
void OnSmallStack(const std::function<void()>& body) {
  struct Run {
    const std::function<void()>* body;
    std::exception_ptr error;
  } run{&body, nullptr};
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        auto* self = static_cast<Run*>(argument);
        try {
          (*self->body)();
        } catch (...) {
          self->error = std::current_exception();
        }
        return nullptr;
      },
      &run);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(started, 0);
  pthread_join(thread, nullptr);
  if (run.error) std::rethrow_exception(run.error);
}

class DeepModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DefineStartup({.type = "DeepLink", .attributes = {{"Next", tk_list, tk_component}}}); }
  DeepModelTest() : doc_(CreateDocument("DeepPart")) {}
  ~DeepModelTest() override {
    holder_.Reset();
    top_.Reset();
    bottom_.Reset();
    doc_ = {};
    EXPECT_TRUE(audit_.Balanced());
  }

  // A holder in the part's feature set, owning the top of a chain of depth features; the chain
  // is made from its bottom up.
  void BuildChain(int depth) {
    holder_ = CreateFeature(doc_, "DeepLink");
    const auto featureSet =
        ZYMISpecObject_var::Adopt(ZYMISpecAttrAccess_var(doc_.part.get())->GetSpecObject("FeatureSets", 1));
    ASSERT_EQ(ZYMISpecAttrAccess_var(featureSet.get())->SetSpecObject("Features", holder_, 0, false), S_OK);
    ZYMISpecObject_var below = CreateFeature(doc_, "DeepLink");
    bottom_ = below;
    for (int level = 1; level < depth; ++level) {
      ZYMISpecObject_var above = CreateFeature(doc_, "DeepLink");
      ASSERT_EQ(ZYMISpecAttrAccess_var(above.get())->SetSpecObject("Next", below, 0, false), S_OK);
      below = above;
    }
    top_ = below;
    ASSERT_EQ(ZYMISpecAttrAccess_var(holder_.get())->SetSpecObject("Next", top_, 0, false), S_OK);
  }
  int Members() {
    _SEQUENCE_ZYMBaseUnknown_ptr members;
    doc_.container->ListMembers("ZYMISpecObject", members);
    for (unsigned int i = 0; i < members._length(); ++i) {
      const ZYMBaseUnknown_var held = ZYMBaseUnknown_var::Adopt(members[i]);
    }
    return static_cast<int>(members._length());
  }
  static bool Alive(const ZYMISpecObject_var& feature) { return static_cast<bool>(feature->GetFeatContainer()); }
  void ExpectChainRemoved() {
    EXPECT_FALSE(Alive(top_));
    EXPECT_FALSE(Alive(bottom_));
    EXPECT_TRUE(Alive(holder_));
    EXPECT_EQ(Members(), 3);  // the part, its feature set and the holder
    EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
  }

  qor::test::ReferenceAudit audit_;
  Document doc_;
  ZYMISpecObject_var holder_, top_, bottom_;
};

TEST_F(DeepModelTest, TheModelerBuildsChecksAndListsADeepChain) {
  OnSmallStack([&] {
    ASSERT_NO_FATAL_FAILURE(BuildChain(kDepth));
    EXPECT_EQ(Members(), kDepth + 3);
    EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
    ZYMListValZYMISpecObject_var descendants;
    ZYMIDescendants_var(doc_.part.get())->GetAllChildren("ZYMISpecObject", descendants);
    EXPECT_EQ(descendants.Size(), kDepth + 2);  // the feature set, the holder and the chain
    // The ownership test runs from both ends: the top may not go below its own bottom.
    EXPECT_EQ(ZYMISpecAttrAccess_var(bottom_.get())->SetSpecObject("Next", top_, 0, false), E_INVALIDARG);
    EXPECT_EQ(QORUtSpecManagement::GetFatherlessFeatureCount(doc_.container, nullptr), 1);  // the part
  });
}

// Each service that removes the chain: deleting its top, rewriting or clearing the list that holds it.
TEST_F(DeepModelTest, EveryRemovalTakesTheWholeChain) {
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> removals = {
      {"DeleteFeature", [this] { return QORUtSpecManagement::DeleteFeature(top_); }},
      {"SetFeatureArr with an empty list",
       [this] { return QORUtSpecAccess::SetFeatureArr(holder_, "Next", ZYMListValZYMBaseUnknown_var()); }},
      {"RemoveAll", [this] { return QORUtSpecAccess::RemoveAll(holder_, "Next"); }},
      {"the document's release",
       [this] {
         doc_ = {};
         return S_OK;
       }},
  };
  for (const auto& [name, remove] : removals) {
    SCOPED_TRACE(name);
    doc_ = CreateDocument("DeepPart");
    OnSmallStack([&, remove = remove] {
      ASSERT_NO_FATAL_FAILURE(BuildChain(kDepth));
      EXPECT_EQ(remove(), S_OK);
      if (doc_.container) {
        ExpectChainRemoved();
      } else {
        EXPECT_FALSE(Alive(top_));
      }
      holder_.Reset();
      top_.Reset();
      bottom_.Reset();
    });
  }
}

// The tree of the part shows every level; each navigation service works at the bottom and at the
// top, and the tree follows the chain when it is cut and updated.
TEST_F(DeepModelTest, TheNavigationTreeAndEveryNavigationServiceHandleADeepChain) {
  OnSmallStack([&] {
    ASSERT_NO_FATAL_FAILURE(BuildChain(kDepth));
    const ZYMVar<ZYMNavigController> controller = CreateNavigController(doc_.part);
    ScopedNavigRegistration shown(controller);
    const ZYMBaseUnknown_var top(top_.get());
    const ZYMBaseUnknown_var bottom(bottom_.get());

    ZYMListValZYMBaseUnknown_var list;
    EXPECT_EQ(QORUtNavigationServices::GetAllReference(list), S_OK);
    EXPECT_EQ(list.Size(), 1);
    EXPECT_EQ(QORUtNavigationServices::GetAllTreeNodesForObject(bottom, list), S_OK);
    ASSERT_EQ(list.Size(), 1);
    const ZYMBaseUnknown_var bottomNode = list[1];
    EXPECT_EQ(QORUtNavigationServices::GetChildren(top, list), S_OK);
    EXPECT_EQ(list.Size(), 1);
    ZYMListValZYMUnicodeString identificators;
    EXPECT_EQ(QORUtNavigationServices::GetIdentificators(bottom, identificators), S_OK);
    EXPECT_EQ(identificators.Size(), 2);

    EXPECT_EQ(QORUtNavigationServices::Expand(bottom), S_OK);
    EXPECT_TRUE(InspectNavigElement(bottomNode).expanded);
    EXPECT_EQ(QORUtNavigationServices::Collapse(bottom), S_OK);
    EXPECT_EQ(QORUtNavigationServices::Select(bottom, 1), S_OK);
    EXPECT_TRUE(InspectNavigElement(bottomNode).selected);
    for (auto redraw :
         {&QORUtNavigationServices::Redraw, &QORUtNavigationServices::RedrawParent,
          &QORUtNavigationServices::RedrawNodeVisu, &QORUtNavigationServices::RedrawChildren,
          &QORUtNavigationServices::RedrawChildrenVisu, &QORUtNavigationServices::RedrawNodeAndChildrenVisu}) {
      EXPECT_EQ(redraw(top), S_OK);
    }
    EXPECT_EQ(QORUtNavigationServices::UpdateAllTreeNodesForObject(top), S_OK);
    // The bottom's node outlived both updates of the levels above it, with its state.
    EXPECT_EQ(QORUtNavigationServices::GetAllTreeNodesForObject(bottom, list), S_OK);
    ASSERT_EQ(list.Size(), 1);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(list[1], bottomNode));
    EXPECT_TRUE(InspectNavigElement(bottomNode).selected);

    // Cut the chain below the top: one update of the top drops every node below.
    EXPECT_EQ(QORUtSpecAccess::RemoveAll(top_, "Next"), S_OK);
    EXPECT_EQ(QORUtNavigationServices::UpdateAllTreeNodesForObject(top), S_OK);
    EXPECT_EQ(QORUtNavigationServices::GetAllTreeNodesForObject(bottom, list), S_OK);
    EXPECT_EQ(list.Size(), 0);
    EXPECT_EQ(qor::test::JoinLines(CheckConsistency(doc_)), "");
    list.RemoveAll(1);
  });
}

// A tree that still shows a deep chain is freed with its controller, whatever the depth.
TEST_F(DeepModelTest, ADeepTreeIsFreedWithItsController) {
  OnSmallStack([&] {
    ASSERT_NO_FATAL_FAILURE(BuildChain(kDepth));
    {
      const ZYMVar<ZYMNavigController> controller = CreateNavigController(doc_.part);
      ZYMListValZYMBaseUnknown_var nodes = FindTreeNodes(controller, bottom_);
      EXPECT_EQ(nodes.Size(), 1);
    }
  });
}

}  // namespace
