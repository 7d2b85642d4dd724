// A feature made of mocks that offers, on request, every interface the feature-reference services
// look for: ZYMISpecObject, ZYMISpecAttrAccess, ZYMIGSMAttributes, ZYMIAlias and
// QORIUtSpecAccessCheck. With MockSpecObjectModel it belongs to a model (a container of a part), so that a
// store of a feature of another model can be staged without documents.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "QORIUtSpecAccessCheck.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

class MockSpecObjectKey : public ZYMImplementation<ZYMISpecAttrKey> {
 public:
  MockSpecObjectKey() : ZYMImplementation(ZYMImplementationMeta("MockSpecObjectKey")) {}
  MOCK_METHOD(TCKind, GetType, (), (const, override));
  MOCK_METHOD(TCKind, GetListType, (), (const, override));
  MOCK_METHOD(const char*, GetName, (), (const, override));
};

// The part of a model: only its identity matters.
class MockSpecObjectPart : public ZYMImplementation<ZYMIPrtPart> {
 public:
  MockSpecObjectPart() : ZYMImplementation(ZYMImplementationMeta("MockSpecObjectPart")) {}
};

// A model: a feature container that answers its part. `prtContainer` false makes it a container
// that is not a part's; a null part makes a part container without a part.
class MockSpecObjectModel : public ZYMImplementation<ZYMIContainer, ZYMIPrtContainer> {
 public:
  struct Shape {
    bool prtContainer = true;
    bool hasPart = true;
  };
  MockSpecObjectModel() : MockSpecObjectModel(Shape{}) {}
  explicit MockSpecObjectModel(Shape shape)
      : ZYMImplementation(ZYMImplementationMeta("MockSpecObjectModel")), shape_(shape) {
    if (shape_.hasPart) part = ZYMCreate<MockSpecObjectPart>();
  }

  HRESULT ListMembers(const char*, _SEQUENCE_ZYMBaseUnknown_ptr&) override { return S_OK; }
  ZYMVar<ZYMIPrtPart> GetPart() override { return ZYMVar<ZYMIPrtPart>(part.get()); }

  ZYMVar<MockSpecObjectPart> part;

 protected:
  bool OffersInterface(const IID& iid) const override { return iid != IID_ZYMIPrtContainer || shape_.prtContainer; }

 private:
  Shape shape_;
};

