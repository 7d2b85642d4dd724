// The embedded modeler's features in navigation trees: what they tell through ZYMINavigateObject,
// the tree of a part, and what their redraw requests do to the trees that show them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NavigationPart.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedNavigation.h"
#include "TestSupport.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMNavigationInterfaces.h"

using namespace qor::embedded;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using NavigationTreeFeatures = qor::test::NavigationPart;

TEST_F(NavigationTreeFeatures, AFeatureShowsTheFeaturesItOwnsAndIsKnownByItsNameAndType) {
  const ZYMINavigateObject_var navigable(body);
  ASSERT_TRUE(!!navigable);
  // The caller owns the returned list, hence the unique_ptr. Its elements are counted from 1.
  const std::unique_ptr<ZYMListValZYMBaseUnknown_var> children(navigable->GetChildList());
  ASSERT_NE(children, nullptr);
  ASSERT_EQ(children->Size(), 1);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to((*children)[1], pad));

  const std::unique_ptr<ZYMListValZYMUnicodeString> identificators(navigable->GetIdentificatorList());
  ASSERT_NE(identificators, nullptr);
  EXPECT_TRUE(*identificators == (ZYMListValZYMUnicodeString{"Body.1", "NavigationBody"}));
  // The interface is an extension: the feature behind it is the feature itself.
  EXPECT_EQ(navigable->GetImpl(0), body->GetImpl(0));
  EXPECT_TRUE(!!ZYMIRedrawEvent_var(pad));
}

TEST_F(NavigationTreeFeatures, APartTreeShowsTheFeaturesUnderItsFeatureSet) {
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(document.part);
  // The pad's node is found although the branches above it are still collapsed, so nodes exist
  // before they are shown.
  const ZYMListValZYMBaseUnknown_var padNodes = FindTreeNodes(tree, pad);
  ASSERT_EQ(padNodes.Size(), 1);
  // The pad has no children, so this request shows only in the nodes above it: the feature set and
  // Body.1 turn to [-], while Pad.1 gets no marker.
  ZYMINavigNodeCtrl_var(padNodes[1])->RequestExpansion(1);
  ZYMINavigModify_var(padNodes[1])->RequestSelection(1);
  const std::string setName = featureSet->GetDisplayName().Str();
  EXPECT_EQ(RenderNavigTree(tree),
            "[-] Part1\n"
            "    [-] " +
                setName +
                "\n"
                "        [-] Body.1\n"
                "                Pad.1 *selected*\n");
}

TEST_F(NavigationTreeFeatures, RedrawRequestsAreRecordedPerFeatureInOrder) {
  const ZYMIRedrawEvent_var redraw(body);
  redraw->RedrawNode();
  redraw->RedrawParent();
  redraw->RedrawNodeVisu();
  redraw->RedrawChildren();
  redraw->RedrawChildrenVisu();
  EXPECT_THAT(RedrawRequests(body),
              ElementsAre("RedrawNode", "RedrawParent", "RedrawNodeVisu", "RedrawChildren", "RedrawChildrenVisu"));
  // Requests stay with the feature that was asked. The pad has none, although the body was told to
  // redraw its children.
  EXPECT_THAT(RedrawRequests(pad), IsEmpty());
  EXPECT_THAT(RedrawRequests(nullptr), IsEmpty());
  ClearRecordedRequests(body);
  EXPECT_THAT(RedrawRequests(body), IsEmpty());
}

TEST_F(NavigationTreeFeatures, RedrawingTheChildrenShowsANewFeatureInEveryRegisteredTree) {
  const ZYMVar<ZYMNavigController> partTree = CreateNavigController(document.part);
  const ZYMVar<ZYMNavigController> bodyTree = CreateNavigController(body);
  const ScopedNavigRegistration partShown(partTree);
  const ScopedNavigRegistration bodyShown(bodyTree);
  // Has the same root as bodyTree but is never registered, which makes it the control for the last
  // check.
  const ZYMVar<ZYMNavigController> unregistered = CreateNavigController(body);

  const ZYMISpecObject_var pocket = Make("NavigationPad", "Pocket.1");
  Own(body, pocket, "Shapes");
  EXPECT_EQ(FindTreeNodes(partTree, pocket).Size(), 0);  // trees follow on request only

  // The request names no tree. It reaches the trees through the controller list, both the one
  // where the body is a lower node and the one where it is the root.
  EXPECT_EQ(ZYMIRedrawEvent_var(body)->RedrawChildren(), S_OK);
  EXPECT_EQ(FindTreeNodes(partTree, pocket).Size(), 1);
  EXPECT_EQ(RenderNavigTree(bodyTree),
            "[-] Body.1\n"
            "        Pad.1\n"
            "        Pocket.1\n");
  EXPECT_EQ(FindTreeNodes(unregistered, pocket).Size(), 0);
}

TEST_F(NavigationTreeFeatures, ARemovedFeatureLeavesTheTreeOnUpdate) {
  const ZYMVar<ZYMNavigController> tree = CreateNavigController(body);
  ASSERT_EQ(ZYMISpecAttrAccess_var(body)->RemoveSpecObject("Shapes", pad), S_OK);
  ZYMINavigElement_var(FindTreeNodes(tree, body)[1])->UpdateElement();
  // Without children the root loses its [-], and four spaces take the marker's place.
  EXPECT_EQ(RenderNavigTree(tree), "    Body.1\n");
}

TEST_F(NavigationTreeFeatures, TreesOfADocumentLeaveNoReferenceBehind) {
  // Starts after the fixture has made its features, so just what the inner block takes and gives
  // back is weighed.
  const qor::test::ReferenceAudit audit;
  {
    const ZYMVar<ZYMNavigController> tree = CreateNavigController(document.part);
    const ScopedNavigRegistration shown(tree);
    ZYMIRedrawEvent_var(body)->RedrawChildren();
    EXPECT_FALSE(RenderNavigTree(tree).empty());
  }
  EXPECT_TRUE(audit.Balanced());
}

}  // namespace
