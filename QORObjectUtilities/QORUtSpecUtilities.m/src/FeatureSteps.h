// Internal steps shared by the feature-reference services.
#pragma once

#include <concepts>
#include <optional>

#include "QORAppUtilities.h"
#include "SpecAccessSteps.h"
#include "ZYMBaseUnknown.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMLists.h"
#include "ZYMModelInterfaces.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

namespace qor::spec {

// Reads the feature at `position` (0: the single value, n: element n) and stores it through
// `out`, which the caller has checked or built bound. S_OK, also when there is no feature there;
// E_INVALIDARG when the feature has no attribute access (an empty handle is stored).
HRESULT GetFeatureAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const QORUtHandlerOut& out, int position);

// Writes value at `position`; an empty value resets the attribute by name.
HRESULT SetFeatureAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value,
                     int position);

// Clears the list attribute and writes every element of `list`, in order.
HRESULT SetFeatureList(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMListValZYMBaseUnknown_var& list);

// True when value belongs to another model than feature; the refusal is then already logged.
bool IsCrossModelReference(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value);

// A shape-modeler operation: given the feature's ZYMIGSMAttributes and the attribute's key (which
// may be empty), returns its result code.
template <class Operation>
concept ShapeModelerOperation = requires(Operation op, ZYMIGSMAttributes_var& gsm, ZYMISpecAttrKey_var& key) {
  { op(gsm, key) } -> std::convertible_to<HRESULT>;
};

// The shape-modeler branch: E_FAIL without attribute access; the operation's result when it is 0
// or positive; nothing (take the ordinary branch) when the feature has no ZYMIGSMAttributes or the
// operation failed.
template <ShapeModelerOperation Operation>
std::optional<HRESULT> ShapeModelerBranch(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, Operation operation) {
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_FAIL;
  auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name.ConvertToChar()));
  ZYMIGSMAttributes_var gsm(feature);
  if (!gsm) return std::nullopt;
  const HRESULT result = operation(gsm, key);
  if (result >= 0) return result;
  return std::nullopt;
}

}  // namespace qor::spec
