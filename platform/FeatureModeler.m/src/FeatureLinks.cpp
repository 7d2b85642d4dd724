// Feature-valued attributes: links, the reverse index, component ownership, clearing, removal.
//
// A link is one value of a feature, component or attribute-reference attribute. Each link is
// known at both ends: the value in the referrer's attribute and one count in the target's reverse
// index (plus the father relation for components). Every change below keeps the two ends equal,
// so a feature that goes away can drop exactly the links that name it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "Document.h"
#include "Feature.h"
#include "FeatureSet.h"
#include "LinkStorage.h"
#include "QOREmbeddedFaults.h"
#include "ValueStorage.h"

namespace qor::embedded::detail {
namespace {

bool HoldsFeatures(const Attribute& attribute) {
  return attribute.Kind() == ValueKind::kFeature || attribute.Kind() == ValueKind::kComponent;
}

ZYMISpecObject* AsSpecObject(Feature* feature) { return feature; }

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// The position of the first value of a linking list that is target, which the list holds count
// times (target's count in its reverse index), or kNotFound. The list is searched from both ends
// in turn, one value each: the search from the front stops at the first occurrence it meets, the
// search from the back once it has met all count of them, the last it met being the first. So
// finding a value costs about twice its distance to the nearer end of the list, which is what
// removing it costs too: taking a list apart from either end stays linear. A count that is too
// large only makes the search go on; the answer is the first occurrence all the same.
template <class List>
std::size_t FirstPositionOf(const List& stored, const Feature* target, int count) {
  std::size_t front = 0;
  std::size_t back = stored.size();
  std::size_t firstMetFromBack = kNotFound;
  int metFromBack = 0;
  while (front < back) {
    if (TargetOf(stored[front]) == target) return front;
    if (++front == back) break;
    if (TargetOf(stored[--back]) == target) {
      firstMetFromBack = back;
      if (++metFromBack == count) break;
    }
  }
  return firstMetFromBack;
}

}  // namespace

// --- Bookkeeping -------------------------------------------------------------------------------

void Feature::Link(Attribute* attribute, Feature* target) {
  if (!target) return;
  target->referrers_.Add(attribute);
  if (attribute->IsComponent()) {
    target->father_ = this;
    ++target->ownedSlots_;
  }
}

void Feature::Unlink(Attribute* attribute, Feature* target) {
  if (!target) return;
  target->referrers_.Remove(attribute);
  if (attribute->IsComponent() && target->father_ == this && --target->ownedSlots_ == 0) {
    target->father_ = nullptr;
    ForgetKept(target);
  }
}

void Feature::ForgetKept(Feature* element) {
  if (!element->keptByFather_) return;
  element->keptByFather_ = false;
  std::vector<Feature*>& notices = MutableKeptNotices();
  Feature* last = notices.back();
  notices[element->keptPlace_] = last;
  last->keptPlace_ = element->keptPlace_;
  notices.pop_back();
}

HRESULT Feature::CheckLinkValue(const Attribute* attribute, const Feature* value) const {
  if (!value) return S_OK;
  // A removed feature stands in no document: a link to it would name a feature outside every
  // model, which nothing could reach or remove again.
  if (!value->document_) return E_INVALIDARG;
  // A removed feature gave up every link it had and makes no new one: the target would count
  // among its referrers a feature outside every model, a link no document holds.
  if (!document_) return E_INVALIDARG;
  if (!attribute->IsComponent()) return S_OK;
  if (value == this) return E_INVALIDARG;
  // A document's part is the root of its tree: no component list owns it.
  if (value == value->document_->Part()) return E_INVALIDARG;
  // One father per feature: an element owned elsewhere must be taken out there first.
  if (value->father_ && value->father_ != this) return E_INVALIDARG;
  return OwnsOrIs(value, this) ? E_INVALIDARG : S_OK;
}

// Whether descendant is ancestor or sits below it. Two walks answer the same question: up the
// father chain from descendant, and down the ownership of ancestor, one owned element at a time.
// They take turns, one step each, and the first to run out settles it, so the cost is bounded by
// twice the smaller of the descendant's depth and the ancestor's subtree: a chain is as cheap to
// grow from its top (a fresh element owns nothing) as from its bottom (a fatherless owner).
bool Feature::OwnsOrIs(const Feature* ancestor, const Feature* descendant) {
  // Where the walk down stands in one owner: its attribute, and the element of that attribute.
  struct Place {
    const Feature* owner;
    std::size_t attribute = 0;
    int element = 0;
  };
  std::vector<Place> down{{ancestor}};
  // The next element of the subtree below ancestor (null values included), or nothing once the
  // subtree is exhausted. Attributes that own nothing are passed over without a step.
  auto stepDown = [&down]() -> std::optional<const Feature*> {
    while (!down.empty()) {
      Place& place = down.back();
      if (place.attribute == place.owner->attributes_.size()) {
        down.pop_back();
        continue;
      }
      const Attribute& attribute = place.owner->attributes_[place.attribute];
      const int count = attribute.IsComponent() ? ValueCount(attribute) : 0;
      if (place.element >= count) {
        ++place.attribute;
        place.element = 0;
        continue;
      }
      const Feature* element = *ReadAt<Feature*>(attribute, place.element + 1);
      ++place.element;
      if (element) down.push_back({element});
      return element;
    }
    return std::nullopt;
  };
  for (const Feature* up = descendant;; up = up->father_) {
    if (!up) return false;
    if (up == ancestor) return true;
    const std::optional<const Feature*> below = stepDown();
    if (!below) return false;
    if (*below == descendant) return true;
  }
}

void Feature::DropValuesOf(Attribute* attribute, Feature* target, int count) {
  Feature* owner = attribute->Owner();
  if (attribute->IsComponent()) owner->ForgetKept(target);
  VisitLinkStorage(*attribute, [&](auto& stored) {
    if constexpr (IsList<std::decay_t<decltype(stored)>>::value) {
      if (count == 1) {
        // The usual case: one value to find, from whichever end of the list it is nearer.
        const std::size_t position = FirstPositionOf(stored, target, 1);
        if (position != kNotFound) stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(position));
      } else {
        // The list holds the feature several times: one pass takes them all out.
        stored.EraseIf([target](const auto& item) { return TargetOf(item) == target; });
      }
    } else {
      attribute->ResetStorage();
    }
  });
}

