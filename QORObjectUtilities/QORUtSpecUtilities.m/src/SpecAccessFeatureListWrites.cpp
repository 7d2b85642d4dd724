// Feature-valued attributes: the write of a whole list, through the shape modeler or the ordinary
// attribute access. Each branch makes many changes (removals, a clearing, one write per element),
// so each keeps the list it found and writes it back when a step fails: the call either leaves
// the new list (and succeeds) or the list it found (and answers the failure, or raises the
// platform's error again).
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "AttributeKey.h"
#include "CallAttributes.h"
#include "FeatureSteps.h"
#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"

namespace qor::spec {
namespace {

using FeatureList = ZYMListValZYMBaseUnknown_var;

// The features of a list by identity, as ZYMBaseUnknown_var::equal_to compares them (the same
// implementation object), so that "is this element in the list" is one hash lookup rather than a
// walk of the list: a rewrite costs in proportion to the lists, not to their product.
class FeatureIdentities {
 public:
  explicit FeatureIdentities(const FeatureList& list) {
    identities_.reserve(static_cast<std::size_t>(list.Size()));
    for (const ZYMBaseUnknown_var& element : list) Add(element);
  }
  // True when element was not there yet.
  bool Add(const ZYMBaseUnknown_var& element) { return element && identities_.insert(element->GetImpl(0)).second; }
  bool Contains(const ZYMBaseUnknown_var& element) const {
    return element && identities_.count(element->GetImpl(0)) > 0;
  }

