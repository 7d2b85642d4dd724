// A part of the embedded platform to navigate: Part1 > FeatureSet > Body.1 > Pad.1, the body
// owning the pad through its component list "Shapes". The navigation trees registered during a
// test are cleared after it.
#pragma once

#include <gtest/gtest.h>

#include "QOREmbeddedModel.h"
#include "QOREmbeddedNavigation.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::test {

class NavigationPart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qor::embedded::DefineStartup(
        {.type = kBody, .catalog = kCatalog, .attributes = {{"Shapes", tk_list, tk_component}}});
    qor::embedded::DefineStartup({.type = kPad, .catalog = kCatalog});
  }
  NavigationPart() {
    featureSet = ZYMISpecObject_var::Adopt(ZYMISpecAttrAccess_var(document.part)->GetSpecObject("FeatureSets", 1));
    Own(featureSet, body, "Features");
    Own(body, pad, "Shapes");
  }
  ~NavigationPart() override { qor::embedded::ClearNavigControllers(); }

  static void Own(ZYMBaseUnknown* owner, const ZYMISpecObject_var& element, const char* list) {
    ASSERT_EQ(ZYMISpecAttrAccess_var(owner)->SetSpecObject(list, element, 0, false), S_OK);
  }
  ZYMISpecObject_var Make(const char* type, const char* name) const {
    return qor::embedded::CreateFeature(document, type, name, kCatalog);
  }

  static constexpr const char* kBody = "NavigationBody";
  static constexpr const char* kPad = "NavigationPad";
  static constexpr const char* kCatalog = "NavigationTest";

  qor::embedded::Document document = qor::embedded::CreateDocument("Part1");
  ZYMISpecObject_var featureSet;
  ZYMISpecObject_var body = Make(kBody, "Body.1");
  ZYMISpecObject_var pad = Make(kPad, "Pad.1");
};

}  // namespace qor::test
