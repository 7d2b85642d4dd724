// A feature's attribute access: keys, scalar values by position, whole lists, octets, feature
// links and their list edits, external objects, attribute references, referrers, and the shape
// modeler's writes.
#include <algorithm>
#include <utility>

#include "FeatureModeler.h"

namespace qor::minimal {
namespace {

// Booleans and integers share the integer member of a value, so GetBoolean can go through
// GetInteger and both kinds are written by SetInteger.
bool TakesInteger(TCKind type) { return type == tk_long || type == tk_boolean; }
bool TakesReal(TCKind type) { return type == tk_double; }
bool TakesString(TCKind type) { return type == tk_string; }
// A tk_component element is owned and a tk_specobject element is a plain link. Both are stored in
// the feature member of a value; MayHold, Hold and Unhold tell them apart by the element kind.
bool TakesFeature(TCKind type) { return type == tk_specobject || type == tk_component; }
bool TakesExternal(TCKind type) { return type == tk_external; }
bool TakesReference(TCKind type) { return type == tk_attrref; }
bool TakesOctets(TCKind type) { return type == tk_octet; }

// The index of the value a read at position finds: 0 and 1 both read the first.
std::size_t ReadIndex(int position) { return position <= 1 ? 0 : static_cast<std::size_t>(position - 1); }

}  // namespace

// Names are compared exactly, in schema order. A null name is answered before the comparison,
// because comparing a std::string with a null pointer is undefined; callers then treat it like an
// unknown name.
Attribute* Feature::Find(const char* name) {
  if (!name) return nullptr;
  for (Attribute& attribute : attributes) {
    if (attribute.schema.name == name) return &attribute;
  }
  return nullptr;
}

// --- Keys. ---------------------------------------------------------------------------------------------

Attribute* Feature::FromKey(ZYMISpecAttrKey* key) {
  // KeyTarget answers a null feature for a null or foreign key, which can never equal this. A key
  // made for another feature is refused in the same way, even when both features have the same
  // type.
  auto [feature, index] = KeyTarget(key);
  return feature == this ? &attributes[index] : nullptr;
}

// The key carries the attribute's index, found here by pointer subtraction, rather than its
// address. Each call makes a new key object, so two keys of one attribute differ as pointers but
// lead to the same attribute.
ZYMISpecAttrKey* Feature::GetAttrKey(const char* name) {
  Attribute* attribute = Find(name);
  return attribute ? MakeKey(this, static_cast<std::size_t>(attribute - attributes.data())) : nullptr;
}

int Feature::GetAttrKind(ZYMISpecAttrKey* key) {
  Attribute* attribute = FromKey(key);
  return attribute && !Damaged("kind-always-zero") ? attribute->schema.kind : 0;
}

// This reads a flag and does not look at the values: an attribute stays assigned when its last
// element is taken out by RemoveListElement, or when a null feature is written to it.
bool Feature::IsValueAssigned(ZYMISpecAttrKey* key) {
  Attribute* attribute = FromKey(key);
  return attribute && attribute->assigned;
}

// --- Scalars. ------------------------------------------------------------------------------------------

// Writes one value at position: 0 is a single value's, or appends to a list; n is element n. A
// missing attribute, one of another kind, or a position outside answers E_INVALIDARG.
template <class Assign>
HRESULT Feature::Write(const char* name, int position, bool (*accepts)(TCKind), Assign assign) {
  Attribute* attribute = Find(name);
  if (!attribute) return Damaged("missing-write-fails-with-e-fail") ? E_FAIL : E_INVALIDARG;
  // Element gives the kind of a list's elements, so the same test serves a single value and a list
  // of that kind.
  if (!accepts(attribute->Element())) return E_INVALIDARG;
  auto& values = attribute->values;
  const bool replaceFirst = Damaged("list-write-zero-replaces-first") && accepts == TakesInteger && !values.empty();
  if (attribute->IsList() && position == 0 && !replaceFirst) {
    values.emplace_back();
    assign(values.back());
  } else {
    // Positions count from 1. In a list of three, position 3 gives index 2 and is accepted, while
    // 4 gives index 3 and is refused below. A negative position wraps to a huge index here, but
    // the check refuses it before the index is used.
    const std::size_t index = attribute->IsList() ? static_cast<std::size_t>(position - 1) : 0;
    if (position < 0 || (!attribute->IsList() && position > 1) || (attribute->IsList() && index >= values.size())) {
      return E_INVALIDARG;
    }
    // Only a single value that has never been written gets here without a slot: a list with no
    // elements was refused just above.
    if (values.empty()) values.emplace_back();
    assign(values[index]);
  }
  // Reached only after a successful write, so a refused call leaves both the values and the
  // assigned flag as they were.
  attribute->assigned = true;
  return S_OK;
}

// The result points into the attribute's values and holds only until they next change. Position 0
// reads the first element, although writing at 0 appends: after SetInteger(name, 7, 0) on the list
// {5}, the list is {5, 7} and GetInteger(name, 0) still answers 5.
const Value* Feature::Read(const char* name, int position, bool (*accepts)(TCKind)) {
  Attribute* attribute = Find(name);
  if (!attribute || !accepts(attribute->Element()) || position < 0) return nullptr;
  const std::size_t index = ReadIndex(position);
  return index < attribute->values.size() ? &attribute->values[index] : nullptr;
}

bool Feature::GetBoolean(const char* name, int position) { return GetInteger(name, position) != 0; }

// A missing attribute, one of another kind and a position past the end all answer 0, just like a
// stored 0; IsValueAssigned tells an unwritten attribute from a written one.
int Feature::GetInteger(const char* name, int position) {
  const Value* value = Read(name, position, TakesInteger);
  return value ? static_cast<int>(value->integer) : 0;
}

double Feature::GetReal(const char* name, int position) {
  const Value* value = Read(name, position, TakesReal);
  return value ? value->real : 0.0;
}

ZYMUnicodeString Feature::GetString(const char* name, int position) {
  const Value* value = Read(name, position, TakesString);
  if (!value && !Find(name) && Damaged("missing-string-not-empty")) return ZYMUnicodeString("?");
  // The caller gets a string of its own, built from the stored text, and an empty one when there
  // is nothing to read.
  return value ? ZYMUnicodeString(value->text) : ZYMUnicodeString();
}

HRESULT Feature::SetInteger(const char* name, int value, int position) {
  return Write(name, position, TakesInteger, [value](Value& slot) { slot.integer = value; });
}

HRESULT Feature::SetReal(const char* name, double value, int position) {
  if (Damaged("real-truncated")) value = static_cast<double>(static_cast<long long>(value));
  return Write(name, position, TakesReal, [value](Value& slot) { slot.real = value; });
}

HRESULT Feature::SetString(const char* name, const ZYMUnicodeString& value, int position) {
  // Capturing value by reference is enough, because Write runs the lambda before it returns and
  // does not keep it.
  return Write(name, position, TakesString, [&value](Value& slot) { slot.text = value.Str(); });
}

// --- Whole lists. ---------------------------------------------------------------------------------------

namespace {

// Null means that the attribute is missing or of another kind; an attribute without values gives
// an empty list. There is no test for a list, so a single value reads as a list of at most one
// element. The caller receives the newly allocated list.
template <class List, class Member>
List* ReadList(Attribute* attribute, bool (*accepts)(TCKind), Member member) {
  if (!attribute || !accepts(attribute->Element())) return nullptr;
  auto* list = new List;
  for (const Value& value : attribute->values) list->Append(member(value));
  return list;
}

// Replaces the whole list. The checks come before the clearing, so a refused call keeps the old
// elements. Writing an empty list succeeds and leaves the attribute assigned with no elements,
// which differs from Unset.
template <class List, class Assign>
HRESULT WriteList(Attribute* attribute, bool (*accepts)(TCKind), const List& list, Assign assign) {
  if (!attribute || !attribute->IsList() || !accepts(attribute->Element())) return E_INVALIDARG;
  // The old values are dropped without Unhold, which suits the integers, reals and strings written
  // through here. Feature links or attribute references would need Unhold first, or their targets
  // would still count this feature as a referrer.
  attribute->values.clear();
  for (const auto& item : list) {
    attribute->values.emplace_back();
    assign(attribute->values.back(), item);
  }
  attribute->assigned = true;
  return S_OK;
}

}  // namespace

ZYMRawCollint* Feature::GetListInteger(const char* name) {
  return ReadList<ZYMRawCollint>(Find(name), TakesInteger, [](const Value& v) { return static_cast<int>(v.integer); });
}

ZYMRawColldouble* Feature::GetListReal(const char* name) {
  return ReadList<ZYMRawColldouble>(Find(name), TakesReal, [](const Value& v) { return v.real; });
}

ZYMListValZYMUnicodeString* Feature::GetListString(const char* name) {
  return ReadList<ZYMListValZYMUnicodeString>(Find(name), TakesString,
                                              [](const Value& v) { return ZYMUnicodeString(v.text); });
}

HRESULT Feature::SetListInteger(const char* name, const ZYMRawCollint& values) {
  return WriteList(Find(name), TakesInteger, values, [](Value& slot, int item) { slot.integer = item; });
}

HRESULT Feature::SetListReal(const char* name, const ZYMRawColldouble& values) {
  const HRESULT result = WriteList(Find(name), TakesReal, values, [](Value& slot, double item) { slot.real = item; });
  if (result == S_OK && Damaged("list-real-write-drops-last")) Find(name)->values.pop_back();
  return result;
}

HRESULT Feature::SetListString(const char* name, const ZYMListValZYMUnicodeString& values) {
  return WriteList(Find(name), TakesString, values,
                   [](Value& slot, const ZYMUnicodeString& item) { slot.text = item.Str(); });
}

_SEQUENCE_octet* Feature::GetListOctet(ZYMISpecAttrKey* key) {
  Attribute* attribute = FromKey(key);
  if (!attribute || !TakesOctets(attribute->Element())) return nullptr;
  // All the octets sit in the bytes of the first value rather than one value per octet. An
  // attribute of the right kind that was never written gives an empty sequence, and null is kept
  // for a wrong key or kind.
  return new _SEQUENCE_octet(attribute->values.empty() ? std::vector<std::uint8_t>() : attribute->values[0].bytes);
}

HRESULT Feature::SetListOctet(ZYMISpecAttrKey* key, const _SEQUENCE_octet& value) {
  Attribute* attribute = FromKey(key);
  if (!attribute || !TakesOctets(attribute->Element()) || Damaged("octet-key-refused")) return E_INVALIDARG;
  // Makes the one slot on the first write and reuses it on later ones, whose bytes are then
  // replaced as a whole.
  attribute->values.resize(1);
  attribute->values[0].bytes = value.Bytes();
  attribute->assigned = true;
  return S_OK;
}

// Answers 0 for an unknown name as well as for no values. Slots holding a null feature are
// counted, since only the number of values is looked at.
int Feature::GetListSize(const char* name) {
  Attribute* attribute = Find(name);
  return attribute ? static_cast<int>(attribute->values.size()) : 0;
}

int Feature::GetListSize(ZYMISpecAttrKey* key) {
  Attribute* attribute = FromKey(key);
  return attribute ? static_cast<int>(attribute->values.size()) : 0;
}

// Later elements move up by one: removing position 2 from {a, b, c} gives {a, c}, with c now at
// position 2. To remove several elements by position, work from the end.
HRESULT Feature::RemoveListElement(const char* name, int position) {
  Attribute* attribute = Find(name);
  if (attribute && Damaged("remove-element-zero-based")) ++position;
  if (!attribute || position < 1 || position > static_cast<int>(attribute->values.size())) return E_INVALIDARG;
  // The link must be undone while the slot still names its target; erasing alone would leave this
  // feature in the target's referrers. An owned element loses its father here but stays in the
  // document.
  Unhold(*attribute, attribute->values[static_cast<std::size_t>(position - 1)], false);
  attribute->values.erase(attribute->values.begin() + (position - 1));
  return S_OK;
}

HRESULT Feature::RemoveListElement(ZYMISpecAttrKey* key, int position) {
  Attribute* attribute = FromKey(key);
  return attribute ? RemoveListElement(attribute->schema.name.c_str(), position) : E_INVALIDARG;
}

// Empties the attribute; owned elements leave the model (those noticed as kept only lose their
// father) when ownedLeaveModel.
HRESULT Feature::Empty(Attribute& attribute, bool ownedLeaveModel) {
  // The values are moved to a local vector because Unhold may remove an owned feature from the
  // model, and the Detach that follows walks and erases in the values of its referrers, this
  // feature included. The loop must not run over a vector that can change beneath it.
  std::vector<Value> values = std::move(attribute.values);
  attribute.values.clear();
  for (Value& value : values) Unhold(attribute, value, ownedLeaveModel);
  // Notices from KeepElement serve one emptying and are forgotten for the whole feature, not just
  // this attribute. With A and B owned and B noticed as kept, A leaves the document, B stays in it
  // without a father, and the next emptying would take B as well.
  if (ownedLeaveModel) kept_.clear();
  attribute.assigned = false;
  return S_OK;
}

// Owned elements leave the model here, whereas Unset empties the attribute but leaves them in the
// document.
HRESULT Feature::RemoveAllListElements(const char* name) {
  Attribute* attribute = Find(name);
  return attribute ? Empty(*attribute, true) : E_INVALIDARG;
}

// --- Feature links. ------------------------------------------------------------------------------------

// Writes value at position (0: the single value, or appended; n: element n replaced, or with
// insert, inserted before); an empty value empties the slot.
HRESULT Feature::WriteFeature(Attribute& attribute, int position, ZYMBaseUnknown* value, bool insert) {
  if (!TakesFeature(attribute.Element())) return E_INVALIDARG;
  Feature* target = FeatureOf(value);
  // A null value is allowed and means an empty slot, but an object that is not one of this
  // platform's features is refused.
  if (value && !target) return E_INVALIDARG;
  auto& values = attribute.values;
  // Inserting just past the end counts as appending: with three elements, insert positions 0 and 4
  // both append, 1 to 3 insert before that element, and 5 is refused.
  const bool append =
      attribute.IsList() && (position == 0 || (insert && position == static_cast<int>(values.size()) + 1));
  if (insert && !attribute.IsList()) return E_INVALIDARG;
  if (append || insert) {
    if (!append && (position < 1 || position > static_cast<int>(values.size()))) return E_INVALIDARG;
    // MayHold is asked before anything changes, so a refusal leaves the list as it was. The null
    // slot says that no existing element is being replaced.
    if (!MayHold(attribute, nullptr, target)) return E_INVALIDARG;
    Value slot;
    // Linking a local slot and then moving it into the list is sound because the target records
    // which feature refers to it, not the address of the slot.
    Hold(attribute, slot, target);
    if (append) {
      values.push_back(std::move(slot));
    } else {
      values.insert(values.begin() + (position - 1), std::move(slot));
    }
  } else {
    const std::size_t index = attribute.IsList() ? static_cast<std::size_t>(position - 1) : 0;
    if (position < 0 || (!attribute.IsList() && position > 1) || (attribute.IsList() && index >= values.size())) {
      return E_INVALIDARG;
    }
    // The slot is null only for a single value that was never written; it is created after MayHold
    // has agreed, so a refusal does not leave an empty value behind.
    Value* slot = index < values.size() ? &values[index] : nullptr;
    // Passing the slot lets an owned element be written back to its own place, which would
    // otherwise be refused because it already has a father.
    if (!MayHold(attribute, slot, target)) return E_INVALIDARG;
    if (!slot) slot = &values.emplace_back();
    // The old target is released before the new one is held, since Hold overwrites the slot
    // without undoing what it held. A replaced owned element stays in the document without a
    // father. Writing the same target again changes no link.
    if (slot->feature != target) {
      Unhold(attribute, *slot, false);
      Hold(attribute, *slot, target);
    }
  }
  attribute.assigned = true;
  return S_OK;
}

// The caller receives a reference of its own and must release it. An emptied slot answers null,
// just like a position past the end.
ZYMISpecObject* Feature::GetSpecObject(const char* name, int position) {
  const Value* value = Read(name, position, TakesFeature);
  if (!value || !value->feature) return nullptr;
  value->feature->AddRef();
  return value->feature;
}

// Empty slots become empty entries instead of being skipped, so an entry's place in the result
// matches its position in the attribute.
ZYMListValZYMBaseUnknown_var* Feature::GetListSpecObject(const char* name, int) {
  return ReadList<ZYMListValZYMBaseUnknown_var>(Find(name), TakesFeature, [](const Value& v) {
    return v.feature ? ZYMBaseUnknown_var(v.feature->Unknown()) : ZYMBaseUnknown_var();
  });
}

ZYMListValZYMBaseUnknown_var* Feature::GetListSpecObject(ZYMISpecAttrKey* key, int flags) {
  Attribute* attribute = FromKey(key);
  return attribute ? GetListSpecObject(attribute->schema.name.c_str(), flags) : nullptr;
}

// A null value empties the slot without removing it: written at position 2 of three elements, it
// leaves three elements with the second empty. At position 0 of a list it appends an empty
// element.
HRESULT Feature::SetSpecObject(const char* name, const ZYMISpecObject_var& value, int position, bool) {
  Attribute* attribute = Find(name);
  if (!attribute) return Damaged("missing-write-fails-with-e-fail") ? E_FAIL : E_INVALIDARG;
  return WriteFeature(*attribute, position, value);
}

HRESULT Feature::Unset(const char* name) {
  Attribute* attribute = Find(name);
  return attribute ? Empty(*attribute, false) : E_INVALIDARG;
}

HRESULT Feature::Unset(ZYMISpecAttrKey* key) {
  Attribute* attribute = FromKey(key);
  return attribute ? Empty(*attribute, false) : E_INVALIDARG;
}

// Only the first occurrence goes when a list links the same feature twice. A list shrinks, while a
// single value keeps its slot with no feature in it; in both cases the attribute stays assigned.
HRESULT Feature::RemoveSpecObject(const char* name, const ZYMISpecObject_var& value) {
  Attribute* attribute = Find(name);
  Feature* target = FeatureOf(value);
  if (!attribute || !target || !TakesFeature(attribute->Element())) return E_INVALIDARG;
  auto& values = attribute->values;
  auto found = std::find_if(values.begin(), values.end(), [target](const Value& v) { return v.feature == target; });
  if (found == values.end()) return E_INVALIDARG;
  Unhold(*attribute, *found, false);
  if (attribute->IsList()) values.erase(found);
  return S_OK;
}

HRESULT Feature::InsertSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) {
  Attribute* attribute = FromKey(key);
  // A null value is refused here, unlike in SetSpecObject, so inserting cannot add an empty
  // element.
  if (!attribute || !value) return E_INVALIDARG;
  if (Damaged("insert-appends")) return WriteFeature(*attribute, 0, value);
  return WriteFeature(*attribute, position, value, true);
}

