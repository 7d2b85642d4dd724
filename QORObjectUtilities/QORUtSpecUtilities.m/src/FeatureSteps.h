// Internal steps shared by the feature-reference services.
#pragma once

#include <concepts>
#include <optional>
#include <utility>

#include "AttributeKey.h"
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

// The element type of the feature's attribute of that name (the type itself for a single
// value); nothing when the feature has no such attribute or no attribute access.
std::optional<TCKind> ElementTypeOf(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);

// True for the element types whose values are features: plain links and owned components.
inline bool HoldsFeatures(std::optional<TCKind> elementType) {
  if (!elementType) return false;
  switch (*elementType) {
    case tk_specobject:
    case tk_component:
      return true;
    default:
      return false;
  }
}

// The model a feature belongs to, as the cross-model guard compares models: the feature's
// container (its document) and, when that container is a part's, the part. Unknown for an object
// that is not a feature or stands in no container. The part is asked for only when two models'
// containers differ: features of one container share its part.
class ModelOfFeature {
 public:
  explicit ModelOfFeature(ZYMBaseUnknown* feature);
  // True when the object is a feature (a ZYMISpecObject).
  bool IsFeature() const noexcept { return !!specObject_; }
  // True when the feature stands in a container.
  bool IsKnown() const noexcept { return container_ != nullptr; }
  // True when both models are known and are not the same.
  bool IsOtherThan(ModelOfFeature& other);
  // The feature as a ZYMISpecObject interface (null when it is none), without a reference: the cast that found
  // the model, for a caller that would otherwise cast the same object again; valid while the
  // caller's own reference on the object lasts.
  ZYMISpecObject* SpecObject() const noexcept { return specObject_; }

 private:
  // The part of the container, found once.
  const ZYMIPrtPart_var& Part();

  // Borrowed through the contract extension, so that deriving the model of each element of a long
  // list does not take and give back a reference on each (a miss apiece on a feature that is not in
  // the cache: the count and the interface the guard reads are on different lines); otherwise the
  // contract's cast, whose reference cast_ holds.
  ZYMISpecObject* specObject_ = nullptr;
  ZYMISpecObject_var cast_;
  // The container, borrowed through the extension with the ZYMISpecObject interface; otherwise the contract's
  // GetFeatContainer, whose reference heldContainer_ holds.
  ZYMIContainer* container_ = nullptr;
  ZYMIContainer_var heldContainer_;
  ZYMIPrtPart_var part_;
  bool partAsked_ = false;
};

// The cross-model guard of one write into one attribute of a feature. The feature's own model is
// derived once, on the first value that needs it, so that a whole-list write derives it once and
// only each value's model per element.
class CrossModelGuard {
 public:
  CrossModelGuard(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);
  // True when value belongs to another model than the feature; the refusal is then already logged
  // (the event line, and the system-log report in a development stage). When castOut is given, it
  // receives value cast to ZYMISpecObject (null for an empty value or one that offers no ZYMISpecObject),
  // without a reference: valid while the caller's own reference on value lasts.
  // When inNoDocument is given, it is set to whether value is a feature that stands in no container
  // (one taken out of its document), which the feature modeler refuses as a link value.
  bool IsCrossModelReference(const ZYMBaseUnknown_var& value, ZYMISpecObject** castOut = nullptr,
                             bool* inNoDocument = nullptr);

 private:
  ZYMBaseUnknown* feature_;
  const ZYMUnicodeString& name_;
  std::optional<ModelOfFeature> owner_;
};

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
  auto key = KeyOf(attributes, name);
  ZYMIGSMAttributes_var gsm(feature);
  if (!gsm) return std::nullopt;
  const HRESULT result = operation(gsm, key);
  if (result >= 0) return result;
  return std::nullopt;
}

}  // namespace qor::spec
