// External-object attributes: links from a feature to linkable objects outside the model, one or
// a list of them. Positions are the feature modeler's own (1 is the first object of a list; a
// write at 0 appends), so these services pass the caller's position on unchanged.
#include <vector>

#include "AttributeKey.h"
#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"
#include "SpecAccessSteps.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"

namespace {

// The two single writes: refuse a negative position (it designates nothing) or a malformed
// name, guard, resolve the feature's attribute access and the object's
// linkable-object interface, refuse when either is missing, write.
HRESULT WriteExternalObjectAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& object,
                              int position) {
  if (position < 0 || qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  qor::spec::WriteGuard(feature, attributes, name);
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

namespace {

// The objects the attribute holds, in order, read before a rewrite so that they can be written
// back. A position that cannot be read makes the read fail with its code: what cannot be read
// could not be restored.
HRESULT ReadEveryObject(ZYMISpecAttrAccess_var& attributes, ZYMISpecAttrKey_var& key,
                        ZYMListValZYMBaseUnknown_var& objects) {
  const int count = attributes->GetListSize(key);
  objects.Reserve(count);
  for (int position = 1; position <= count; ++position) {
    ZYMBaseUnknown_var object;
    if (const HRESULT read = ReadExternalObjectAt(attributes, key, position, object); ZYMFailed(read)) return read;
    objects.Append(object);
  }
  return S_OK;
}

// Removes every object of the attribute. From the last position down, so that no removal moves
// the objects behind it. The first failure stops the removals and is answered; else the last
// removal's code (S_OK when there was nothing to remove).
HRESULT RemoveEveryObject(ZYMISpecAttrAccess_var& attributes, ZYMISpecAttrKey_var& key) {
  HRESULT result = S_OK;
  for (int position = attributes->GetListSize(key); position >= 1; --position) {
    result = attributes->RemoveListElement(key, position);
    if (ZYMFailed(result)) return result;
  }
  return result;
}

// Writes back the objects found before a rewrite that failed, over whatever the attribute holds
// now. Through the platform directly: the caller's write was guarded already.
void RestoreObjects(ZYMISpecAttrAccess_var& attributes, ZYMISpecAttrKey_var& key, const char* name,
                    const ZYMListValZYMBaseUnknown_var& found) {
  (void)RemoveEveryObject(attributes, key);
  for (const ZYMBaseUnknown_var& object : found) {
    (void)attributes->SetExternalObject(name, ZYMILinkableObject_var(object), 0, false);
  }
}

}  // namespace

// Empties the attribute, then appends the caller's objects in order. All or nothing: each object
// is guarded (the write guard of its append) and must be linkable before anything is changed, so a
// refused object is answered (E_INVALIDARG) with the attribute as it was and no write back to
// depend on. Then the objects found are read, and the first removal or append that fails or
// raises has them written back; its code is answered, or its platform error raised again.
// Otherwise the answer is the last call's code.
HRESULT QORUtSpecAccess::SetExternalObjectArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                              const ZYMListValZYMBaseUnknown_var& objects) {
  if (qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_FAIL;
  auto key = qor::spec::KeyOf(attributes, name);
  if (!key) return E_FAIL;

  std::vector<ZYMILinkableObject_var> linkables;
  linkables.reserve(static_cast<std::size_t>(objects.Size()));
  for (const ZYMBaseUnknown_var& object : objects) {
    qor::spec::WriteGuard(feature, attributes, name);
    if (!linkables.emplace_back(object)) return E_INVALIDARG;
  }
  ZYMListValZYMBaseUnknown_var found;
  if (const HRESULT read = ReadEveryObject(attributes, key, found); ZYMFailed(read)) return read;
  const char* narrowName = name.ConvertToChar();
  auto replace = [&]() -> HRESULT {
    HRESULT result = RemoveEveryObject(attributes, key);
    if (ZYMFailed(result)) return result;
    for (const ZYMILinkableObject_var& linkable : linkables) {
      result = attributes->SetExternalObject(narrowName, linkable, 0, false);
      if (ZYMFailed(result)) return result;
    }
    return result;
  };
  HRESULT result = S_OK;
  try {
    result = replace();
  } catch (...) {
    RestoreObjects(attributes, key, narrowName, found);
    throw;
  }
  if (ZYMFailed(result)) RestoreObjects(attributes, key, narrowName, found);
  return result;
}

// The receiver is left as it was unless the read succeeds.
HRESULT QORUtSpecAccess::GetExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                           const QORUtHandlerOut& receiver, int position) {
  if (position < 0 || qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  auto key = qor::spec::KeyOf(attributes, name);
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
  if (qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_FAIL;
  auto key = qor::spec::KeyOf(attributes, name);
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
  if (qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  ZYMILinkableObject_var linkable(object);
  if (!attributes || !linkable) return E_INVALIDARG;
  auto key = qor::spec::KeyOf(attributes, name);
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
  if (index <= 0 || qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  auto key = qor::spec::KeyOf(attributes, name);
  if (!key) return E_INVALIDARG;
  if (index > attributes->GetListSize(key)) return E_INVALIDARG;
  return attributes->RemoveListElement(key, index);
}

// Resets a single-valued external-object attribute; a list attribute is refused unchanged.
HRESULT QORUtSpecAccess::UnsetExternalLink(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  auto key = qor::spec::KeyOf(attributes, name);
  if (!key) return E_INVALIDARG;
  if (key->GetType() == tk_list) return E_INVALIDARG;
  return attributes->UnsetExternalLink(key, 0);
}
