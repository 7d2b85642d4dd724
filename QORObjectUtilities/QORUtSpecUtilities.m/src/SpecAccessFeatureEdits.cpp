// Feature lists edited one feature at a time: append, remove, insert at a position, move.
#include "AttributeKey.h"
#include "FeatureSteps.h"
#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"

using qor::spec::ShapeModelerBranch;

// Tries the shape modeler first and falls back to the ordinary attribute access only when that
// branch gives no answer. A code from the shape modeler is final, even a failure, so the feature
// is not written a second time.
HRESULT QORUtSpecAccess::AppendFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                       const ZYMBaseUnknown_var& value) {
  if (qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  if (IsGSMAttribute(feature, name, value, false)) {
    const auto written = ShapeModelerBranch(feature, name, [&](ZYMIGSMAttributes_var& gsm, ZYMISpecAttrKey_var& key) {
      return gsm->SetFeature(key, ZYMISpecObject_var(value), 0);
    });
    if (written) return *written;
  }
  ZYMISpecAttrAccess_var attributes(feature);
  // The guard runs before the null checks, so it also sees a feature without attribute access or a
  // value that is no ZYMISpecObject.
  qor::spec::WriteGuard(feature, attributes, name);
  ZYMISpecObject_var appended(value);
  if (!attributes || !appended) return E_INVALIDARG;
  // Position 0 appends instead of overwriting an element.
  return attributes->SetSpecObject(name.ConvertToChar(), appended, 0, false);
}

// Takes the same two routes as AppendFeature. The feature itself designates what to remove, so no
// position is needed.
HRESULT QORUtSpecAccess::RemoveFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                       const ZYMBaseUnknown_var& value) {
  if (qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  if (IsGSMAttribute(feature, name, value, false)) {
    const auto removed = ShapeModelerBranch(feature, name, [&](ZYMIGSMAttributes_var& gsm, ZYMISpecAttrKey_var& key) {
      return gsm->RemoveFeature(key, ZYMISpecObject_var(value));
    });
    if (removed) return *removed;
  }
  ZYMISpecAttrAccess_var attributes(feature);
  qor::spec::WriteGuard(feature, attributes, name);
  ZYMISpecObject_var removedFeature(value);
  if (!attributes || !removedFeature) return E_INVALIDARG;
  return attributes->RemoveSpecObject(name.ConvertToChar(), removedFeature);
}

// position is 0-based, while the feature modeler counts from 1: position 0 inserts at 1, the head
// of the list.
HRESULT QORUtSpecAccess::InsertAtPositionInArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int position,
                                               const ZYMBaseUnknown_var& value) {
  // Refusing INT_MAX here also keeps the position + 1 below from overflowing.
  if (qor::spec::IsRefusedIndex(position) || qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  ZYMISpecObject_var inserted(value);
  if (!attributes || !inserted) return E_INVALIDARG;
  auto key = qor::spec::KeyOf(attributes, name);
  if (!key) return E_INVALIDARG;
  return attributes->InsertSpecObject(key, inserted, position + 1);
}

// value must already be a ZYMISpecObject and position is its 0-based target, so 2 asks the modeler
// for its position 3.
HRESULT QORUtSpecAccess::ChangePositionInArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                             const ZYMBaseUnknown_var& value, int position) {
  if (qor::spec::IsRefusedIndex(position) || qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  ZYMISpecAttrAccess_var attributes(feature);
  ZYMISpecObject_var moved(value);
  if (!attributes || !moved) return E_INVALIDARG;
  auto key = qor::spec::KeyOf(attributes, name);
  if (!key) return E_INVALIDARG;
  // MoveSpecObject answers nonzero for success, unlike an HRESULT where S_OK is 0, so its answer
  // is translated and not returned as it is.
  return attributes->MoveSpecObject(key, moved, position + 1) != 0 ? S_OK : E_FAIL;
}
