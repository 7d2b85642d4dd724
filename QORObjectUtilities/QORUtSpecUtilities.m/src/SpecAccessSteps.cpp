#include "SpecAccessSteps.h"

#include "SpecAccessGuards.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::spec {

// The reads: guard, resolve, refuse (zeroed value), act, store, return S_OK. A null out pointer
// is refused before anything else: there is nowhere to put the value.

HRESULT GetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* value, int position) {
  if (!value) return E_INVALIDARG;
  ReadGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) {
    *value = 0;
    return E_INVALIDARG;
  }
  *value = attributes->GetInteger(name.ConvertToChar(), position);
  return S_OK;
}

HRESULT GetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double* value, int position) {
  if (!value) return E_INVALIDARG;
  ReadGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) {
    *value = 0.0;
    return E_INVALIDARG;
  }
  *value = attributes->GetReal(name.ConvertToChar(), position);
  return S_OK;
}

HRESULT GetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMUnicodeString* value, int position) {
  if (!value) return E_INVALIDARG;
  ReadGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) {
    *value = ZYMUnicodeString();
    return E_INVALIDARG;
  }
  *value = attributes->GetString(name.ConvertToChar(), position);
  return S_OK;
}

// The writes: guard, resolve, refuse, act, return the platform's code unchanged.

HRESULT SetIntAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const int* value, int position) {
  WriteGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  return attributes->SetInteger(name.ConvertToChar(), *value, position);
}

HRESULT SetDoubleAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const double* value, int position) {
  WriteGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  return attributes->SetReal(name.ConvertToChar(), *value, position);
}

HRESULT SetStringAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMUnicodeString* value,
                    int position) {
  WriteGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  return attributes->SetString(name.ConvertToChar(), *value, position);
}

}  // namespace qor::spec
