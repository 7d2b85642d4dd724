// A feature made of mocks, for call-level contracts: which platform operation a service calls, with
// which position and value, and what it does with the answer. It offers attribute access and,
// when asked to, QORIUtSpecAccessCheck; everything else it refuses.
#pragma once

#include <gmock/gmock.h>

#include "MockAttributeAccess.h"
#include "MockFeatureMixins.h"
#include "QORIUtSpecAccessCheck.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

class MockFeature : public MockAccessCheckOf<MockAttributeAccessOf<
                        ZYMImplementation<ZYMConditional<ZYMISpecAttrAccess>, ZYMConditional<QORIUtSpecAccessCheck>>>> {
 public:
  struct Offers {
    bool attributeAccess = true;
    bool accessCheck = false;
  };
  MockFeature() : MockFeature(Offers{}) {}
  explicit MockFeature(Offers offers) : MockAccessCheckOf(ZYMImplementationMeta("MockFeature")), offers_(offers) {}

  ZYMBaseUnknown* AsFeature() { return Identity(); }

 protected:
  bool OffersInterface(const IID& iid) const override {
    if (iid == IID_QORIUtSpecAccessCheck) return offers_.accessCheck;
    if (iid == IID_ZYMISpecAttrAccess) return offers_.attributeAccess;
    return true;
  }

 private:
  Offers offers_;
};

// A nice mock: calls without an expectation return default values quietly.
using NiceFeature = ::testing::NiceMock<MockFeature>;

// A feature that offers no attribute access: every attribute service refuses it.
inline ZYMVar<NiceFeature> WithoutAttributeAccess() {
  return ZYMCreate<NiceFeature>(MockFeature::Offers{.attributeAccess = false});
}

// A feature that vets its attributes (it offers the access check), whose attributes all have the
// given kind.
inline ZYMVar<NiceFeature> VettingFeature(int kind) {
  auto feature = ZYMCreate<NiceFeature>(MockFeature::Offers{.accessCheck = true});
  feature->AnswerKey(kind);
  return feature;
}

// A feature that refuses every write of its attributes (all of kind 1): each write guard that
// runs leaves one report.
inline ZYMVar<NiceFeature> RefusingWrites() {
  auto feature = VettingFeature(1);
  ON_CALL(*feature, CheckSetting1()).WillByDefault(::testing::Return(false));
  return feature;
}

}  // namespace qor::test
