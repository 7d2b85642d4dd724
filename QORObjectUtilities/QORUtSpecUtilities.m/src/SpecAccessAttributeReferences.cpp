// Attribute-reference values: a feature paired with the name of one of its attributes. The
// library never reads the name; it hands it to the feature modeler and back.
#include <utility>

#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"
#include "SpecAccessSteps.h"
#include "ZYMISpecAttrAccess.h"

namespace {

// The index of an attribute reference's single value (position 0): the way SetAttribute writes it
// and GetAttribute reads it back, so it is the one negative index these services take.
constexpr int kSingleValueIndex = -1;

// Below the single value, or INT_MAX, an index designates nothing; a malformed name another
// attribute. Both are refused before anything runs.
bool IsRefusedReference(const ZYMUnicodeString& name, int index) {
  return (index != kSingleValueIndex && qor::spec::IsRefusedIndex(index)) || qor::spec::IsRefusedName(name);
}

}  // namespace

// index is 0-based (the platform's position index + 1; -1 is the single value).
HRESULT QORUtSpecAccess::SetAttributeArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                                         const ZYMBaseUnknown_var& valueFeature,
                                         const ZYMUnicodeString& valueAttribute) {
  if (IsRefusedReference(name, index)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  qor::spec::WriteGuard(feature, attributes, name);
  ZYMISpecObject_var value(valueFeature);
  if (!attributes || !value) return E_INVALIDARG;
  return attributes->SetAttributeReference(name.ConvertToChar(), value, valueAttribute.ConvertToChar(), index + 1);
}

// Position 0: whether it replaces a single value or appends to a list is the feature modeler's
// answer. AppendAttribute is a second name for this call.
HRESULT QORUtSpecAccess::SetAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const ZYMBaseUnknown_var& valueFeature, const ZYMUnicodeString& valueAttribute) {
  return SetAttributeArr(feature, name, kSingleValueIndex, valueFeature, valueAttribute);
}

HRESULT QORUtSpecAccess::AppendAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                         const ZYMBaseUnknown_var& valueFeature,
                                         const ZYMUnicodeString& valueAttribute) {
  return SetAttribute(feature, name, valueFeature, valueAttribute);
}

// Both receivers are left as they were unless the read succeeds. The text receiver may be null.
HRESULT QORUtSpecAccess::GetAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const QORUtHandlerOut& receiver, ZYMUnicodeString* valueAttribute, int index) {
  if (IsRefusedReference(name, index)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  ZYMISpecObject_var value;
  const char* text = attributes->GetAttributeReference(name.ConvertToChar(), value, index + 1);
  if (!text) return E_FAIL;
  // The text belongs to the feature modeler: copied before anything else can change it.
  ZYMUnicodeString valueName(text);
  receiver = ZYMBaseUnknown_var(value.get());  // the copy that the store returns is given back at once
  if (valueAttribute) *valueAttribute = std::move(valueName);
  return S_OK;
}