 private:
  std::unordered_set<const ZYMBaseUnknown*> identities_;
};

// The elements of a list cast to ZYMISpecObject, in the list's order (null for an element that
// offers no ZYMISpecObject, which is written all the same), without references: each element's object
// is held by a list of the caller's for the length of the call, and a cast interface lives as long
// as its object. So each cast's reference is given back at once, while the element is at hand,
// rather than by a second pass over every element at the end.
using SpecObjects = std::vector<ZYMISpecObject*>;

// How far ahead in a list the loops below ask for a feature's memory: each element's first step
// (a cast or a write) waits on the feature's first cache line, and a request a few elements ahead
// lets those loads overlap when the features are not in the cache.
constexpr std::size_t kAhead = 16;
// And how far ahead they ask for its page: a large list's features lie on more pages than the data
// TLB maps, and a request this far ahead has the page's walk made before the near request needs it.
constexpr std::size_t kPageAhead = 64;

inline void PrefetchObject(const void* object) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(object, 1);
#else
  (void)object;
#endif
}

// The list that a write found in the attribute: its elements' pointers, in order. Through the
// contract extension they are borrowed, so that reading the list being replaced touches none of
// its features (a list of features that are not in the cache costs a miss per feature for each
// reference taken and each given back); the platform keeps each alive while it is a member of its
// document, and the write ends none before it is done with them: a link list's clearing leaves its
// features in the model, and an owning list's elements are kept (KeepElement) before its clearing.
// Through the contract's read, `held` holds their references for the call.
struct FoundList {
  bool read = false;  // false: the feature has no attribute access, and nothing was read
  std::vector<ZYMBaseUnknown*> elements;
  FeatureList held;
};

// Whether found holds the elements of list, in order, each the same object (as the lists'
// operator== compares them).
bool SameElements(const FoundList& found, const FeatureList& list) {
  if (static_cast<int>(found.elements.size()) != list.Size()) return false;
  for (std::size_t i = 0; i < found.elements.size(); ++i) {
    if (!ZYMBaseUnknown_var::equal_to(found.elements[i], list[static_cast<int>(i) + 1].get())) return false;
  }
  return true;
}

// A list that the platform made: empty when it made none.
FeatureList Adopted(FeatureList* made) {
  std::unique_ptr<FeatureList> owned(made);
  return owned ? std::move(*owned) : FeatureList();
}

// True when `list` holds an element that the feature modeler would refuse as an owned element of
// owner's attribute that owns its elements: the owner itself or one of its ancestors (the owner
// would own itself), a feature that has another father, or the document's part (the root of the
// tree). Either branch of the rewrite would meet the refusal only at that element's turn, with the
// list part rewritten, and then depend on its write back; so it is found before anything is
// written. The ancestors are found once, by walking up the owner's fathers (a loop, not a
// recursion; a repeated father ends it), and each element costs one father query.
bool HoldsARefusedOwnedElement(ZYMISpecObject* owner, const FeatureList& list) {
  FeatureIdentities ancestors(FeatureList{});
  ancestors.Add(ZYMBaseUnknown_var(owner));
  for (auto up = ZYMISpecObject_var::Adopt(owner->GetFather()); up; up = ZYMISpecObject_var::Adopt(up->GetFather())) {
    if (!ancestors.Add(ZYMBaseUnknown_var(up.get()))) break;
  }
  ZYMIPrtPart_var part;
  if (ZYMIPrtContainer_var container(owner->GetFeatContainer()); container) part = container->GetPart();
  for (const ZYMBaseUnknown_var& element : list) {
    const ZYMISpecObject_var owned(element);
    if (!owned) continue;
    if (ancestors.Contains(element) || (part && ZYMBaseUnknown_var::equal_to(part, element))) return true;
    const auto father = ZYMISpecObject_var::Adopt(owned->GetFather());
    if (father && !ZYMBaseUnknown_var::equal_to(father, owner)) return true;
  }
  return false;
}

// --- The shape modeler's rewrite ----------------------------------------------------------------

// Removes `removals`, resets the attribute and writes every element of `accepted` with index 0. A
// step that answers a negative code stops the rewrite with that code; otherwise the answer is the
// last write's.
HRESULT ShapeModelerSteps(ZYMIGSMAttributes_var& gsm, ZYMISpecAttrAccess_var& attributes, ZYMISpecAttrKey_var& key,
                          const FeatureList& removals, const FeatureList& accepted) {
  for (const ZYMBaseUnknown_var& element : removals) {
    if (const HRESULT removed = gsm->RemoveFeature(key, ZYMISpecObject_var(element)); removed < 0) return removed;
  }
  if (const HRESULT reset = attributes->Unset(key); reset < 0) return reset;
  HRESULT result = S_OK;
  for (const ZYMBaseUnknown_var& element : accepted) {
    result = gsm->SetFeature(key, ZYMISpecObject_var(element), 0);
    if (result < 0) return result;
  }
  return result;
}

// Writes back the list found before the rewrite: reset, then every element written again.
void RestoreThroughShapeModeler(ZYMIGSMAttributes_var& gsm, ZYMISpecAttrAccess_var& attributes,
                                ZYMISpecAttrKey_var& key, const FeatureList& found) {
  (void)attributes->Unset(key);
  for (const ZYMBaseUnknown_var& element : found) (void)gsm->SetFeature(key, ZYMISpecObject_var(element), 0);
}

// The whole-list rewrite through the shape modeler: current elements missing from the accepted
// list are removed, the attribute reset, and every accepted element written. Nothing: take the
// ordinary branch, from the list as it was (a rewrite that failed half way is written back first).
std::optional<HRESULT> RewriteThroughShapeModeler(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                                  const FeatureList& accepted) {
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_FAIL;
  auto key = KeyOf(attributes, name);
  ZYMIGSMAttributes_var gsm(feature);
  if (!gsm) return std::nullopt;
  // One step, made whole or not at all by the shape modeler itself.
  if (accepted.Size() == 0) return gsm->Clear(key);
  // The ordinary branch refuses such a list before it writes anything.
  if (key && key->GetListType() == tk_component) {
    if (ZYMISpecObject_var owner(feature); owner && HoldsARefusedOwnedElement(owner.get(), accepted))
      return std::nullopt;
  }

  const FeatureList found = Adopted(attributes->GetListSpecObject(key, 0));
  const FeatureIdentities staying(accepted);
  FeatureList removals;
  for (const ZYMBaseUnknown_var& element : found) {
    if (element && !staying.Contains(element)) removals.Append(element);
  }
  HRESULT result = S_OK;
  try {
    result = ShapeModelerSteps(gsm, attributes, key, removals, accepted);
  } catch (...) {
    RestoreThroughShapeModeler(gsm, attributes, key, found);
    throw;
  }
  if (result >= 0) return result;
  RestoreThroughShapeModeler(gsm, attributes, key, found);
  return std::nullopt;
}

// --- The ordinary rewrite -----------------------------------------------------------------------

// Clears the list attribute and appends every element of `list` (position 0), in order; the
// first step that fails stops the writing and is answered. In an owning list every element `held`
// before the clearing is told first that it is kept, so that the clearing only takes the elements
// out and none of them leaves the model yet: the list that was there can always be written back.
// Through the platform's contract extension the elements are appended in one step by the
// attribute's key, so that the name is not looked up again for each, and the platform, which sees
// the whole list, can ask for each target's memory ahead of its turn.
HRESULT ClearAndWrite(const CallAttributes& attributes, ZYMISpecAttrKey* key, ZYMISpecObject_var& owner,
                      const char* name, bool owning, std::span<ZYMBaseUnknown* const> held, const SpecObjects& list) {
  if (owning) {
    for (ZYMBaseUnknown* element : held) {
      if (element) owner->KeepElement(ZYMISpecObject_var(element));
    }
  }
  if (const HRESULT cleared = attributes->RemoveAllListElements(name); ZYMFailed(cleared)) return cleared;
  if (ZYMContractExtension* extension = attributes.Extension())
    return extension->AppendSpecObjects(attributes, key, list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i + kAhead < list.size()) PrefetchObject(list[i + kAhead]);
    const BorrowedHandle<ZYMISpecObject> element(list[i]);
    if (const HRESULT written = attributes->SetSpecObject(name, element.Handle(), 0, false); ZYMFailed(written))
      return written;
  }
  return S_OK;
}

