// A feature made of mocks that offers, on request, every interface the feature-reference services
// look for: ZYMISpecObject, ZYMISpecAttrAccess, ZYMIGSMAttributes, ZYMIAlias and
// QORIUtSpecAccessCheck. With MockSpecObjectModel it belongs to a model (a container of a part), so that a
// store of a feature of another model can be staged without documents.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "MockAttributeAccess.h"
#include "MockFeatureMixins.h"
#include "QORIUtSpecAccessCheck.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

// The part of a model: only its identity matters.
class MockSpecObjectPart : public ZYMImplementation<ZYMIPrtPart> {
 public:
  MockSpecObjectPart() : ZYMImplementation(ZYMImplementationMeta("MockSpecObjectPart")) {}
};

// A model: a feature container that answers its part. `prtContainer` false makes it a container
// that is not a part's; a null part makes a part container without a part.
class MockSpecObjectModel : public ZYMImplementation<ZYMIContainer, ZYMConditional<ZYMIPrtContainer>> {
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

class MockSpecObject
    : public MockAccessCheckOf<MockAliasOf<MockSpecObjectOf<MockAttributeAccessOf<ZYMImplementation<
          ZYMConditional<ZYMISpecObject>, ZYMConditional<ZYMISpecAttrAccess>, ZYMConditional<ZYMIGSMAttributes>,
          ZYMConditional<ZYMIAlias>, ZYMConditional<QORIUtSpecAccessCheck>>>>>> {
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
      : MockAccessCheckOf(ZYMImplementationMeta("MockSpecObject")), offers_(offers) {}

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

  // Makes GetAttrKey answer `key`, of the given access kind and element type, for every name.
  void AnswerKey(int kind, TCKind elementType = tk_specobject) {
    MockAttributeAccessOf::AnswerKey(kind);
    ON_CALL(*key, GetListType()).WillByDefault(::testing::Return(elementType));
  }

  // --- ZYMIGSMAttributes (the other interfaces come from the mixins) ---
  MOCK_METHOD(HRESULT, SetFeature, (ZYMISpecAttrKey*, const ZYMISpecObject_var&, int), (override));
  MOCK_METHOD(HRESULT, Clear, (ZYMISpecAttrKey*), (override));
  MOCK_METHOD(HRESULT, RemoveFeature, (ZYMISpecAttrKey*, const ZYMISpecObject_var&), (override));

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