void Feature::EmptyLinks(Attribute* attribute, std::vector<Feature*>* distinct) {
  ForEachFeatureValue(*attribute, [&](Feature* target) {
    if (!target) return;
    Unlink(attribute, target);
    // The last occurrence leaves the count at zero: each target is collected once.
    if (distinct && target->referrers_.Count(attribute) == 0) distinct->push_back(target);
  });
  attribute->ResetStorage();
}

void Feature::DropOutgoingLinks() {
  // Notices first, so that each element below loses its father in constant time.
  if (rare_) {
    std::vector<Feature*>& kept = MutableKeptNotices();
    for (Feature* element : kept) element->keptByFather_ = false;
    kept.clear();
  }
  ForEachAttributeAt(startup_->holdingPositions, [this](Attribute& attribute) {
    if (attribute.Links()) {
      EmptyLinks(&attribute);
    } else if (attribute.Kind() == ValueKind::kExternal) {
      attribute.ResetStorage();  // gives the external objects' references back
    }
  });
}

void Feature::DropIncomingLinks() {
  const std::span<const ReferrerIndex::Entry> listed = referrers_.Entries();
  const std::vector<ReferrerIndex::Entry> entries(listed.begin(), listed.end());
  referrers_.Clear();
  for (const ReferrerIndex::Entry& entry : entries) DropValuesOf(entry.attribute, this, entry.count);
  father_ = nullptr;
  ownedSlots_ = 0;
}

void Feature::UnlinkAll() {
  DropOutgoingLinks();
  DropIncomingLinks();
  DropPointing();
}

// Life-cycle removal: the feature's links in both directions go, its component elements are
// removed in turn (each before its own elements, in attribute and element order), and each leaves
// its document, which gives its reference back. The subtree is walked with a list of its own, not
// the call stack, so an ownership chain of any depth is removed; the handles in the list keep each
// feature alive through its own removal.
void Feature::RemoveFromModel() {
  std::vector<ZYMVar<Feature>> pending;
  pending.push_back(Retain(this));
  PrefetchObjectLines();
  if (document_) document_->PrefetchNextInRun(*this);
  while (!pending.empty()) {
    const ZYMVar<Feature> next = std::move(pending.back());
    pending.pop_back();
    next->PrefetchHoldingAttributes();
    const std::vector<Feature*> children = next->ComponentChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.push_back(Retain(*child));
      (*child)->PrefetchObjectLines();
    }
    next->UnlinkAll();
    if (next->document_) next->document_->RemoveMember(next.get());
  }
}