// Answers 1 for a move and 0 for a refusal, not an HRESULT. Father and referrers need no update,
// because the same feature still holds the same target the same number of times.
int Feature::MoveSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) {
  Attribute* attribute = FromKey(key);
  Feature* target = FeatureOf(value);
  if (!attribute || !attribute->IsList() || !target) return 0;
  auto& values = attribute->values;
  auto found = std::find_if(values.begin(), values.end(), [target](const Value& v) { return v.feature == target; });
  if (found == values.end() || position < 1 || position > static_cast<int>(values.size())) return 0;
  Value moved = std::move(*found);
  values.erase(found);
  // The position is the element's place in the finished list. Moving a to 3 in {a, b, c} first
  // leaves {b, c}, then inserts at index 2, giving {b, c, a}. The range was checked against the
  // size before the erase, so the largest position becomes the end.
  values.insert(values.begin() + (position - 1), std::move(moved));
  return 1;
}

// --- External objects and attribute references. ------------------------------------------------------

HRESULT Feature::SetExternalObject(const char* name, const ZYMVar<ZYMILinkableObject>& value, int position, bool) {
  return Write(name, position, TakesExternal,
               [&value](Value& slot) { slot.external = ZYMBaseUnknown_var(value.get()); });
}

HRESULT Feature::GetExternalObject(ZYMISpecAttrKey* key, int, ZYMBaseUnknown** out, int position) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  Attribute* attribute = FromKey(key);
  if (!attribute || !TakesExternal(attribute->Element())) return E_INVALIDARG;
  const Value* value = Read(attribute->schema.name.c_str(), position, TakesExternal);
  // Success with a null result means that the attribute exists but has nothing at that position. A
  // found object is given with a reference that the caller must release.
  if (value && value->external) {
    *out = value->external.get();
    (*out)->AddRef();
  }
  return S_OK;
}

