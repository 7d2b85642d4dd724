#include "Attribute.h"

#include "Feature.h"
#include "QOREmbeddedFaults.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded::detail {
namespace {

ValueKind KindOf(const AttributeSchema& spec) {
  const TCKind valueType = spec.type == tk_list ? spec.elementType : spec.type;
  switch (valueType) {
    case tk_boolean:
      return ValueKind::kBoolean;
    case tk_long:
      return ValueKind::kInteger;
    case tk_double:
      return ValueKind::kReal;
    case tk_string:
      return ValueKind::kString;
    case tk_octet:
      return ValueKind::kOctets;
    case tk_specobject:
      return ValueKind::kFeature;
    case tk_component:
      return ValueKind::kComponent;
    case tk_external:
      return ValueKind::kExternal;
    case tk_attrref:
      return ValueKind::kAttrRef;
    default:
      return ValueKind::kInteger;  // schemas are validated before attributes are made
  }
}

}  // namespace

Attribute::Attribute(Feature* owner, const AttributeSchema* spec) : owner_(owner), spec_(spec), kind_(KindOf(*spec)) {
  ResetStorage();
}

Attribute::~Attribute() = default;

void Attribute::ResetStorage() {
  assigned = false;
  const bool list = IsList();
  switch (kind_) {
    case ValueKind::kBoolean:
    case ValueKind::kInteger:
      if (list)
        value.emplace<std::vector<int>>();
      else
        value.emplace<int>(0);
      break;
    case ValueKind::kReal:
      if (list)
        value.emplace<std::vector<double>>();
      else
        value.emplace<double>(0.0);
      break;
    case ValueKind::kString:
      if (list)
        value.emplace<std::vector<ZYMUnicodeString>>();
      else
        value.emplace<ZYMUnicodeString>();
      break;
    case ValueKind::kOctets:
      value.emplace<std::vector<std::uint8_t>>();
      break;
    case ValueKind::kFeature:
    case ValueKind::kComponent:
      if (list)
        value.emplace<ListOf<Feature*>>();
      else
        value.emplace<Feature*>(nullptr);
      break;
    case ValueKind::kExternal:
      if (list)
        value.emplace<std::vector<ZYMILinkableObject_var>>();
      else
        value.emplace<ZYMILinkableObject_var>();
      break;
    case ValueKind::kAttrRef:
      if (list)
        value.emplace<ListOf<AttributeReference>>();
      else
        value.emplace<AttributeReference>();
      break;
  }
}

const ZYMMetaClass* Attribute::KeyMeta() {
  static const ZYMMetaClass* meta = ZYMImplementationMeta("ZYMEmbeddedAttrKey");
  return meta;
}

HRESULT Attribute::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (iid == IID_ZYMBaseUnknown || iid == IID_ZYMISpecAttrKey) {
    *out = static_cast<ZYMISpecAttrKey*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT Attribute::QueryInterface(const char* interfaceName, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  const ZYMMetaClass* meta = interfaceName ? QueryMetaObject(interfaceName) : nullptr;
  if (!meta || !meta->GetIID()) return E_NOINTERFACE;
  return QueryInterface(*meta->GetIID(), out);
}

ULONG Attribute::AddRef() { return owner_->AddRef(); }
// The owner may die here, and this attribute with it: nothing is touched after the call.
ULONG Attribute::Release() { return owner_->Release(); }
const ZYMMetaClass* Attribute::GetMetaObject() const { return KeyMeta(); }
const char* Attribute::IsA() const { return KeyMeta()->GetClassName(); }
int Attribute::IsAKindOf(const char* className) const { return KeyMeta()->IsAKindOf(className) ? 1 : 0; }
ZYMBaseUnknown* Attribute::GetImpl(int) const { return const_cast<Attribute*>(this); }

TCKind Attribute::GetType() const {
  qor::embedded::FaultPoint(false);
  return spec_->type;
}

TCKind Attribute::GetListType() const {
  qor::embedded::FaultPoint(false);
  return IsList() ? spec_->elementType : spec_->type;
}

const char* Attribute::GetName() const {
  qor::embedded::FaultPoint(false);
  return spec_->name.c_str();
}

}  // namespace qor::embedded::detail
