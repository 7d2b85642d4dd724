// The mocked operations that the mock features share, one mixin per platform interface, in the
// manner of MockAttributeAccessOf: each adds the mocks of one interface to Base, an implementation
// class that lists that interface. A mock feature stacks the mixins of the interfaces it offers:
//
//   class MockThing : public MockAliasOf<MockSpecObjectOf<ZYMImplementation<ZYMISpecObject, ZYMIAlias>>> {
//    public:
//     MockThing() : MockAliasOf(ZYMImplementationMeta("MockThing")) {}
//   };
#pragma once

#include <gmock/gmock.h>

#include "QORIUtSpecAccessCheck.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

// The operations of a feature itself (ZYMISpecObject).
template <class Base>
class MockSpecObjectOf : public Base {
 public:
  using Base::Base;

  MOCK_METHOD(ZYMVar<ZYMIContainer>, GetFeatContainer, (), (override));
  MOCK_METHOD(ZYMISpecObject*, GetFather, (), (override));
  MOCK_METHOD(ZYMUnicodeString, GetDisplayName, (), (override));
  MOCK_METHOD(int, IsSubTypeOf, (const ZYMUnicodeString&), (override));
  MOCK_METHOD(HRESULT, GetPointing, (ZYMListPtrZYMSpecPointing&), (override));
  MOCK_METHOD(void, KeepElement, (const ZYMISpecObject_var&), (override));
  MOCK_METHOD(HRESULT, Update, (const ZYMBaseUnknown_var&), (override));
  MOCK_METHOD(bool, IsUpToDate, (const ZYMBaseUnknown_var&), (override));
  MOCK_METHOD(void, SetUpToDate, (bool), (override));
};

// The alias (ZYMIAlias).
template <class Base>
class MockAliasOf : public Base {
 public:
  using Base::Base;

  MOCK_METHOD(ZYMUnicodeString, GetAlias, (), (override));
  MOCK_METHOD(void, SetAlias, (const ZYMUnicodeString&), (override));
};

// The access check (QORIUtSpecAccessCheck), its reserved slots included.
template <class Base>
class MockAccessCheckOf : public Base {
 public:
  using Base::Base;

  MOCK_METHOD(void, Reserved1, (), (override));
  MOCK_METHOD(bool, CheckSetting1, (), (override));
  MOCK_METHOD(void, Reserved3, (), (override));
  MOCK_METHOD(bool, CheckGetting1, (), (override));
  MOCK_METHOD(void, Reserved5, (), (override));
  MOCK_METHOD(bool, CheckSetting2, (), (override));
  MOCK_METHOD(void, Reserved7, (), (override));
  MOCK_METHOD(bool, CheckGetting2, (), (override));
};

}  // namespace qor::test