// The list attribute name of attributes as it is now: borrowed through the contract extension,
// held through the contract's read.
FoundList ReadList(const CallAttributes& attributes, const char* name) {
  FoundList found;
  found.read = true;
  if (ZYMContractExtension* extension = attributes.Extension()) {
    (void)extension->PeekListSpecObject(attributes, name, found.elements);
    return found;
  }
  found.held = Adopted(attributes->GetListSpecObject(name, 0));
  found.elements.reserve(static_cast<std::size_t>(found.held.Size()));
  for (const ZYMBaseUnknown_var& element : found.held) found.elements.push_back(element.get());
  return found;
}

// What GetFeatureArr reads, guard included, as a FoundList.
FoundList ReadFound(ZYMBaseUnknown* feature, const ZYMUnicodeString& name) {
  ReadGuard(feature, name);
  const CallAttributes attributes(feature);
  if (!attributes) return {};
  return ReadList(attributes, name.ConvertToChar());
}

// Writes back the list found before the rewrite, over whatever the attribute holds now.
void RestoreList(const CallAttributes& attributes, ZYMISpecAttrKey* key, ZYMISpecObject_var& owner, const char* name,
                 bool owning, const FoundList& found) {
  const FoundList held = ReadList(attributes, name);
  std::vector<ZYMISpecObject_var> casts;
  SpecObjects elements;
  casts.reserve(found.elements.size());
  elements.reserve(found.elements.size());
  for (ZYMBaseUnknown* element : found.elements) elements.push_back(casts.emplace_back(element).get());
  (void)ClearAndWrite(attributes, key, owner, name, owning, held.elements, elements);
}

// The elements of an owning list that the rewrite dropped and that nothing else of the owner
// holds: they leave the model, as the clearing of an owning list makes its elements leave it.
FeatureList DroppedElements(const FoundList& found, const FeatureList& list) {
  const FeatureIdentities staying(list);
  FeatureIdentities seen(FeatureList{});
  FeatureList dropped;
  for (ZYMBaseUnknown* raw : found.elements) {
    const ZYMBaseUnknown_var element(raw);
    if (!element || staying.Contains(element) || !seen.Add(element)) continue;
    ZYMISpecObject_var feature(element);
    if (feature && !ZYMISpecObject_var::Adopt(feature->GetFather())) dropped.Append(element);
  }
  return dropped;
}

void RemoveFromModel(const FeatureList& dropped) {
  for (const ZYMBaseUnknown_var& element : dropped) {
    if (LifeCycleObject_var lifeCycle(element); lifeCycle) lifeCycle->remove(0);
  }
}

