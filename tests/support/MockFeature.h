// A feature made of mocks, for call-level contracts: which platform operation a service calls, with
// which position and value, and what it does with the answer. It offers attribute access and,
// when asked to, QORIUtSpecAccessCheck; everything else it refuses.
#pragma once

#include <gmock/gmock.h>

#include "QORIUtSpecAccessCheck.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

class MockAttributeKey : public ZYMImplementation<ZYMISpecAttrKey> {
 public:
  MockAttributeKey() : ZYMImplementation(ZYMImplementationMeta("MockAttributeKey")) {}
  MOCK_METHOD(TCKind, GetType, (), (const, override));
  MOCK_METHOD(TCKind, GetListType, (), (const, override));
  MOCK_METHOD(const char*, GetName, (), (const, override));
};

class MockFeature : public ZYMImplementation<ZYMISpecAttrAccess, QORIUtSpecAccessCheck> {
 public:
  struct Offers {
    bool attributeAccess = true;
    bool accessCheck = false;
  };
  MockFeature() : MockFeature(Offers{}) {}
  explicit MockFeature(Offers offers) : ZYMImplementation(ZYMImplementationMeta("MockFeature")), offers_(offers) {}

  // The key answered for every name; the mock hands out a new reference each time, as the platform does.
  ZYMVar<::testing::NiceMock<MockAttributeKey>> key = ZYMCreate<::testing::NiceMock<MockAttributeKey>>();
  // Makes GetAttrKey answer `key` with the given kind for every name.
  void AnswerKey(int kind) {
    ON_CALL(*this, GetAttrKey(::testing::_)).WillByDefault([this](const char*) {
      key->AddRef();
      return static_cast<ZYMISpecAttrKey*>(key.get());
    });
    ON_CALL(*this, GetAttrKind(::testing::_)).WillByDefault(::testing::Return(kind));
  }

  MOCK_METHOD(ZYMISpecAttrKey*, GetAttrKey, (const char*), (override));
  MOCK_METHOD(int, GetAttrKind, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(bool, IsValueAssigned, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(bool, GetBoolean, (const char*, int), (override));
  MOCK_METHOD(int, GetInteger, (const char*, int), (override));
  MOCK_METHOD(double, GetReal, (const char*, int), (override));
  MOCK_METHOD(ZYMUnicodeString, GetString, (const char*, int), (override));
  MOCK_METHOD(HRESULT, SetInteger, (const char*, int, int), (override));
  MOCK_METHOD(HRESULT, SetReal, (const char*, double, int), (override));
  MOCK_METHOD(HRESULT, SetString, (const char*, const ZYMUnicodeString&, int), (override));
  MOCK_METHOD(ZYMRawCollint*, GetListInteger, (const char*), (override));
  MOCK_METHOD(ZYMRawColldouble*, GetListReal, (const char*), (override));
  MOCK_METHOD(ZYMListValZYMUnicodeString*, GetListString, (const char*), (override));
  MOCK_METHOD(HRESULT, SetListInteger, (const char*, const ZYMRawCollint&), (override));
  MOCK_METHOD(HRESULT, SetListReal, (const char*, const ZYMRawColldouble&), (override));
  MOCK_METHOD(HRESULT, SetListString, (const char*, const ZYMListValZYMUnicodeString&), (override));
  MOCK_METHOD(_SEQUENCE_octet*, GetListOctet, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(HRESULT, SetListOctet, (ZYMISpecAttrKey*, const _SEQUENCE_octet&), (override));
  MOCK_METHOD(int, GetListSize, (const char*), (override));
  MOCK_METHOD(int, GetListSize, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(HRESULT, RemoveListElement, (const char*, int), (override));
  MOCK_METHOD(HRESULT, RemoveListElement, (ZYMISpecAttrKey*, int), (override));
  MOCK_METHOD(HRESULT, RemoveAllListElements, (const char*), (override));
  MOCK_METHOD(ZYMISpecObject*, GetSpecObject, (const char*, int), (override));
  MOCK_METHOD(ZYMListValZYMBaseUnknown_var*, GetListSpecObject, (const char*, int), (override));
  MOCK_METHOD(ZYMListValZYMBaseUnknown_var*, GetListSpecObject, (ZYMISpecAttrKey*, int), (override));
  MOCK_METHOD(HRESULT, SetSpecObject, (const char*, const ZYMISpecObject_var&, int, bool), (override));
  MOCK_METHOD(HRESULT, Unset, (const char*), (override));
  MOCK_METHOD(HRESULT, Unset, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(HRESULT, RemoveSpecObject, (const char*, const ZYMISpecObject_var&), (override));
  MOCK_METHOD(HRESULT, InsertSpecObject, (ZYMISpecAttrKey*, const ZYMISpecObject_var&, int), (override));
  MOCK_METHOD(int, MoveSpecObject, (ZYMISpecAttrKey*, const ZYMISpecObject_var&, int), (override));
  MOCK_METHOD(HRESULT, SetExternalObject, (const char*, const ZYMVar<ZYMILinkableObject>&, int, bool), (override));
  MOCK_METHOD(HRESULT, GetExternalObject, (ZYMISpecAttrKey*, int, ZYMBaseUnknown**, int), (override));
  MOCK_METHOD(HRESULT, UnsetExternalLink, (ZYMISpecAttrKey*, int), (override));
  MOCK_METHOD(HRESULT, SetAttributeReference, (const char*, const ZYMISpecObject_var&, const char*, int), (override));
  MOCK_METHOD(const char*, GetAttributeReference, (const char*, ZYMISpecObject_var&, int), (override));
  MOCK_METHOD(ZYMListValZYMBaseUnknown_var*, ListReferrers, (const IID&, int, int), (override));

  MOCK_METHOD(void, Reserved1, (), (override));
  MOCK_METHOD(bool, CheckSetting1, (), (override));
  MOCK_METHOD(void, Reserved3, (), (override));
  MOCK_METHOD(bool, CheckGetting1, (), (override));
  MOCK_METHOD(void, Reserved5, (), (override));
  MOCK_METHOD(bool, CheckSetting2, (), (override));
  MOCK_METHOD(void, Reserved7, (), (override));
  MOCK_METHOD(bool, CheckGetting2, (), (override));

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

}  // namespace qor::test
