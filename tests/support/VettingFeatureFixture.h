// Base of the mock fixtures of the feature-reference services: the event log in a sandbox, a stage
// that is not a development stage (a refused check is reported, not asserted), and features that
// vet their attributes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EventLogSandbox.h"
#include "MockSpecObject.h"
#include "QOREmbeddedPlatform.h"
#include "ZYMVar.h"

namespace qor::test {

class VettingFeatureFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.Ready());
    qor::embedded::SetDevelopmentStage(0);
  }

  // A feature that vets its attributes (all of kind 1) and accepts every access.
  static ZYMVar<NiceSpecObject> VettingFeature(MockSpecObject::Offers offers = {}) {
    offers.accessCheck = true;
    auto feature = MakeSpecObject(offers);
    feature->AnswerKey(1);
    ON_CALL(*feature, CheckSetting1()).WillByDefault(::testing::Return(true));
    return feature;
  }

  EventLogSandbox sandbox_;
};

}  // namespace qor::test
