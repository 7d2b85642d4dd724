#include "SpecAccessSteps.h"

#include "SpecAccessGuards.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::spec {
namespace {

// The positioned read of one value type: guard, resolve, refuse (zeroed value), act, store,
// return S_OK. A null out pointer is refused before anything else: there is nowhere to put the
// value. A refused name gives the zero value too, before the guard and the platform run.
template <auto Read, class Value>
HRESULT ReadAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, Value* value, int position) {
  if (!value) return E_INVALIDARG;
  if (IsRefusedName(name)) {
    *value = Value();
    return E_INVALIDARG;
  }
  ReadGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) {
    *value = Value();
    return E_INVALIDARG;
  }
  *value = (attributes.get()->*Read)(name.ConvertToChar(), position);
  return S_OK;
}

// The positioned write of one value type: guard, resolve, refuse, act, return the platform's code
// unchanged. The guard and the write share one cast to the attribute access.
template <auto Write, class Value>
HRESULT WriteAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const Value* value, int position) {
  if (IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  WriteGuard(feature, attributes, name);
  if (!attributes) return E_INVALIDARG;
  return (attributes.get()->*Write)(name.ConvertToChar(), *value, position);
}

}  // namespace

HRESULT GetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* value, int position) {
  return ReadAt<&ZYMISpecAttrAccess::GetInteger>(feature, name, value, position);
}

HRESULT GetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double* value, int position) {
  return ReadAt<&ZYMISpecAttrAccess::GetReal>(feature, name, value, position);
}

HRESULT GetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMUnicodeString* value, int position) {
  return ReadAt<&ZYMISpecAttrAccess::GetString>(feature, name, value, position);
}

HRESULT SetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const int* value, int position) {
  return WriteAt<&ZYMISpecAttrAccess::SetInteger>(feature, name, value, position);
}

HRESULT SetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const double* value, int position) {
  return WriteAt<&ZYMISpecAttrAccess::SetReal>(feature, name, value, position);
}

HRESULT SetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMUnicodeString* value,
                    int position) {
  return WriteAt<&ZYMISpecAttrAccess::SetString>(feature, name, value, position);
}

}  // namespace qor::spec
