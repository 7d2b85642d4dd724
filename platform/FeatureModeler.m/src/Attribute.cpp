#include "Attribute.h"

#include <type_traits>

#include "Feature.h"
#include "QOREmbeddedFaults.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded::detail {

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

namespace {

// The shape that holds a value of the kind, single or list.
StoredAs ShapeOf(ValueKind kind, bool list) {
  switch (kind) {
    case ValueKind::kBoolean:
    case ValueKind::kInteger:
      return list ? StoredAs::kIntegers : StoredAs::kInteger;
    case ValueKind::kReal:
      return list ? StoredAs::kReals : StoredAs::kReal;
    case ValueKind::kString:
      return list ? StoredAs::kStrings : StoredAs::kString;
    case ValueKind::kOctets:
      return StoredAs::kOctets;
    case ValueKind::kFeature:
    case ValueKind::kComponent:
      return list ? StoredAs::kLinks : StoredAs::kLink;
    case ValueKind::kExternal:
      return list ? StoredAs::kExternals : StoredAs::kExternal;
    case ValueKind::kAttrRef:
      break;
  }
  return list ? StoredAs::kAttrRefs : StoredAs::kAttrRef;
}

}  // namespace

Attribute::Attribute(std::uint32_t place, const AttributeSchema& spec) noexcept
    : place_(place), kind_(KindOf(spec)), list_(spec.type == tk_list), stored_(ShapeOf(kind_, list_)) {
  MakeEmpty();
}

Attribute::~Attribute() { DestroyValue(); }

void Attribute::ResetStorage() noexcept {
  DestroyValue();
  MakeEmpty();
  assigned = false;
}

void Attribute::MakeEmpty() noexcept {
  WithShape(stored_, [this](auto shape) {
    using Stored = typename decltype(shape)::type;
    if constexpr (StoredType<Stored>::kInline) {
      new (slot_) Stored();
    } else {
      new (slot_) Stored*(nullptr);  // the value's block, made on first need
    }
  });
}

void Attribute::DestroyValue() noexcept {
  WithShape(stored_, [this](auto shape) {
    using Stored = typename decltype(shape)::type;
    if constexpr (StoredType<Stored>::kInline) {
      std::launder(reinterpret_cast<Stored*>(slot_))->~Stored();
    } else {
      delete *std::launder(reinterpret_cast<Stored**>(slot_));
    }
  });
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

ULONG Attribute::AddRef() { return Owner()->AddRef(); }
// The owner may die here, and this attribute with it: nothing is touched after the call.
ULONG Attribute::Release() { return Owner()->Release(); }
const ZYMMetaClass* Attribute::GetMetaObject() const { return KeyMeta(); }
const char* Attribute::IsA() const { return KeyMeta()->GetClassName(); }
int Attribute::IsAKindOf(const char* className) const { return KeyMeta()->IsAKindOf(className) ? 1 : 0; }
ZYMBaseUnknown* Attribute::GetImpl(int) const { return const_cast<Attribute*>(this); }

TCKind Attribute::GetType() const {
  qor::embedded::FaultPoint(false);
  return Schema().type;
}

TCKind Attribute::GetListType() const {
  qor::embedded::FaultPoint(false);
  const AttributeSchema& spec = Schema();
  return list_ ? spec.elementType : spec.type;
}

const char* Attribute::GetName() const {
  qor::embedded::FaultPoint(false);
  return Schema().name.c_str();
}

}  // namespace qor::embedded::detail
