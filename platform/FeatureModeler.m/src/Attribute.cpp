/*
 * Holds one attribute value in a slot whose shape is settled at construction from the schema, and
 * presents the attribute as a key object. Inline shapes live in the slot itself; the others sit in
 * a heap block that the slot points to. Reference counting goes to the owner, so a reference to
 * the attribute keeps the owner alive.
 */
#include "Attribute.h"

#include <type_traits>

#include "Feature.h"
#include "QOREmbeddedFaults.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded::detail {

// ShapeOf reads kind_ and list_, so both must be declared before stored_: members initialise in
// declaration order.
Attribute::Attribute(std::uint32_t place, const AttributeSchema& spec) noexcept
    : place_(place), kind_(KindOf(spec)), list_(spec.type == tk_list), stored_(ShapeOf(kind_, list_)) {
  MakeEmpty();
}

Attribute::~Attribute() { DestroyValue(); }

// The slot is refilled at once because the destructor ends whatever it holds; leaving it empty
// would end a value twice.
void Attribute::ResetStorage() noexcept {
  DestroyValue();
  MakeEmpty();
  assigned_ = false;
}

void Attribute::MakeEmpty() noexcept {
  // WithShape turns the run-time stored_ into a compile-time type, so each branch is compiled for
  // its own shape.
  WithShape(stored_, [this](auto shape) {
    using Stored = typename decltype(shape)::type;
    if constexpr (StoredType<Stored>::kInline) {
      slot_.Make<Stored>();
    } else {
      slot_.Make<Stored*>(nullptr);  // the value's block, made on first need
    }
  });
}

void Attribute::DestroyValue() noexcept {
  WithShape(stored_, [this](auto shape) {
    using Stored = typename decltype(shape)::type;
    if constexpr (StoredType<Stored>::kInline) {
      slot_.End<Stored>();
    } else {
      // Null when the block was never made, which delete accepts.
      delete slot_.As<Stored*>();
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
    // This reference counts on the owner, and the caller must give it back with Release.
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

// Resolves the name to its IID and defers to the overload above. An unknown or null name gives
// E_NOINTERFACE, a null out E_INVALIDARG.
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

// For a list this is the element type, where GetType answers tk_list; for a single value both
// agree.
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
