// Breaking a model on purpose, so that tests can see the consistency check find each kind of
// damage. Never for use on a model anybody keeps. Each damage is undone when the object that
// DamageModel returns goes, so the model is whole again (and can be released safely) afterwards:
//
//   {
//     hooks::DamageDone damage = hooks::DamageModel(leaf, hooks::Damage::kFlipKept);
//     ASSERT_EQ(damage.Result(), S_OK);
//     ... CheckConsistency(document) reports the damage ...
//   }
//   ... the damage is undone: CheckConsistency(document) is empty again ...
//
// The model must not be changed while a damage is in place: the undo puts back what it took.
// One thread at a time.
#pragma once

#include <functional>
#include <utility>

#include "ZYMBaseUnknown.h"
#include "ZYMTypes.h"

namespace qor::embedded::hooks {

// The kinds of damage DamageModel can do: each breaks one rule of the consistency check. "feature"
// and "other" are DamageModel's arguments; "attribute" is the attribute of feature it names.
enum class Damage {
  // The document and its members.
  kMemberTwice,       // feature's document holds it a second time (and counts it)
  kForeignDocument,   // feature names other's document (none when other is null) as its own
  kWrongMemberIndex,  // feature believes it sits at another place among its document's members
  kRepeatedUuid,      // feature takes other's UUID
  kWrongMemberCount,  // feature's document counts one member more than it holds
  kPartNotMember,     // feature's document names other, of another document, as its part
  // Attributes.
  kWrongAttributeOwner,         // attribute's block names other as the owner of its attributes
  kDuplicateName,               // attribute's description takes the name of feature's first attribute
  kUnindexedName,               // attribute's description takes a name that the feature's index does not know
  kWrongShape,                  // a single integer or real attribute is stored as the other of the two
  kEmptyExternal,               // the external-object list attribute holds an empty element
  kFlipAssigned,                // attribute is marked assigned when it is not, or not when it is
  kDanglingAttributeReference,  // the single attribute reference attribute names an attribute its target lacks
  // The reverse index.
  kEmptyReverseEntry,     // feature's reverse index holds an entry without an attribute
  kReverseEntryTwice,     // feature's reverse index lists its first entry's attribute again
  kReverseEntryNotALink,  // feature's reverse index lists attribute, which holds no links
  kExtraReverseCount,     // feature's reverse index counts one more link from other's first link attribute
  kDropReverseEntry,      // feature's reverse index forgets its first entry
  // Ownership.
  kWrongFather,     // feature names other (none when other is null) as its father
  kExtraOwnedSlot,  // feature believes its father holds it once more than it does
  kFatherCycle,     // feature and other are made each other's father
  // Kept notices and pointing records.
  kStaleKeptNotice,   // feature holds a kept notice of other, after those it has
  kFlipKept,          // feature is marked kept by its father when it is not, or not when it is
  kWrongKeptPlace,    // feature believes its kept notice sits one place further on
  kOneSidedPointing,  // feature counts itself among other's pointing features, but other holds no such record
};

// A damage in place, undone when this goes (or by Undo). Result() says whether the damage was
// done: E_INVALIDARG when feature (or other, or the attribute, where the damage needs one) is not
// an embedded feature of the kind the damage needs; nothing was changed then.
class DamageDone {
 public:
  // A damage done with result, undone by undo.
  DamageDone(HRESULT result, std::function<void()> undo) : result_(result), undo_(std::move(undo)) {}
  DamageDone(const DamageDone&) = delete;
  DamageDone& operator=(const DamageDone&) = delete;
  // Takes over other's undoing.
  DamageDone(DamageDone&& other) noexcept : result_(other.result_), undo_(std::exchange(other.undo_, nullptr)) {}
  DamageDone& operator=(DamageDone&&) = delete;
  ~DamageDone() { Undo(); }

  // S_OK when the damage was done, E_INVALIDARG when it was not (see above).
  HRESULT Result() const noexcept { return result_; }
  // Puts the model back as it was before the damage; a second call does nothing.
  void Undo() {
    if (auto undo = std::exchange(undo_, nullptr)) undo();
  }

 private:
  HRESULT result_;
  std::function<void()> undo_;
};

// Applies the damage to feature; see Damage for what each needs.
[[nodiscard]] DamageDone DamageModel(ZYMBaseUnknown* feature, Damage damage, ZYMBaseUnknown* other = nullptr,
                                     const char* attribute = nullptr);

// Makes the platform answer null to ZYMGetContractExtension from now on, as a platform without the
// contract extension does, so that tests can run the library's services on the contract's steps
// alone. The library asks once per process: call this before the first service call.
void WithholdContractExtension();

}  // namespace qor::embedded::hooks