HRESULT Feature::UnsetExternalLink(ZYMISpecAttrKey* key, int) {
  Attribute* attribute = FromKey(key);
  if (!attribute || !TakesExternal(attribute->Element())) return E_INVALIDARG;
  // Only a single external object can be unset this way; a list is refused and keeps its elements.
  if (attribute->IsList() && !Damaged("external-list-unset-allowed")) return E_INVALIDARG;
  attribute->values.clear();
  attribute->assigned = false;
  return S_OK;
}

HRESULT Feature::SetAttributeReference(const char* name, const ZYMISpecObject_var& value,
                                       const char* valueAttributeName, int position) {
  Feature* target = FeatureOf(value);
  if (!target || !valueAttributeName) return E_INVALIDARG;
  // The named attribute must exist on the target when the reference is written. The reference then
  // keeps the name as text, not a key or an index.
  if (!target->Find(valueAttributeName) && !Damaged("attribute-reference-unchecked")) return E_INVALIDARG;
  Attribute* attribute = Find(name);
  if (!attribute || !MayHold(*attribute, nullptr, target)) return E_INVALIDARG;
  return Write(name, position, TakesReference, [&](Value& slot) {
    // An overwritten slot must give up its old target first so that the referrer counts stay
    // right. In a newly appended slot the feature is null and Unhold does nothing.
    Unhold(*attribute, slot, false);
    Hold(*attribute, slot, target);
    slot.text = valueAttributeName;
  });
}

