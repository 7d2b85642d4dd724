// The mocked attribute access of a mock feature: every operation of ZYMISpecAttrAccess, and an
// attribute key that a test can answer for every name.
#pragma once

#include <gmock/gmock.h>

#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

// Lets a test script a feature's attribute storage by layering gmock methods over an
// implementation base; MockFeature and MockSpecObject gain attribute access by stacking the
// template. Code under test can look up a key by name through GetAttrKey, then pass it to the
// operations that take a key. Unless AnswerKey or a test's own action stages that lookup, it
// yields null. AnswerKey shares one key object among all names, so whatever is staged on that key
// holds for every attribute of the mock.
class MockAttributeKey : public ZYMImplementation<ZYMISpecAttrKey> {
 public:
  MockAttributeKey() : ZYMImplementation(ZYMImplementationMeta("MockAttributeKey")) {}
  MOCK_METHOD(TCKind, GetType, (), (const, override));
  MOCK_METHOD(TCKind, GetListType, (), (const, override));
  MOCK_METHOD(const char*, GetName, (), (const, override));
};

// Adds the mocked operations of ZYMISpecAttrAccess to Base, an implementation class that lists
// ZYMISpecAttrAccess among its interfaces.
template <class Base>
class MockAttributeAccessOf : public Base {
 public:
  using Base::Base;

  // The key answered for every name; each lookup hands out a new reference, as the platform does.
  ZYMVar<::testing::NiceMock<MockAttributeKey>> key = ZYMCreate<::testing::NiceMock<MockAttributeKey>>();
  // Borrowed pointer: no reference is added, unlike a GetAttrKey answer, so the caller must not
  // release it. It suits matchers such as ByKey.
  ZYMISpecAttrKey* Key() const { return key.get(); }
  // Makes GetAttrKey answer `key` with the given access kind for every name.
  void AnswerKey(int kind) {
    ON_CALL(*this, GetAttrKey(::testing::_)).WillByDefault([this](const char*) {
      // The caller owns the reference it receives, as ReadAttribute's caller does by adopting it.
      // With one reference held by `key`, a lookup makes two and the caller's release returns to
      // one; without this line that release would destroy the key still held here.
      key->AddRef();
      return static_cast<ZYMISpecAttrKey*>(key.get());
    });
    // The kind is answered for whatever key is passed and is not stored on the key, whose GetType
    // and GetListType still need their own staging.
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
  // The caller deletes the returned list, so an action must build a new one per call; a fixed
  // pointer would be deleted twice on a second read.
  MOCK_METHOD(ZYMRawCollint*, GetListInteger, (const char*), (override));
  MOCK_METHOD(ZYMRawColldouble*, GetListReal, (const char*), (override));
  MOCK_METHOD(ZYMListValZYMUnicodeString*, GetListString, (const char*), (override));
  MOCK_METHOD(HRESULT, SetListInteger, (const char*, const ZYMRawCollint&), (override));
  MOCK_METHOD(HRESULT, SetListReal, (const char*, const ZYMRawColldouble&), (override));
  MOCK_METHOD(HRESULT, SetListString, (const char*, const ZYMListValZYMUnicodeString&), (override));
  MOCK_METHOD(_SEQUENCE_octet*, GetListOctet, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(HRESULT, SetListOctet, (ZYMISpecAttrKey*, const _SEQUENCE_octet&), (override));
  // Overloaded by name and by key: a bare wildcard is ambiguous here, so expectations need a typed
  // matcher such as Named or ByKey.
  MOCK_METHOD(int, GetListSize, (const char*), (override));
  MOCK_METHOD(int, GetListSize, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(HRESULT, RemoveListElement, (const char*, int), (override));
  MOCK_METHOD(HRESULT, RemoveListElement, (ZYMISpecAttrKey*, int), (override));
  MOCK_METHOD(HRESULT, RemoveAllListElements, (const char*), (override));
  MOCK_METHOD(ZYMISpecObject*, GetSpecObject, (const char*, int), (override));
  // The two overloads are staged separately; HoldsList sets both, because a reader may use either.
  MOCK_METHOD(ZYMListValZYMBaseUnknown_var*, GetListSpecObject, (const char*, int), (override));
  MOCK_METHOD(ZYMListValZYMBaseUnknown_var*, GetListSpecObject, (ZYMISpecAttrKey*, int), (override));
  MOCK_METHOD(HRESULT, SetSpecObject, (const char*, const ZYMISpecObject_var&, int, bool), (override));
  MOCK_METHOD(HRESULT, Unset, (const char*), (override));
  MOCK_METHOD(HRESULT, Unset, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(HRESULT, RemoveSpecObject, (const char*, const ZYMISpecObject_var&), (override));
  MOCK_METHOD(HRESULT, InsertSpecObject, (ZYMISpecAttrKey*, const ZYMISpecObject_var&, int), (override));
  MOCK_METHOD(int, MoveSpecObject, (ZYMISpecAttrKey*, const ZYMISpecObject_var&, int), (override));
  MOCK_METHOD(HRESULT, SetExternalObject, (const char*, const ZYMVar<ZYMILinkableObject>&, int, bool), (override));
  // An action that fills the out pointer must add a reference, since ReadAttribute adopts it.
  MOCK_METHOD(HRESULT, GetExternalObject, (ZYMISpecAttrKey*, int, ZYMBaseUnknown**, int), (override));
  MOCK_METHOD(HRESULT, UnsetExternalLink, (ZYMISpecAttrKey*, int), (override));
  MOCK_METHOD(HRESULT, SetAttributeReference, (const char*, const ZYMISpecObject_var&, const char*, int), (override));
  // Answers in two parts: the feature through the handle, the attribute name as the result.
  MOCK_METHOD(const char*, GetAttributeReference, (const char*, ZYMISpecObject_var&, int), (override));
  MOCK_METHOD(ZYMListValZYMBaseUnknown_var*, ListReferrers, (const IID&, int, int), (override));
};

}  // namespace qor::test
