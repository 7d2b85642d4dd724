// List-valued attributes: lists of integers, reals and strings read and written whole or one
// element at a time, their length, the removal of one element or of all, and octet lists.
#include <memory>

#include "AttributeKey.h"
#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"
#include "SpecAccessSteps.h"
#include "ZYMISpecAttrAccess.h"

using qor::spec::IsRefusedIndex;
using qor::spec::IsRefusedName;
using qor::spec::ReadGuard;
using qor::spec::WriteGuard;

namespace {

// The whole-list reads: empty the caller's list (so that no earlier content survives any path),
// refuse a malformed name, guard, resolve, refuse, then copy the list that the platform made and delete it. A read that
// returns no list leaves the caller's list empty and still succeeds.
template <class List>
HRESULT ReadWholeList(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, List& values,
                      List* (ZYMISpecAttrAccess::*readList)(const char*)) {
  values.RemoveAll(1);
  if (IsRefusedName(name)) return E_INVALIDARG;
  ReadGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  std::unique_ptr<List> read((attributes.get()->*readList)(name.ConvertToChar()));
  if (read) values = *read;
  return S_OK;
}

// The whole-list writes: guard, resolve, refuse, write, return the platform's code unchanged.
template <class List>
HRESULT WriteWholeList(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const List& values,
                       HRESULT (ZYMISpecAttrAccess::*writeList)(const char*, const List&)) {
  if (IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  WriteGuard(feature, attributes, name);
  if (!attributes) return E_INVALIDARG;
  return (attributes.get()->*writeList)(name.ConvertToChar(), values);
}

// The octet-list services reach the list through its attribute key: a malformed name is refused
// (E_INVALIDARG), a feature without attribute access or without the attribute answers E_FAIL,
// and step(attributes, key) answers the rest.
template <class Step>
HRESULT ThroughOctetKey(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, Step step) {
  if (IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_FAIL;
  ZYMISpecAttrKey_var key = qor::spec::KeyOf(attributes, name);
  if (!key) return E_FAIL;
  return step(attributes, key);
}

}  // namespace

// --- Whole lists ----------------------------------------------------------------------------

HRESULT QORUtSpecAccess::GetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMRawCollint& values) {
  return ReadWholeList(feature, name, values, &ZYMISpecAttrAccess::GetListInteger);
}

HRESULT QORUtSpecAccess::GetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMRawColldouble& values) {
  return ReadWholeList(feature, name, values, &ZYMISpecAttrAccess::GetListReal);
}

HRESULT QORUtSpecAccess::GetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      ZYMListValZYMUnicodeString& values) {
  return ReadWholeList(feature, name, values, &ZYMISpecAttrAccess::GetListString);
}

HRESULT QORUtSpecAccess::SetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMRawCollint& values) {
  return WriteWholeList(feature, name, values, &ZYMISpecAttrAccess::SetListInteger);
}

HRESULT QORUtSpecAccess::SetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const ZYMRawColldouble& values) {
  return WriteWholeList(feature, name, values, &ZYMISpecAttrAccess::SetListReal);
}

HRESULT QORUtSpecAccess::SetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const ZYMListValZYMUnicodeString& values) {
  return WriteWholeList(feature, name, values, &ZYMISpecAttrAccess::SetListString);
}

// --- Single elements: the positioned steps at position index + 1 (position 1 is the first
// element). A negative index, or INT_MAX, designates no element; it is refused before anything
// runs, with the out value cleared as the step clears it on its own refusal. -------------------

HRESULT QORUtSpecAccess::GetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, int* value) {
  if (IsRefusedIndex(index)) {
    if (value) *value = 0;
    return E_INVALIDARG;
  }
  return qor::spec::GetIntAt(feature, name, value, index + 1);
}

HRESULT QORUtSpecAccess::GetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, double* value) {
  if (IsRefusedIndex(index)) {
    if (value) *value = 0.0;
    return E_INVALIDARG;
  }
  return qor::spec::GetDoubleAt(feature, name, value, index + 1);
}

HRESULT QORUtSpecAccess::GetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                                      ZYMUnicodeString* value) {
  if (IsRefusedIndex(index)) {
    if (value) *value = ZYMUnicodeString();
    return E_INVALIDARG;
  }
  return qor::spec::GetStringAt(feature, name, value, index + 1);
}

HRESULT QORUtSpecAccess::SetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, int value) {
  if (IsRefusedIndex(index)) return E_INVALIDARG;
  return qor::spec::SetIntAt(feature, name, &value, index + 1);
}

HRESULT QORUtSpecAccess::SetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, double value) {
  if (IsRefusedIndex(index)) return E_INVALIDARG;
  return qor::spec::SetDoubleAt(feature, name, &value, index + 1);
}

HRESULT QORUtSpecAccess::SetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                                      const ZYMUnicodeString& value) {
  if (IsRefusedIndex(index)) return E_INVALIDARG;
  return qor::spec::SetStringAt(feature, name, &value, index + 1);
}

// --- Length and removals: no guard. ----------------------------------------------------------

HRESULT QORUtSpecAccess::GetArrLength(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* length) {
  if (!length) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (IsRefusedName(name) || !attributes) {
    *length = 0;
    return E_INVALIDARG;
  }
  *length = attributes->GetListSize(name.ConvertToChar());
  return S_OK;
}

HRESULT QORUtSpecAccess::RemoveFromArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index) {
  if (IsRefusedIndex(index) || IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  return attributes->RemoveListElement(name.ConvertToChar(), index + 1);
}

HRESULT QORUtSpecAccess::RemoveAll(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  return attributes->RemoveAllListElements(name.ConvertToChar());
}

// --- Octet lists: through the attribute key, no guard, E_FAIL for every refusal but that of a
// malformed name (E_INVALIDARG, as in every service). ---------------------------------------

// The caller's sequence changes only when a sequence was read.
HRESULT QORUtSpecAccess::GetListOctet(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, _SEQUENCE_octet& value) {
  return ThroughOctetKey(feature, name, [&](ZYMISpecAttrAccess_var& attributes, ZYMISpecAttrKey_var& key) {
    std::unique_ptr<_SEQUENCE_octet> read(attributes->GetListOctet(key));
    if (!read) return E_FAIL;
    value = *read;
    return S_OK;
  });
}

HRESULT QORUtSpecAccess::SetListOctet(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const _SEQUENCE_octet& value) {
  return ThroughOctetKey(feature, name, [&](ZYMISpecAttrAccess_var& attributes, ZYMISpecAttrKey_var& key) {
    return attributes->SetListOctet(key, value);
  });
}