// The line of the feature's start is read first by whoever hands the feature over; what a
// removal reads of the rest (everything before the name and the UUID, which come last) lies in
// the lines of the next 192 bytes, wherever the object starts in its first line.
void Feature::PrefetchObjectLines(bool withFirst) const noexcept {
  const char* const start = reinterpret_cast<const char*>(this);
  if (withFirst) __builtin_prefetch(start);
  __builtin_prefetch(start + 64);
  __builtin_prefetch(start + 128);
  __builtin_prefetch(start + 192);
}

// The attribute block's address is in the feature's own lines; the lines of the attributes that
// a removal walks (an attribute may straddle two) are asked for once it is known.
void Feature::PrefetchHoldingAttributes() const noexcept {
  for (const std::uint32_t position : startup_->holdingPositions) {
    const char* const attribute = reinterpret_cast<const char*>(&attributes_[position]);
    __builtin_prefetch(attribute);
    __builtin_prefetch(attribute + sizeof(Attribute) - 1);
  }
}

// --- Writes shared by the by-name, by-key and shape-modeler entries ------------------------------

HRESULT Feature::WriteFeature(Attribute* attribute, Feature* value, int position) {
  if (HRESULT refused = CheckLinkValue(attribute, value); ZYMFailed(refused)) return refused;
  if (!attribute->IsList()) {
    if (!IsSinglePosition(position)) return E_INVALIDARG;
    Feature*& slot = attribute->Value<Feature*>();
    Feature* previous = slot;
    // Link before unlinking, so that rewriting the same element keeps it owned throughout.
    Link(attribute, value);
    slot = value;
    attribute->SetAssigned(value != nullptr);
    Unlink(attribute, previous);
    return S_OK;
  }
  auto& list = attribute->Value<ListOf<Feature*>>();
  if (position == 0) {
    list.push_back(value);
    Link(attribute, value);
  } else if (position >= 1 && position <= SizeOf(list)) {
    Feature*& slot = list[static_cast<std::size_t>(position - 1)];
    Feature* previous = slot;
    Link(attribute, value);
    slot = value;
    Unlink(attribute, previous);
  } else {
    return E_INVALIDARG;
  }
  attribute->SetAssigned(true);
  return S_OK;
}

HRESULT Feature::InsertFeature(Attribute* attribute, Feature* value, int position) {
  if (!attribute->IsList()) return E_INVALIDARG;
  auto& list = attribute->Value<ListOf<Feature*>>();
  if (position < 1 || position > SizeOf(list) + 1) return E_INVALIDARG;
  if (HRESULT refused = CheckLinkValue(attribute, value); ZYMFailed(refused)) return refused;
  list.insert(list.begin() + (position - 1), value);
  Link(attribute, value);
  attribute->SetAssigned(true);
  return S_OK;
}

// A single value is unassigned exactly when it names no feature, so the test below also refuses
// a null value where nothing is stored. A feature's reverse index tells how many of the
// attribute's values it is, so a feature the attribute does not hold is refused without a search.
HRESULT Feature::RemoveFirst(Attribute* attribute, Feature* value) {
  const int count = value ? value->referrers_.Count(attribute) : 0;
  if (value && count == 0) return E_FAIL;
  const bool removed = VisitLinkStorage(*attribute, [&](auto& stored) {
    if constexpr (IsList<std::decay_t<decltype(stored)>>::value) {
      std::size_t position = kNotFound;
      if (value) {
        position = FirstPositionOf(stored, value, count);
      } else {
        // Null values are not indexed: the first one is searched from the front.
        const auto found =
            std::find_if(stored.begin(), stored.end(), [](const auto& item) { return TargetOf(item) == nullptr; });
        if (found != stored.end()) position = static_cast<std::size_t>(found - stored.begin());
      }
      if (position == kNotFound) return false;
      stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(position));
    } else {
      if (!attribute->Assigned() || TargetOf(stored) != value) return false;
      attribute->ResetStorage();
    }
    return true;
  });
  if (!removed) return E_FAIL;
  Unlink(attribute, value);
  return S_OK;
}

