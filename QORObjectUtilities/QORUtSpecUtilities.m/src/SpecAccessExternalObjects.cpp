// External-object attributes: links from a feature to linkable objects outside the model, one or
// a list of them. Positions are the feature modeler's own (1 is the first object of a list; a
// write at 0 appends), so these services pass the caller's position on unchanged.
#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"

namespace {

// The two single writes: guard, resolve the feature's attribute access and the object's
// linkable-object interface, refuse when either is missing, write.
HRESULT WriteExternalObjectAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& object,
                              int position) {
  qor::spec::WriteGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  ZYMILinkableObject_var linkable(object);
  if (!attributes || !linkable) return E_INVALIDARG;
  return attributes->SetExternalObject(name.ConvertToChar(), linkable, position, false);
}

// Reads the object at position into `object` (empty when there is none). Returns the read's code;
// on a failure `object` is empty, whatever the platform left in its out pointer.
HRESULT ReadExternalObjectAt(ZYMISpecAttrAccess_var& attributes, ZYMISpecAttrKey_var& key, int position,
                             ZYMBaseUnknown_var& object) {
  ZYMBaseUnknown* read = nullptr;
  const HRESULT result = attributes->GetExternalObject(key, 0, &read, position);
  object = ZYMBaseUnknown_var::Adopt(read);
  if (ZYMFailed(result)) object = nullptr;
  return result;
}

}  // namespace

HRESULT QORUtSpecAccess::AppendExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                              const ZYMBaseUnknown_var& object) {
  return WriteExternalObjectAt(feature, name, object, 0);
}

HRESULT QORUtSpecAccess::SetExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                           const ZYMBaseUnknown_var& object, int position) {
  return WriteExternalObjectAt(feature, name, object, position);
}

// Empties the attribute, then appends the caller's objects in order. Every removal and append is
// made even when an earlier one failed. The result is the last call's code, unless a call failed:
// then it is the last failure, so an object that could not be appended (or an old one that could
// not be removed) is never hidden by a later success.
HRESULT QORUtSpecAccess::SetExternalObjectArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                              const ZYMListValZYMBaseUnknown_var& objects) {
  HRESULT result = E_FAIL;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return result;
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  if (!key) return result;

  result = S_OK;
  // Each call's code replaces the result, except that a success never replaces a failure.
  auto record = [&result](HRESULT code) {
    if (ZYMFailed(code) || ZYMSucceeded(result)) result = code;
  };
  const int count = attributes->GetListSize(key);
  for (int removal = 0; removal < count; ++removal) record(attributes->RemoveListElement(key, 1));
  for (int position = 1; position <= objects.Size(); ++position) {
    record(AppendExternalObject(feature, name, objects[position]));
  }
  return result;
}

// The receiver is left as it was unless the read succeeds.
HRESULT QORUtSpecAccess::GetExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                           const QORUtHandlerOut& receiver, int position) {
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  if (!key) return E_INVALIDARG;
  ZYMBaseUnknown_var object;
  const HRESULT result = ReadExternalObjectAt(attributes, key, position, object);
  if (ZYMFailed(result)) return result;
  receiver = object;  // the copy that the store returns is given back at once
  return result;
}

// Appends after what the caller's list already holds; positions that cannot be read, or hold no
// object, are skipped.
HRESULT QORUtSpecAccess::GetExternalObjectArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                              ZYMListValZYMBaseUnknown_var& objects) {
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_FAIL;
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  if (!key) return E_FAIL;
  const int count = attributes->GetListSize(key);
  for (int position = 1; position <= count; ++position) {
    ZYMBaseUnknown_var object;
    ReadExternalObjectAt(attributes, key, position, object);
    if (object) objects.Append(object);
  }
  return S_OK;
}

// Removes the first position that holds the object; E_INVALIDARG when none does.
HRESULT QORUtSpecAccess::RemoveExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                              const ZYMBaseUnknown_var& object) {
  ZYMISpecAttrAccess_var attributes(feature);
  ZYMILinkableObject_var linkable(object);
  if (!attributes || !linkable) return E_INVALIDARG;
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  if (!key) return E_INVALIDARG;
  const int count = attributes->GetListSize(key);
  for (int position = 1; position <= count; ++position) {
    ZYMBaseUnknown_var held;
    ReadExternalObjectAt(attributes, key, position, held);
    if (!held) continue;
    const bool same = linkable->IsEqual(held) != 0;
    held = nullptr;
    if (same) return attributes->RemoveListElement(key, position);
  }
  return E_INVALIDARG;
}

// index is 1-based and must designate one of the attribute's objects.
HRESULT QORUtSpecAccess::RemoveExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index) {
  if (index <= 0) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  if (!key) return E_INVALIDARG;
  if (index > attributes->GetListSize(key)) return E_INVALIDARG;
  return attributes->RemoveListElement(key, index);
}

// Resets a single-valued external-object attribute; a list attribute is refused unchanged.
HRESULT QORUtSpecAccess::UnsetExternalLink(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  if (!key) return E_INVALIDARG;
  if (key->GetType() == tk_list) return E_INVALIDARG;
  return attributes->UnsetExternalLink(key, 0);
}
