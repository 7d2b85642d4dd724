// Single-valued attributes: booleans, integers, reals, strings, and the type, existence and
// assignment queries.
#include "AttributeKey.h"
#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"
#include "SpecAccessSteps.h"
#include "ZYMISpecAttrAccess.h"

using qor::spec::IsRefusedName;
using qor::spec::ReadGuard;
using qor::spec::WriteGuard;

// Position 0 asks the shared step for the single value, where the list services pass index + 1.
// The platform's read returns a value and no code, so S_OK says only that the read was made.
HRESULT QORUtSpecAccess::GetInt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* value) {
  return qor::spec::GetIntAt(feature, name, value, 0);
}

HRESULT QORUtSpecAccess::GetDouble(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double* value) {
  return qor::spec::GetDoubleAt(feature, name, value, 0);
}

HRESULT QORUtSpecAccess::GetString(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMUnicodeString* value) {
  return qor::spec::GetStringAt(feature, name, value, 0);
}

// The step dereferences its pointer without a check; the address of this by-value parameter is
// never null and stays valid through the call.
HRESULT QORUtSpecAccess::SetInt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int value) {
  return qor::spec::SetIntAt(feature, name, &value, 0);
}

HRESULT QORUtSpecAccess::SetDouble(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double value) {
  return qor::spec::SetDoubleAt(feature, name, &value, 0);
}

HRESULT QORUtSpecAccess::SetString(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                   const ZYMUnicodeString& value) {
  return qor::spec::SetStringAt(feature, name, &value, 0);
}

// The value is stored only after the handle is given back, and only when there is somewhere to
// store it.
HRESULT QORUtSpecAccess::GetBool(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, bool* value) {
  // Unlike GetInt, a null value is not refused here: the guard and the read still run, and the
  // call can answer S_OK with nothing stored.
  if (IsRefusedName(name)) {
    if (value) *value = false;
    return E_INVALIDARG;
  }
  ReadGuard(feature, name);
  bool read = false;
  // Both defaults stand when the feature offers no attribute access, so the caller then gets false
  // together with E_INVALIDARG.
  HRESULT result = E_INVALIDARG;
  {
    ZYMISpecAttrAccess_var attributes(feature);
    if (attributes) {
      read = attributes->GetBoolean(name.ConvertToChar(), 0);
      result = S_OK;
    }
  }
  if (value) *value = read;
  return result;
}

// Booleans are written as the integers 1 and 0 and read back through the boolean read.
HRESULT QORUtSpecAccess::SetBool(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, bool value) {
  if (IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  WriteGuard(feature, attributes, name);
  if (!attributes) return E_INVALIDARG;
  return attributes->SetInteger(name.ConvertToChar(), value ? 1 : 0, 0);
}

TCKind QORUtSpecAccess::GetAttributeType(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (IsRefusedName(name)) return tk_null;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return tk_null;
  auto key = qor::spec::KeyOf(attributes, name);
  if (!key) return tk_null;
  const TCKind type = key->GetType();
  // A list reports the type of its elements, never the list kind.
  return type == tk_list ? key->GetListType() : type;
}

bool QORUtSpecAccess::HasAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (IsRefusedName(name)) return false;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return false;
  auto key = qor::spec::KeyOf(attributes, name);
  return !!key;
}

bool QORUtSpecAccess::HasValueAssigned(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  if (IsRefusedName(name)) return false;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return false;
  auto key = qor::spec::KeyOf(attributes, name);
  if (!key) return false;
  return attributes->IsValueAssigned(key);
}
