// External-object attributes (strong references to linkable objects outside the model) and
// attribute-reference attributes (a link to a feature plus the name of one of its attributes).
#include <vector>

#include "Feature.h"
#include "QOREmbeddedFaults.h"
#include "ValueStorage.h"

namespace qor::embedded::detail {

// Stores, reads and clears attribute values that point outside the feature: external objects held
// in a ZYMILinkableObject_var, and attribute references held as a target feature plus an attribute
// name. Each method passes the fault point, finds the attribute by name or key and checks its kind
// before it touches storage. External objects then go through StoreAt and ReadAt, but an attribute
// reference is written into its slot directly, because Link and Unlink have to accompany the
// change of target.
HRESULT Feature::SetExternalObject(const char* name, const ZYMVar<ZYMILinkableObject>& value, int position, bool) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Find(name);
  if (!attribute || attribute->Kind() != ValueKind::kExternal || !value) return E_INVALIDARG;
  return StoreAt<ZYMILinkableObject_var>(*attribute, value, position);
}

// An empty value is not an error: the call returns S_OK and leaves *out null. E_INVALIDARG means a
// wrong key, kind or position.
HRESULT Feature::GetExternalObject(ZYMISpecAttrKey* key, int, ZYMBaseUnknown** out, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  const Attribute* attribute = Resolve(key);
  if (!attribute || attribute->Kind() != ValueKind::kExternal) return E_INVALIDARG;
  const ZYMILinkableObject_var* value = ReadAt<ZYMILinkableObject_var>(*attribute, position);
  if (!value) return E_INVALIDARG;
  // The raw pointer handed out carries a reference of its own, which the caller has to release.
  if (*value) {
    (*value)->AddRef();
    *out = value->get();
  }
  return S_OK;
}

HRESULT Feature::UnsetExternalLink(ZYMISpecAttrKey* key, int) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Resolve(key);
  // A list is refused, since ResetStorage would drop all its elements at once.
  if (!attribute || attribute->Kind() != ValueKind::kExternal || attribute->IsList()) return E_INVALIDARG;
  attribute->ResetStorage();
  return S_OK;
}

HRESULT Feature::SetAttributeReference(const char* name, const ZYMISpecObject_var& value,
                                       const char* valueAttributeName, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Find(name);
  if (!attribute || attribute->Kind() != ValueKind::kAttrRef) return E_INVALIDARG;
  Feature* target = From(value.get());
  // The reference must designate an attribute that the feature has.
  if (!target || !target->Find(valueAttributeName)) return E_INVALIDARG;
  // A reference is a link: neither end may be out of its document.
  if (HRESULT refused = CheckLinkValue(attribute, target); ZYMFailed(refused)) return refused;
  // The slot is taken only after the checks above, because appending changes the list and a
  // refused link must leave no empty element behind.
  AttributeReference* slot = nullptr;
  if (!attribute->IsList()) {
    if (!IsSinglePosition(position)) return E_INVALIDARG;
    slot = &attribute->Value<AttributeReference>();
  } else {
    auto& list = attribute->Value<ListOf<AttributeReference>>();
    // Position 0 appends and 1 to the size overwrites. With three elements, 0 makes a fourth, 3
    // replaces the one at index 2, and 4 is refused.
    if (position == 0) {
      slot = &list.emplace_back();
    } else if (position >= 1 && position <= SizeOf(list)) {
      slot = &list[static_cast<std::size_t>(position - 1)];
    } else {
      return E_INVALIDARG;
    }
  }
  // The old target is read before the slot is overwritten, as Unlink still needs it. Linking the
  // new target first means that setting the same feature again never passes through a state
  // without the link.
  Feature* previous = slot->feature;
  Link(attribute, target);
  slot->feature = target;
  slot->name = valueAttributeName;
  attribute->SetAssigned(true);
  Unlink(attribute, previous);
  return S_OK;
}

// The returned characters belong to the stored value, so they last only until it is changed or
// removed. On a null return, out keeps what it held.
const char* Feature::GetAttributeReference(const char* name, ZYMISpecObject_var& out, int position) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Find(name);
  if (!attribute || attribute->Kind() != ValueKind::kAttrRef) return nullptr;
  const AttributeReference* value = ReadAt<AttributeReference>(*attribute, position);
  if (!value || !value->feature) return nullptr;
  out = ZYMISpecObject_var(static_cast<ZYMISpecObject*>(value->feature));
  return value->name.c_str();
}

}  // namespace qor::embedded::detail