HRESULT Feature::RemoveAt(Attribute* attribute, int position) {
  if (!attribute->Links()) return ErasePlainAt(*attribute, position);
  Feature* removed = nullptr;
  const bool inRange = VisitLinkStorage(*attribute, [&](auto& stored) {
    if constexpr (IsList<std::decay_t<decltype(stored)>>::value) {
      if (position < 1 || position > SizeOf(stored)) return false;
      removed = TargetOf(stored[static_cast<std::size_t>(position - 1)]);
      stored.erase(stored.begin() + (position - 1));
    } else {
      if (!IsSinglePosition(position) || !attribute->Assigned()) return false;
      removed = TargetOf(stored);
      attribute->ResetStorage();
    }
    return true;
  });
  if (!inRange) return E_INVALIDARG;
  Unlink(attribute, removed);
  return S_OK;
}

// Clearing a component attribute removes its elements from the model, except the elements
// noticed by KeepElement since the last clearing, which only lose their father. A value reset
// (Unset) only takes the elements out: they lose their father and stay in the document, so that
// a rewrite that resets before writing the same elements back loses none of them.
HRESULT Feature::ClearAttribute(Attribute* attribute, Clearing clearing) {
  if (!attribute->Links()) {
    attribute->ResetStorage();
    return S_OK;
  }
  if (!attribute->IsComponent() || clearing == Clearing::kTakeOut) {
    EmptyLinks(attribute);
    return S_OK;
  }
  // The notices are used up by this clearing. Kept elements are only compared from here on.
  std::vector<Feature*> kept;
  if (rare_) kept.swap(MutableKeptNotices());
  for (Feature* element : kept) element->keptByFather_ = false;
  const FeatureSet keptSet(kept);
  std::vector<Feature*> emptied;
  EmptyLinks(attribute, &emptied);
  std::vector<ZYMVar<Feature>> leaving;
  for (Feature* element : emptied) {
    if (element->father_ == this) continue;  // still owned through another attribute
    if (keptSet.Contains(element)) continue;
    leaving.push_back(Retain(element));
  }
  for (auto& element : leaving) element->RemoveFromModel();
  return S_OK;
}

// Calls visit with each value that GetListSpecObject lists: a single value when one is assigned
// (never null), every element of a list (nulls included). With kPrefetch the target a few places
// ahead is asked for, for a visit that reads each target.
template <bool kPrefetch, class Visit>
void ForEachListedFeature(const Attribute& attribute, Visit&& visit) {
  if (!attribute.IsList()) {
    if (attribute.Assigned()) visit(attribute.Value<Feature*>());
    return;
  }
  const auto& stored = attribute.Value<ListOf<Feature*>>();
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if constexpr (kPrefetch) PrefetchAhead(stored, i);
    visit(stored[i]);
  }
}

ZYMListValZYMBaseUnknown_var* Feature::ListFeatures(Attribute* attribute) {
  if (!attribute || !HoldsFeatures(*attribute)) return nullptr;
  auto list = std::make_unique<ZYMListValZYMBaseUnknown_var>();
  list->Reserve(ValueCount(*attribute));
  // The reference is added through the final class, without a call through an interface's table.
  ForEachListedFeature<true>(std::as_const(*attribute), [&list](Feature* feature) {
    if (feature) feature->AddRef();
    list->Append(ZYMBaseUnknown_var::Adopt(feature ? AsSpecObject(feature) : nullptr));
  });
  return list.release();
}

// --- ZYMISpecAttrAccess ------------------------------------------------------------------------

ZYMISpecObject* Feature::GetSpecObject(const char* name, int position) {
  ZYMISpecObject* value = PeekSpecObject(name, position);
  if (value) value->AddRef();
  return value;
}

ZYMISpecObject* Feature::PeekSpecObject(const char* name, int position) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Find(name);
  if (!attribute || !HoldsFeatures(*attribute)) return nullptr;
  Feature* const* value = ReadAt<Feature*>(*attribute, position);
  return value ? *value : nullptr;
}

ZYMListValZYMBaseUnknown_var* Feature::GetListSpecObject(const char* name, int) {
  qor::embedded::FaultPoint(false);
  return ListFeatures(Find(name));
}

ZYMListValZYMBaseUnknown_var* Feature::GetListSpecObject(ZYMISpecAttrKey* key, int) {
  qor::embedded::FaultPoint(false);
  return ListFeatures(Resolve(key));
}

