// Feature-valued attributes: writes of the single value, of one element, of the whole list.
#include <memory>

#include "FeatureSteps.h"
#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"

namespace qor::spec {

HRESULT SetFeatureAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value,
                     int position) {
  WriteGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  // For a list attribute the reset concerns the attribute as a whole, not one element.
  if (!value) return attributes->Unset(name.ConvertToChar());
  return attributes->SetSpecObject(name.ConvertToChar(), ZYMISpecObject_var(value), position, false);
}

HRESULT SetFeatureList(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                       const ZYMListValZYMBaseUnknown_var& list) {
  WriteGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  void* found = nullptr;
  attributes->QueryInterface(ZYMISpecObject::ClassId(), &found);
  auto owner = ZYMISpecObject_var::Adopt(static_cast<ZYMISpecObject*>(found));
  if (!owner) return S_OK;

  // Elements that an owning list keeps across the rewrite are told so before the clearing.
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  if (key && key->GetListType() == tk_component) {
    std::unique_ptr<ZYMListValZYMBaseUnknown_var> current(attributes->GetListSpecObject(name.ConvertToChar(), 0));
    if (current) {
      for (int position = 1; position <= current->Size(); ++position) {
        const ZYMBaseUnknown_var& element = (*current)[position];
        if (!!element && list.Locate(element, 1) != 0) owner->KeepElement(ZYMISpecObject_var(element));
      }
    }
  }
  (void)attributes->RemoveAllListElements(name.ConvertToChar());
  for (int position = 1; position <= list.Size(); ++position) {
    (void)attributes->SetSpecObject(name.ConvertToChar(), ZYMISpecObject_var(list[position]), 0, false);
  }
  return S_OK;
}

}  // namespace qor::spec

using qor::spec::ShapeModelerBranch;

HRESULT QORUtSpecAccess::SetFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                    const ZYMBaseUnknown_var& value) {
  if (qor::spec::IsCrossModelReference(feature, name, value)) return E_FAIL;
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
  if (ZYMSucceeded(read) && ZYMBaseUnknown_var::equal_to(current, value)) return S_FALSE;
  return qor::spec::SetFeatureAt(feature, name, value, 0);
}

HRESULT QORUtSpecAccess::SetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                                       const ZYMBaseUnknown_var& value) {
  if (qor::spec::IsUnreachableIndex(index)) return E_INVALIDARG;
  if (IsGSMAttribute(feature, name, value, false)) {
    const auto written = ShapeModelerBranch(feature, name, [&](ZYMIGSMAttributes_var& gsm, ZYMISpecAttrKey_var& key) {
      return gsm->SetFeature(key, ZYMISpecObject_var(value), index);
    });
    if (written) return *written;
  }
  return qor::spec::SetFeatureAt(feature, name, value, index + 1);
}

namespace {

// The whole-list rewrite through the shape modeler: current elements missing from the accepted
// list are removed, the attribute reset, and every accepted element written. Nothing: take the
// ordinary branch (the removals, the reset and the writes made stay made).
std::optional<HRESULT> RewriteThroughShapeModeler(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                                  const ZYMListValZYMBaseUnknown_var& accepted) {
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_FAIL;
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  ZYMIGSMAttributes_var gsm(feature);
  if (!gsm) return std::nullopt;
  if (accepted.Size() == 0) return gsm->Clear(key);

  const int count = accepted.Size();
  ZYMListValZYMBaseUnknown_var removals;
  if (std::unique_ptr<ZYMListValZYMBaseUnknown_var> current(attributes->GetListSpecObject(key, 0)); current) {
    const int size = current->Size();
    for (int position = 1; position <= size; ++position) {
      const ZYMBaseUnknown_var& element = (*current)[position];
      if (!!element && accepted.Locate(element, 1) == 0) removals.Append(element);
    }
  }
  for (const ZYMBaseUnknown_var& element : removals) (void)gsm->RemoveFeature(key, ZYMISpecObject_var(element));
  (void)attributes->Unset(key);
  HRESULT result = S_OK;
  for (int position = 1; position <= count; ++position) {
    result = gsm->SetFeature(key, ZYMISpecObject_var(accepted[position]), 0);
  }
  if (result >= 0) return result;
  return std::nullopt;
}

}  // namespace

HRESULT QORUtSpecAccess::SetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                       const ZYMListValZYMBaseUnknown_var& list) {
  ZYMListValZYMBaseUnknown_var accepted;
  for (int position = 1; position <= list.Size(); ++position) {
    if (!qor::spec::IsCrossModelReference(feature, name, list[position])) accepted.Append(list[position]);
  }
  const ZYMBaseUnknown_var first = accepted.Size() > 0 ? accepted[1] : ZYMBaseUnknown_var();
  if (IsGSMAttribute(feature, name, first, true)) {
    if (const auto written = RewriteThroughShapeModeler(feature, name, accepted)) return *written;
  }
  ZYMListValZYMBaseUnknown_var current;
  const HRESULT read = GetFeatureArr(feature, name, current);
  // As in SetFeature, only a list actually read can already be in place; without attribute
  // access the write step gives the refusal (an empty list would otherwise look unchanged).
  if (ZYMSucceeded(read) && current == accepted) return S_FALSE;
  return qor::spec::SetFeatureList(feature, name, accepted);
}