// The ordinary whole-list write: guard, resolve, then clear and write `list` (whose elements cast
// to ZYMISpecObject are `elements`), with `found` (the list as the caller read it) written back
// when a step fails.
HRESULT SetFeatureList(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const FeatureList& list,
                       const SpecObjects& elements, const FoundList& found) {
  const CallAttributes attributes(feature);
  WriteGuard(feature, attributes, name);
  if (!attributes) return E_INVALIDARG;
  ZYMISpecObject_var owner(attributes.get());
  if (!owner) return S_OK;

  auto key = KeyOf(attributes, name);
  // The clearing below would take any value, so an attribute that holds no features is refused
  // before it: a refused write leaves the value that was there.
  const std::optional<TCKind> elementType = key ? std::optional(key->GetListType()) : std::nullopt;
  if (!HoldsFeatures(elementType)) return E_INVALIDARG;
  const bool owning = elementType == tk_component;
  if (owning && HoldsARefusedOwnedElement(owner.get(), list)) return E_INVALIDARG;
  const char* narrowName = name.ConvertToChar();
  HRESULT result = S_OK;
  // The dropped elements are all found before the first leaves the model, so that a failure
  // there still finds every element of the list to write back; they are held here until the
  // write back is done, as `found` may only borrow them and one that left the model is kept alive
  // by nothing else.
  FeatureList dropped;
  try {
    result = ClearAndWrite(attributes, key, owner, narrowName, owning, found.elements, elements);
    if (ZYMSucceeded(result) && owning) {
      dropped = DroppedElements(found, list);
      RemoveFromModel(dropped);
    }
  } catch (...) {
    RestoreList(attributes, key, owner, narrowName, owning, found);
    throw;
  }
  if (ZYMFailed(result)) {
    RestoreList(attributes, key, owner, narrowName, owning, found);
    return result;
  }
  return S_OK;
}

}  // namespace
}  // namespace qor::spec

HRESULT QORUtSpecAccess::SetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                       const ZYMListValZYMBaseUnknown_var& list) {
  using qor::spec::FeatureList;
  if (qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  // One guard for the whole call: the feature's own model is derived once, each element's model
  // per element. The guard's cast of each accepted element is kept for the write. Usually every
  // element is accepted, and the accepted list is then the caller's own: a copy is made only from
  // the first refused element on.
  qor::spec::CrossModelGuard guard(feature, name);
  std::optional<FeatureList> filtered;
  qor::spec::SpecObjects elements;
  elements.reserve(static_cast<std::size_t>(list.Size()));
  bool holdsFeatureInNoDocument = false;
  for (int position = 1; position <= list.Size(); ++position) {
    if (position + static_cast<int>(qor::spec::kPageAhead) <= list.Size()) {
      qor::spec::PrefetchObject(list[position + static_cast<int>(qor::spec::kPageAhead)].get());
    }
    if (position + static_cast<int>(qor::spec::kAhead) <= list.Size()) {
      qor::spec::PrefetchObject(list[position + static_cast<int>(qor::spec::kAhead)].get());
    }
    const ZYMBaseUnknown_var& element = list[position];
    ZYMISpecObject* cast = nullptr;
    bool inNoDocument = false;
    const bool crossModel = guard.IsCrossModelReference(element, &cast, &inNoDocument);
    holdsFeatureInNoDocument = holdsFeatureInNoDocument || inNoDocument;
    if (crossModel) {
      if (!filtered) {
        filtered.emplace();
        for (int kept = 1; kept < position; ++kept) filtered->Append(list[kept]);
      }
      continue;
    }
    if (filtered) filtered->Append(element);
    elements.push_back(cast);
  }
  // The feature modeler refuses a feature taken out of its document as a link value, and it would
  // refuse it only when its turn came, with part of the list rewritten: the write back of the old
  // list would then be all that stands between a failing platform step and a half-written list.
  // Refused here, before anything is written (after every element was guarded, so that each
  // element of another model is still logged).
  if (holdsFeatureInNoDocument) return E_INVALIDARG;
  const FeatureList& accepted = filtered ? *filtered : list;
  const ZYMBaseUnknown_var first = accepted.Size() > 0 ? accepted[1] : ZYMBaseUnknown_var();
  if (IsGSMAttribute(feature, name, first, true)) {
    if (const auto written = qor::spec::RewriteThroughShapeModeler(feature, name, accepted)) return *written;
  }
  const qor::spec::FoundList current = qor::spec::ReadFound(feature, name);
  // As in SetFeature, only a list actually read can already be in place; without attribute
  // access the write step gives the refusal (an empty list would otherwise look unchanged).
  // An empty list is also what a missing attribute, or one that holds no features, reads as: it
  // is in place only in an attribute of features (otherwise the write step gives the refusal).
  if (current.read && qor::spec::SameElements(current, accepted) &&
      (accepted.Size() > 0 || qor::spec::HoldsFeatures(qor::spec::ElementTypeOf(feature, name))))
    return S_FALSE;
  return qor::spec::SetFeatureList(feature, name, accepted, elements, current);
}
