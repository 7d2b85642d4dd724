// Scalar and list values of a feature: booleans, integers, reals, strings, their lists, octet
// lists. Reads of a missing attribute, of another kind or out of range give the zero value;
// writes of that sort are refused with E_INVALIDARG. Scalar reads and writes allocate nothing.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "Feature.h"
#include "QOREmbeddedFaults.h"
#include "ValueStorage.h"

namespace qor::embedded::detail {
namespace {

// Reads and writes the plain values of a feature, one at a time or as whole lists. A public method
// passes the fault point, whose result only the writes return, then looks the attribute up by name
// (Find) or by key (Resolve). Scalar calls check the kind and leave the position to ReadAt and
// StoreAt, while list calls copy everything through NewListOf or StoreList. Booleans share the int
// storage of integers, so both kinds take the same path and every write of a boolean has to be
// normalized. Octets are a kind of their own with their own pair of methods.
bool IsIntegral(const Attribute& attribute) {
  return attribute.Kind() == ValueKind::kInteger || attribute.Kind() == ValueKind::kBoolean;
}

// Booleans are kept as 0 and 1 whatever integer was written.
int Normalized(const Attribute& attribute, int value) {
  // For a boolean, 5 and -3 both become 1; an integer attribute keeps them as they are.
  return attribute.Kind() == ValueKind::kBoolean ? (value != 0 ? 1 : 0) : value;
}

// Builds a new collection that the caller owns. A single attribute is presented as a list of one
// value, or as an empty list while it is unassigned. T must be the type the attribute's kind is
// stored as, which callers check first.
template <class List, class T>
List* NewListOf(const Attribute& attribute) {
  auto* list = new List();
  if (!attribute.IsList()) {
    if (attribute.Assigned()) list->Append(attribute.Value<T>());
    return list;
  }
  const auto& stored = attribute.Value<ListOf<T>>();
  list->Reserve(SizeOf(stored));
  for (const T& item : stored) list->Append(item);
  return list;
}

// The copy is completed aside and then moved in, so an exception while copying leaves the old
// values in place. The attribute must be a list of T. Storing an empty list also counts as
// assigning it.
template <class T, class List>
HRESULT StoreList(Attribute& attribute, const List& values) {
  std::vector<T> stored;
  stored.reserve(static_cast<std::size_t>(values.Size()));
  for (const auto& item : values) stored.push_back(item);
  attribute.Value<ListOf<T>>() = std::move(stored);
  attribute.SetAssigned(true);
  return S_OK;
}

}  // namespace

// Accepts a null attribute, so callers can pass the result of Find unchecked. A returned 0 may be
// a stored 0 or stand for a missing attribute, another kind or a bad position.
inline int Feature::ReadInteger(const Attribute* attribute, int position) {
  if (!attribute || !IsIntegral(*attribute)) return 0;
  const int* value = ReadAt<int>(*attribute, position);
  return value ? *value : 0;
}

// Returns false only when object is not a Feature, and then *value is left untouched. An unknown
// attribute is noted but still returns true with *value set to 0, so the result does not tell
// whether the attribute exists.
bool Feature::ReadIntegerOf(ZYMBaseUnknown* object, const char* name, std::size_t length, int position, int* value) {
  Feature* feature = From(object);
  if (!feature) return false;
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = feature->Find(std::string_view(name, length));
  if (!attribute) [[unlikely]]
    NoteUnknownAttribute(*feature, name);
  *value = feature->ReadInteger(attribute, position);
  return true;
}

// Works on integer attributes too: a stored 7 reads as true.
bool Feature::GetBoolean(const char* name, int position) {
  qor::embedded::FaultPoint(false);
  return ReadInteger(Find(name), position) != 0;
}

int Feature::GetInteger(const char* name, int position) {
  qor::embedded::FaultPoint(false);
  return ReadInteger(Find(name), position);
}

double Feature::GetReal(const char* name, int position) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Find(name);
  if (!attribute || attribute->Kind() != ValueKind::kReal) return 0.0;
  const double* value = ReadAt<double>(*attribute, position);
  return value ? *value : 0.0;
}

// The string is returned as a copy, so later writes to the attribute do not affect it.
ZYMUnicodeString Feature::GetString(const char* name, int position) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Find(name);
  if (!attribute || attribute->Kind() != ValueKind::kString) return {};
  const ZYMUnicodeString* value = ReadAt<ZYMUnicodeString>(*attribute, position);
  return value ? *value : ZYMUnicodeString();
}

// Normalizing here, ahead of StoreAt, covers writes by name and by key alike, so readers can count
// on a boolean being 0 or 1.
inline HRESULT Feature::WriteInteger(Attribute* attribute, int value, int position) {
  if (!attribute || !IsIntegral(*attribute)) return E_INVALIDARG;
  return StoreAt<int>(*attribute, Normalized(*attribute, value), position);
}