// The pointers only: a feature's memory is not read, so a list of features that are not in the
// cache is read at the cost of the list itself. The document holds each feature, which keeps the
// pointers valid while the features stay in it.
bool Feature::PeekListSpecObject(const char* name, std::vector<ZYMBaseUnknown*>& features) {
  qor::embedded::FaultPoint(false);
  features.clear();
  Attribute* attribute = Find(name);
  if (!attribute || !HoldsFeatures(*attribute)) return false;
  features.reserve(static_cast<std::size_t>(ValueCount(*attribute)));
  ForEachListedFeature<false>(std::as_const(*attribute), [&features](Feature* feature) {
    features.push_back(feature ? AsSpecObject(feature) : nullptr);
  });
  return true;
}

HRESULT Feature::SetSpecObject(const char* name, const ZYMISpecObject_var& value, int position, bool) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Feature* target = From(value.get());
  if (value && !target) return E_INVALIDARG;  // not a feature of this modeler
  return WriteFeatureByName(name, target, position);
}

// A whole list is written one element at a time, each by the list's name: the attribute of the
// previous write by name is tried first, checked by its name, so that the lookup runs once a list.
HRESULT Feature::WriteFeatureByName(const char* name, Feature* value, int position) {
  if (!name) return E_INVALIDARG;
  Attribute* attribute = lastNamedWrite_ < attributes_.size() ? &attributes_[lastNamedWrite_] : nullptr;
  if (!attribute || std::strcmp(attribute->Name().c_str(), name) != 0) {
    int found = startup_->index.Find(std::string_view(name));
    if (found < 0) found = attributes_.FindAdded(name);
    if (found < 0) {
      attribute = Find(name);  // notes the unknown name
    } else {
      attribute = &attributes_[static_cast<std::size_t>(found)];
      if (found <= UINT8_MAX) lastNamedWrite_ = static_cast<std::uint8_t>(found);
    }
  }
  if (!attribute || !HoldsFeatures(*attribute)) return E_INVALIDARG;
  return WriteFeature(attribute, value, position);
}

HRESULT Feature::SetSpecObjectByKey(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Feature* target = From(value.get());
  if (value && !target) return E_INVALIDARG;  // not a feature of this modeler
  Attribute* attribute = Resolve(key);
  if (!attribute || !HoldsFeatures(*attribute)) return E_INVALIDARG;
  return WriteFeature(attribute, target, position);
}

// A whole list appended in one call: each value as SetSpecObjectByKey(key, value, 0) would write
// it, with its fault seam, so the answer and the change are those of the calls one by one. The key
// is resolved at the first value (resolving changes nothing, and every value writes the same
// attribute). The walk asks for the link lines of the value kLinksAhead places ahead and for its
// page further ahead (the values are held by the caller for the call): at 100 000 values the
// targets are in neither the cache nor the data TLB, and each would otherwise wait on its lines,
// and often its page, in turn.
HRESULT Feature::AppendSpecObjectsByKey(ZYMISpecAttrKey* key, std::span<ZYMISpecObject* const> values) {
  Attribute* attribute = nullptr;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i + kPageAhead < values.size()) __builtin_prefetch(values[i + kPageAhead]);
    if (i + kLinksAhead < values.size() && values[i + kLinksAhead]) PrefetchLinkLinesAt(values[i + kLinksAhead]);
    if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
    ZYMISpecObject* const value = values[i];
    Feature* target = From(value);
    if (value && !target) return E_INVALIDARG;  // not a feature of this modeler
    if (i == 0) attribute = Resolve(key);
    if (!attribute || !HoldsFeatures(*attribute)) return E_INVALIDARG;
    if (const HRESULT written = WriteFeature(attribute, target, 0); ZYMFailed(written)) return written;
    // Once the first value is in, the list has the room for the others made at once, rather than
    // in a dozen steps that each move the whole list.
    if (i == 0 && attribute->IsList()) {
      auto& list = attribute->Value<ListOf<Feature*>>();
      list.reserve(list.size() + values.size() - 1);
    }
  }
  return S_OK;
}

HRESULT Feature::Unset(const char* name) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Find(name);
  return attribute ? ClearAttribute(attribute, Clearing::kTakeOut) : E_INVALIDARG;
}

