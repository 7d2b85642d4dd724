#include "SpecAccessSteps.h"

#include "CallAttributes.h"
#include "SpecAccessGuards.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::spec {
namespace {

// The positioned read of one value type: guard, resolve, refuse (zeroed value), act, store,
// return S_OK. A null out pointer is refused before anything else: there is nowhere to put the
// value. A refused name gives the zero value too, before the guard and the platform run. Where
// the platform's contract extension reads the value type in one step (ReadInExtension, else
// null), the resolve and the read are that step for the features it serves.
template <auto Read, auto ReadInExtension, class Value>
HRESULT ReadAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, Value* value, int position) {
  if (!value) return E_INVALIDARG;
  if (IsRefusedName(name)) {
    *value = Value();
    return E_INVALIDARG;
  }
  ReadGuard(feature, name);
  if constexpr (ReadInExtension != nullptr) {
    ZYMContractExtension* extension = ContractExtension();
    if (extension && (extension->*ReadInExtension)(feature, name.ConvertToChar(), name.View().size(), position, value))
      return S_OK;
  }
  const CallAttributes attributes(feature);
  if (!attributes) {
    *value = Value();
    return E_INVALIDARG;
  }
  *value = (attributes.get()->*Read)(name.ConvertToChar(), position);
  return S_OK;
}

// The positioned write of one value type: guard, resolve, refuse, act, return the platform's code
// unchanged. The guard and the write share one attribute access. Through the platform's contract
// extension the write goes by the guard's key, so the name is looked up once; a name the feature
// does not have is written by name all the same, for the platform's own refusal.
template <auto Write, auto WriteByKey, class Value>
HRESULT WriteAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const Value* value, int position) {
  if (IsRefusedName(name)) return E_INVALIDARG;
  const CallAttributes attributes(feature);
  if (!attributes) return E_INVALIDARG;
  if (ZYMContractExtension* extension = attributes.Extension()) {
    ZYMISpecAttrKey* const key = WriteGuardByKey(feature, attributes, name);
    if (key) return (extension->*WriteByKey)(attributes, key, *value, position);
  } else {
    WriteGuard(feature, attributes, name);
  }
  return (attributes.get()->*Write)(name.ConvertToChar(), *value, position);
}

}  // namespace

HRESULT GetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* value, int position) {
  return ReadAt<&ZYMISpecAttrAccess::GetInteger, &ZYMContractExtension::ReadInteger>(feature, name, value, position);
}

HRESULT GetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double* value, int position) {
  return ReadAt<&ZYMISpecAttrAccess::GetReal, nullptr>(feature, name, value, position);
}

HRESULT GetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMUnicodeString* value, int position) {
  return ReadAt<&ZYMISpecAttrAccess::GetString, nullptr>(feature, name, value, position);
}

HRESULT SetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const int* value, int position) {
  return WriteAt<&ZYMISpecAttrAccess::SetInteger, &ZYMContractExtension::SetInteger>(feature, name, value, position);
}

HRESULT SetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const double* value, int position) {
  return WriteAt<&ZYMISpecAttrAccess::SetReal, &ZYMContractExtension::SetReal>(feature, name, value, position);
}

HRESULT SetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMUnicodeString* value,
                    int position) {
  return WriteAt<&ZYMISpecAttrAccess::SetString, &ZYMContractExtension::SetString>(feature, name, value, position);
}

}  // namespace qor::spec