// Kinds are not converted: writing a real to an integer attribute is refused rather than rounded.
inline HRESULT Feature::WriteReal(Attribute* attribute, double value, int position) {
  if (!attribute || attribute->Kind() != ValueKind::kReal) return E_INVALIDARG;
  return StoreAt<double>(*attribute, value, position);
}

inline HRESULT Feature::WriteString(Attribute* attribute, const ZYMUnicodeString& value, int position) {
  if (!attribute || attribute->Kind() != ValueKind::kString) return E_INVALIDARG;
  return StoreAt<ZYMUnicodeString>(*attribute, value, position);
}

// The fault point comes before the lookup, so a fault returns with the attribute unchanged. The
// other setters keep this order.
HRESULT Feature::SetInteger(const char* name, int value, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  return WriteInteger(Find(name), value, position);
}

HRESULT Feature::SetReal(const char* name, double value, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  return WriteReal(Find(name), value, position);
}

HRESULT Feature::SetString(const char* name, const ZYMUnicodeString& value, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  return WriteString(Find(name), value, position);
}

// Differs from SetInteger only in the lookup. A key that resolves to no attribute gives null,
// which WriteInteger refuses.
HRESULT Feature::SetIntegerByKey(ZYMISpecAttrKey* key, int value, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  return WriteInteger(Resolve(key), value, position);
}

HRESULT Feature::SetRealByKey(ZYMISpecAttrKey* key, double value, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  return WriteReal(Resolve(key), value, position);
}

HRESULT Feature::SetStringByKey(ZYMISpecAttrKey* key, const ZYMUnicodeString& value, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  return WriteString(Resolve(key), value, position);
}

// Null means a missing attribute or another kind, while an existing attribute without values gives
// an empty collection. The caller owns the result.
ZYMRawCollint* Feature::GetListInteger(const char* name) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Find(name);
  if (!attribute || !IsIntegral(*attribute)) return nullptr;
  return NewListOf<ZYMRawCollint, int>(*attribute);
}

ZYMRawColldouble* Feature::GetListReal(const char* name) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Find(name);
  if (!attribute || attribute->Kind() != ValueKind::kReal) return nullptr;
  return NewListOf<ZYMRawColldouble, double>(*attribute);
}

ZYMListValZYMUnicodeString* Feature::GetListString(const char* name) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Find(name);
  if (!attribute || attribute->Kind() != ValueKind::kString) return nullptr;
  return NewListOf<ZYMListValZYMUnicodeString, ZYMUnicodeString>(*attribute);
}

// Only list attributes are accepted, although GetListInteger also reads single ones.
HRESULT Feature::SetListInteger(const char* name, const ZYMRawCollint& values) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Find(name);
  if (!attribute || !IsIntegral(*attribute) || !attribute->IsList()) return E_INVALIDARG;
  HRESULT result = StoreList<int>(*attribute, values);
  // StoreList copies the integers as given, so a boolean list is normalized in place afterwards:
  // 0, 7, -2 becomes 0, 1, 1. Without this pass, GetListInteger would hand out the raw numbers.
  if (attribute->Kind() == ValueKind::kBoolean) {
    for (int& item : attribute->Value<std::vector<int>>()) item = Normalized(*attribute, item);
  }
  return result;
}

HRESULT Feature::SetListReal(const char* name, const ZYMRawColldouble& values) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Find(name);
  if (!attribute || attribute->Kind() != ValueKind::kReal || !attribute->IsList()) return E_INVALIDARG;
  return StoreList<double>(*attribute, values);
}

HRESULT Feature::SetListString(const char* name, const ZYMListValZYMUnicodeString& values) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Find(name);
  if (!attribute || attribute->Kind() != ValueKind::kString || !attribute->IsList()) return E_INVALIDARG;
  return StoreList<ZYMUnicodeString>(*attribute, values);
}

// Returns a new sequence that the caller owns, or null when the key leads to no octet attribute.
_SEQUENCE_octet* Feature::GetListOctet(ZYMISpecAttrKey* key) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Resolve(key);
  if (!attribute || attribute->Kind() != ValueKind::kOctets) return nullptr;
  return new _SEQUENCE_octet(std::as_const(*attribute).Value<std::vector<std::uint8_t>>());
}

// Replaces all the bytes at once, as there is no access by position. An empty sequence still marks
// the attribute as assigned.
HRESULT Feature::SetListOctet(ZYMISpecAttrKey* key, const _SEQUENCE_octet& value) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Resolve(key);
  if (!attribute || attribute->Kind() != ValueKind::kOctets) return E_INVALIDARG;
  attribute->Value<std::vector<std::uint8_t>>() = value.Bytes();
  attribute->SetAssigned(true);
  return S_OK;
}

// The kind is not checked, so this counts the values of any attribute. A missing attribute gives
// 0, the same answer as an empty list.
int Feature::GetListSize(const char* name) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Find(name);
  return attribute ? ValueCount(*attribute) : 0;
}

int Feature::GetListSize(ZYMISpecAttrKey* key) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Resolve(key);
  return attribute ? ValueCount(*attribute) : 0;
}

}  // namespace qor::embedded::detail