class MockSpecObject : public ZYMImplementation<ZYMISpecObject, ZYMISpecAttrAccess, ZYMIGSMAttributes, ZYMIAlias,
                                                QORIUtSpecAccessCheck> {
 public:
  struct Offers {
    bool specObject = true;
    bool attributeAccess = true;
    bool shapeModeler = false;
    bool alias = true;
    bool accessCheck = false;
  };
  MockSpecObject() : MockSpecObject(Offers{}) {}
  explicit MockSpecObject(Offers offers)
      : ZYMImplementation(ZYMImplementationMeta("MockSpecObject")), offers_(offers) {}

  ZYMBaseUnknown* AsFeature() { return Identity(); }
  // The object as a caller's handle holds it.
  ZYMBaseUnknown_var AsValue() { return ZYMBaseUnknown_var(Identity()); }

  // Puts the feature in model: its container query answers the model (and so its part).
  void PlaceIn(const ZYMVar<MockSpecObjectModel>& model) {
    ON_CALL(*this, GetFeatContainer()).WillByDefault([model] {
      return ZYMVar<ZYMIContainer>(static_cast<ZYMIContainer*>(model.get()));
    });
  }
  // The type test answers true for type (and for nothing else).
  void OfType(const std::string& type) {
    ON_CALL(*this, IsSubTypeOf(::testing::_)).WillByDefault([type](const ZYMUnicodeString& asked) {
      return asked == type.c_str() ? 1 : 0;
    });
  }
  // The alias read answers alias.
  void Aliased(const std::string& alias) {
    ON_CALL(*this, GetAlias()).WillByDefault([alias] { return ZYMUnicodeString(alias); });
  }

  // The key answered for every name; each lookup hands out a new reference, as the platform does.
  ZYMVar<::testing::NiceMock<MockSpecObjectKey>> key = ZYMCreate<::testing::NiceMock<MockSpecObjectKey>>();
  // Makes GetAttrKey answer `key`, of the given access kind and element type, for every name.
  void AnswerKey(int kind, TCKind elementType = tk_specobject) {
    ON_CALL(*this, GetAttrKey(::testing::_)).WillByDefault([this](const char*) {
      key->AddRef();
      return static_cast<ZYMISpecAttrKey*>(key.get());
    });
    ON_CALL(*this, GetAttrKind(::testing::_)).WillByDefault(::testing::Return(kind));
    ON_CALL(*key, GetListType()).WillByDefault(::testing::Return(elementType));
  }
  ZYMISpecAttrKey* Key() const { return key.get(); }

  // --- ZYMISpecObject ---
  MOCK_METHOD(ZYMVar<ZYMIContainer>, GetFeatContainer, (), (override));
  MOCK_METHOD(ZYMISpecObject*, GetFather, (), (override));
  MOCK_METHOD(ZYMUnicodeString, GetDisplayName, (), (override));
  MOCK_METHOD(int, IsSubTypeOf, (const ZYMUnicodeString&), (override));
  MOCK_METHOD(HRESULT, GetPointing, (ZYMListPtrZYMSpecPointing&), (override));
  MOCK_METHOD(void, KeepElement, (const ZYMISpecObject_var&), (override));
  MOCK_METHOD(HRESULT, Update, (const ZYMBaseUnknown_var&), (override));
  MOCK_METHOD(bool, IsUpToDate, (const ZYMBaseUnknown_var&), (override));
  MOCK_METHOD(void, SetUpToDate, (bool), (override));

  // --- ZYMISpecAttrAccess ---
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

  // --- ZYMIGSMAttributes ---
  MOCK_METHOD(HRESULT, SetFeature, (ZYMISpecAttrKey*, const ZYMISpecObject_var&, int), (override));
  MOCK_METHOD(HRESULT, Clear, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(HRESULT, RemoveFeature, (ZYMISpecAttrKey*, const ZYMISpecObject_var&), (override));

  // --- ZYMIAlias ---
  MOCK_METHOD(ZYMUnicodeString, GetAlias, (), (override));
  MOCK_METHOD(void, SetAlias, (const ZYMUnicodeString&), (override));

  // --- QORIUtSpecAccessCheck ---
  MOCK_METHOD(void, Reserved1, (), (override));
  MOCK_METHOD(bool, CheckSetting1, (), (override));
  MOCK_METHOD(void, Reserved3, (), (override));
  MOCK_METHOD(bool, CheckGetting1, (), (override));
  MOCK_METHOD(void, Reserved5, (), (override));
  MOCK_METHOD(bool, CheckSetting2, (), (override));
  MOCK_METHOD(void, Reserved7, (), (override));
  MOCK_METHOD(bool, CheckGetting2, (), (override));

 protected:
  bool OffersInterface(const IID& iid) const override {
    if (iid == IID_ZYMISpecObject) return offers_.specObject;
    if (iid == IID_ZYMISpecAttrAccess) return offers_.attributeAccess;
    if (iid == IID_ZYMIGSMAttributes) return offers_.shapeModeler;
    if (iid == IID_ZYMIAlias) return offers_.alias;
    if (iid == IID_QORIUtSpecAccessCheck) return offers_.accessCheck;
    return true;
  }

 private:
  Offers offers_;
};

using NiceSpecObject = ::testing::NiceMock<MockSpecObject>;

// Creates a nice mock feature.
inline ZYMVar<NiceSpecObject> MakeSpecObject(MockSpecObject::Offers offers = {}) {
  return ZYMCreate<NiceSpecObject>(offers);
}

// A new reference on object as the platform's feature read returns it.
inline ZYMISpecObject* NewReference(MockSpecObject& object) {
  object.AddRef();
  return &object;
}

// A new platform list (the caller deletes it) holding items in order.
inline ZYMListValZYMBaseUnknown_var* NewList(std::initializer_list<ZYMBaseUnknown_var> items) {
  return new ZYMListValZYMBaseUnknown_var(items);
}

}  // namespace qor::test
