// An object of the model made of mocks, for the call-level contracts of the services that create,
// locate, name, describe, update and delete objects. It offers any mix of the feature (ZYMISpecObject),
// container, alias, UUID and life-cycle interfaces, reports any class name, and its implementation
// object (GetImpl) is itself unless a test answers another object or none. Given `attributes`, a
// cast to ZYMISpecAttrAccess reaches that mocked attribute access.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "MockFeature.h"
#include "MockFeatureMixins.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

class MockModelObject
    : public MockAliasOf<MockSpecObjectOf<
          ZYMImplementation<ZYMConditional<ZYMISpecObject>, ZYMConditional<ZYMIContainer>, ZYMConditional<ZYMIAlias>,
                            ZYMConditional<ZYMIUuid>, ZYMConditional<LifeCycleObject>>>> {
 public:
  struct Offers {
    bool specObject = true;
    bool container = false;
    bool alias = false;
    bool uuid = false;
    bool lifeCycle = false;
  };
  MockModelObject() : MockModelObject(Offers{}) {}
  explicit MockModelObject(Offers offers, std::string className = "MockModelObject")
      : MockAliasOf(ZYMImplementationMeta("MockModelObject")), offers_(offers), className_(std::move(className)) {
    ON_CALL(*this, GetImpl(::testing::_)).WillByDefault(::testing::Return(Identity()));
    ON_CALL(*this, IsA()).WillByDefault(::testing::Return(className_.c_str()));
    ON_CALL(*this, IsEqual(::testing::_)).WillByDefault([this](ZYMBaseUnknown* other) {
      return other && other->GetImpl(0) == Identity() ? 1 : 0;
    });
  }

  // The attribute access that a cast to ZYMISpecAttrAccess answers; none while empty.
  ZYMVar<NiceFeature> attributes;

  using ZYMImplementation::QueryInterface;
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (iid != IID_ZYMISpecAttrAccess || !attributes) return ZYMImplementation::QueryInterface(iid, out);
    return attributes->QueryInterface(iid, out);
  }

  // The object as callers pass it: its identity pointer.
  ZYMBaseUnknown* AsObject() { return Identity(); }

  // Makes the father query answer `father` with a new reference each time, as the platform does.
  void AnswerFather(ZYMISpecObject* father) {
    ON_CALL(*this, GetFather()).WillByDefault([father]() -> ZYMISpecObject* {
      if (father) father->AddRef();
      return father;
    });
  }

  MOCK_METHOD(ZYMBaseUnknown*, GetImpl, (int), (const, override));
  MOCK_METHOD(const char*, IsA, (), (const, override));
  MOCK_METHOD(int, IsEqual, (ZYMBaseUnknown*), (const, override));

  // The feature and alias operations come from the mixins.
  MOCK_METHOD(HRESULT, ListMembers, (const char*, _SEQUENCE_ZYMBaseUnknown_ptr&), (override));
  MOCK_METHOD(const ZYMUuid*, GetUuid, (), (override));
  MOCK_METHOD(void, remove, (int), (override));

 protected:
  bool OffersInterface(const IID& iid) const override {
    if (iid == IID_ZYMISpecObject) return offers_.specObject;
    if (iid == IID_ZYMIContainer) return offers_.container;
    if (iid == IID_ZYMIAlias) return offers_.alias;
    if (iid == IID_ZYMIUuid) return offers_.uuid;
    if (iid == IID_LifeCycleObject) return offers_.lifeCycle;
    return false;
  }

 private:
  Offers offers_;
  std::string className_;
};

using NiceModelObject = ::testing::NiceMock<MockModelObject>;

// A handle on a new nice mock object.
inline ZYMVar<NiceModelObject> MakeModelObject(MockModelObject::Offers offers = {},
                                               std::string className = "MockModelObject") {
  return ZYMCreate<NiceModelObject>(offers, std::move(className));
}

// Matches an empty object handle.
MATCHER(IsEmptyHandle, "is an empty handle") { return !arg; }

}  // namespace qor::test