const char* Feature::GetAttributeReference(const char* name, ZYMISpecObject_var& out, int position) {
  out = nullptr;
  const Value* value = Read(name, position, TakesReference);
  if (!value || !value->feature) return nullptr;
  out = ZYMISpecObject_var(value->feature->Unknown());
  // The text belongs to the stored value, so the pointer holds only until that value is changed or
  // removed. When nothing is found the answer is null and out stays empty.
  return value->text.c_str();
}

ZYMListValZYMBaseUnknown_var* Feature::ListReferrers(const IID& interfaceId, int, int) {
  auto* referrers = new ZYMListValZYMBaseUnknown_var;
  // The index has one entry per referring feature, so a feature that links here several times is
  // listed once. Owners appear too, because Hold counts owned links as well as plain ones.
  for (const auto& [referrer, count] : referrers_) {
    // The query only decides whether the referrer is listed; what goes into the list is its base
    // object, not the queried interface.
    if (auto offered = ZYMBaseUnknown_var::Query(referrer->Unknown(), interfaceId); offered) {
      referrers->Append(ZYMBaseUnknown_var(referrer->Unknown()));
    }
  }
  return referrers;
}

// --- The shape modeler's writes. -----------------------------------------------------------------------

HRESULT Feature::SetFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int index) {
  Attribute* attribute = FromKey(key);
  if (!attribute) return E_INVALIDARG;
  if (index > 0 && Damaged("gsm-index-zero-based")) ++index;
  return WriteFeature(*attribute, index, value);
}

// Like RemoveAllListElements, this takes owned elements out of the model, except those noticed
// through KeepElement.
HRESULT Feature::Clear(ZYMISpecAttrKey* key) {
  Attribute* attribute = FromKey(key);
  return attribute ? Empty(*attribute, true) : E_INVALIDARG;
}

HRESULT Feature::RemoveFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value) {
  Attribute* attribute = FromKey(key);
  return attribute ? RemoveSpecObject(attribute->schema.name.c_str(), value) : E_INVALIDARG;
}

}  // namespace qor::minimal
