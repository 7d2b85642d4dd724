// Breaking a model on purpose, so that tests can see the consistency check find each kind of
// damage. Never for use on a model anybody keeps: the damage is only what the check must report,
// and it is chosen so that the document can still be released safely afterwards.
#pragma once

#include "ZYMBaseUnknown.h"
#include "ZYMTypes.h"

namespace qor::embedded::hooks {

enum class Damage {
  kExtraReverseCount,  // feature's reverse index counts one more link from other's first link attribute
  kWrongMemberIndex,   // feature believes it sits at another place among its document's members
  kStaleKeptNotice,    // feature holds a kept notice of other, which it does not own
  kExtraOwnedSlot,     // feature believes its father holds it once more than it does
  kFatherCycle,        // feature and other are made each other's father
};

// Applies the damage; E_INVALIDARG when feature (or other, where the damage needs one) is not an
// embedded feature, or other has no attribute that links.
HRESULT DamageModel(ZYMBaseUnknown* feature, Damage damage, ZYMBaseUnknown* other = nullptr);

}  // namespace qor::embedded::hooks
