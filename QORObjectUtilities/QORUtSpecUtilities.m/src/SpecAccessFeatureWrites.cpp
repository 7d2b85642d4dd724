// Feature-valued attributes: writes of the single value and of one element. The whole list is in
// SpecAccessFeatureListWrites.cpp.
#include "AttributeKey.h"
#include "CallAttributes.h"
#include "FeatureSteps.h"
#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"

namespace qor::spec {

HRESULT SetFeatureAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value,
                     int position) {
  const CallAttributes attributes(feature);
  if (!attributes) return E_INVALIDARG;
  // Through the platform's contract extension a value is written by the guard's key, so the name
  // is looked up once; a name the feature does not have is written by name, for the platform's
  // own refusal.
  ZYMISpecAttrKey* key = nullptr;
  if (attributes.Extension()) {
    key = WriteGuardByKey(feature, attributes, name);
  } else {
    WriteGuard(feature, attributes, name);
  }
  // For a list attribute the reset concerns the attribute as a whole, not one element.
  if (!value) return attributes->Unset(name.ConvertToChar());
  if (key) {
    // The value's ZYMISpecObject interface is borrowed where the extension serves it: the caller's handle on
    // the value keeps it for the write.
    ZYMContractExtension* extension = attributes.Extension();
    if (ZYMISpecObject* borrowed = extension->SpecObjectOf(value)) {
      const BorrowedHandle<ZYMISpecObject> held(borrowed);
      return extension->SetSpecObject(attributes, key, held.Handle(), position);
    }
    return extension->SetSpecObject(attributes, key, ZYMISpecObject_var(value), position);
  }
  return attributes->SetSpecObject(name.ConvertToChar(), ZYMISpecObject_var(value), position, false);
}

std::optional<TCKind> ElementTypeOf(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  const CallAttributes attributes(feature);
  if (!attributes) return std::nullopt;
  const auto key = KeyOf(attributes, name);
  if (!key) return std::nullopt;
  return key->GetListType();
}

}  // namespace qor::spec

using qor::spec::ShapeModelerBranch;

HRESULT QORUtSpecAccess::SetFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                    const ZYMBaseUnknown_var& value) {
  if (qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  if (qor::spec::CrossModelGuard(feature, name).IsCrossModelReference(value)) return E_FAIL;
  if (IsGSMAttribute(feature, name, value, false)) {
    const auto written = ShapeModelerBranch(feature, name, [&](ZYMIGSMAttributes_var& gsm, ZYMISpecAttrKey_var& key) {
      return gsm->SetFeature(key, ZYMISpecObject_var(value), 0);
    });
    if (written) return *written;
  }
  ZYMBaseUnknown_var current;
  const HRESULT read = qor::spec::GetFeatureAt(feature, name, QORUtHandlerOut(current), 0);
  // Only a value actually read can already be in place; without attribute access the write
  // step gives the refusal.
  // An empty value is also what a missing attribute reads as: it is in place only where the
  // attribute exists (otherwise the write step gives the refusal).
  if (ZYMSucceeded(read) && ZYMBaseUnknown_var::equal_to(current, value) &&
      (current || qor::spec::ElementTypeOf(feature, name)))
    return S_FALSE;
  return qor::spec::SetFeatureAt(feature, name, value, 0);
}

HRESULT QORUtSpecAccess::SetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                                       const ZYMBaseUnknown_var& value) {
  if (qor::spec::IsRefusedIndex(index) || qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  if (IsGSMAttribute(feature, name, value, false)) {
    const auto written = ShapeModelerBranch(feature, name, [&](ZYMIGSMAttributes_var& gsm, ZYMISpecAttrKey_var& key) {
      // The shape modeler's write takes the modeler's own positions (0 appends, n is element
      // n), so element `index` is position index + 1 on both branches.
      return gsm->SetFeature(key, ZYMISpecObject_var(value), index + 1);
    });
    if (written) return *written;
  }
  return qor::spec::SetFeatureAt(feature, name, value, index + 1);
}