HRESULT Feature::Unset(ZYMISpecAttrKey* key) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Resolve(key);
  return attribute ? ClearAttribute(attribute, Clearing::kTakeOut) : E_INVALIDARG;
}

HRESULT Feature::RemoveAllListElements(const char* name) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Find(name);
  return attribute ? ClearAttribute(attribute, Clearing::kRemoveElements) : E_INVALIDARG;
}

HRESULT Feature::RemoveSpecObject(const char* name, const ZYMISpecObject_var& value) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Find(name);
  if (!attribute || !attribute->Links()) return E_INVALIDARG;
  Feature* target = From(value.get());
  if (value && !target) return E_FAIL;  // not ours, so not in the attribute
  return RemoveFirst(attribute, target);
}

HRESULT Feature::InsertSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Resolve(key);
  if (!attribute || !HoldsFeatures(*attribute)) return E_INVALIDARG;
  Feature* target = From(value.get());
  if (value && !target) return E_INVALIDARG;
  return InsertFeature(attribute, target, position);
}

int Feature::MoveSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) {
  if (qor::embedded::FaultPoint(true) != S_OK) return 0;
  Attribute* attribute = Resolve(key);
  if (!attribute || !HoldsFeatures(*attribute) || !attribute->IsList()) return 0;
  Feature* target = From(value.get());
  if (!target) return 0;
  auto& list = attribute->Value<ListOf<Feature*>>();
  if (position < 1 || position > SizeOf(list)) return 0;
  auto found = std::find(list.begin(), list.end(), target);
  if (found == list.end()) return 0;
  const auto from = found - list.begin();
  const auto to = static_cast<std::ptrdiff_t>(position - 1);
  // The links do not change: the same values, in another order.
  if (from < to) {
    std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
  } else if (from > to) {
    std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
  }
  return position;
}

HRESULT Feature::RemoveListElement(const char* name, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Find(name);
  return attribute ? RemoveAt(attribute, position) : E_INVALIDARG;
}

HRESULT Feature::RemoveListElement(ZYMISpecAttrKey* key, int position) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Resolve(key);
  return attribute ? RemoveAt(attribute, position) : E_INVALIDARG;
}

ZYMListValZYMBaseUnknown_var* Feature::ListReferrers(const IID& interfaceId, int, int) {
  qor::embedded::FaultPoint(false);
  if (referrers_.Empty()) return nullptr;
  auto list = std::make_unique<ZYMListValZYMBaseUnknown_var>();
  auto append = [&](Feature* referrer) {
    if (ZYMBaseUnknown_var offered = ZYMBaseUnknown_var::Query(referrer->Identity(), interfaceId))
      list->Append(std::move(offered));
  };
  const std::span<const ReferrerIndex::Entry> entries = referrers_.Entries();
  if (entries.size() == 1) {
    // The common case: one attribute links here, so there is one referrer and nothing to sort out.
    append(entries.front().attribute->Owner());
  } else {
    // One referrer may link through several attributes: each is listed once, in index order.
    std::vector<Feature*> distinct;
    FeatureSet seen;
    for (const ReferrerIndex::Entry& entry : entries) {
      Feature* referrer = entry.attribute->Owner();
      if (seen.Insert(referrer)) distinct.push_back(referrer);
    }
    list->Reserve(static_cast<int>(distinct.size()));
    for (Feature* referrer : distinct) append(referrer);
  }
  if (list->Size() == 0) return nullptr;
  return list.release();
}

// --- ZYMIGSMAttributes: the same writes through the key
// -------------------------------------------

HRESULT Feature::SetFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int index) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Resolve(key);
  if (!attribute) return E_FAIL;
  if (!HoldsFeatures(*attribute)) return E_INVALIDARG;
  Feature* target = From(value.get());
  if (value && !target) return E_INVALIDARG;
  return WriteFeature(attribute, target, index);
}

HRESULT Feature::Clear(ZYMISpecAttrKey* key) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Resolve(key);
  return attribute ? ClearAttribute(attribute, Clearing::kRemoveElements) : E_FAIL;
}

HRESULT Feature::RemoveFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  Attribute* attribute = Resolve(key);
  if (!attribute) return E_FAIL;
  if (!attribute->Links()) return E_INVALIDARG;
  Feature* target = From(value.get());
  if (value && !target) return E_FAIL;
  return RemoveFirst(attribute, target);
}

}  // namespace qor::embedded::detail
