#include "Document.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "ObjectModel.m/src/CheckedNarrow.h"
#include "QOREmbeddedFaults.h"

namespace qor::embedded::detail {

// A document offers both its interfaces always: none is conditional, so casts never ask.
Document::Document() : ZYMImplementation(ZYMImplementationMeta("ZYMEmbeddedContainer")) {}

// Two passes, so that the cost stays linear in the links: first every member drops its outgoing
// links (its targets' reverse indices shrink by one entry each), then the links that features
// of other documents still hold to members are dropped.
Document::~Document() {
  for (auto& member : members_) {
    if (member) member->SetMembership(nullptr, 0);
  }
  part_ = nullptr;
  for (auto& member : members_) {
    if (member) member->DropOutgoingLinks();
  }
  for (auto& member : members_) {
    if (member) member->UnlinkAll();
  }
  // Releasing may free members; move the handles out first so that no member sees a half-cleared
  // vector.
  std::vector<ZYMVar<Feature>> leaving = std::move(members_);
  leaving.clear();
}

Document* Document::From(ZYMBaseUnknown* object) {
  return object ? ZYMExactImplementation<Document>(object->GetImpl(0)) : nullptr;
}

HRESULT Document::ListMembers(const char* interfaceName, _SEQUENCE_ZYMBaseUnknown_ptr& members) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  if (!interfaceName) return E_INVALIDARG;
  const ZYMMetaClass* meta = QueryMetaObject(interfaceName);
  if (!meta || !meta->GetIID()) return S_OK;
  const IID& iid = *meta->GetIID();
  members.Reserve(members._length() + static_cast<unsigned int>(liveMembers_));
  // Each cast adds a reference, a locked instruction that waits for the member's first cache
  // line; asking for the lines of the members a few places ahead lets their loads overlap.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i + kAhead < members_.size()) __builtin_prefetch(members_[i + kAhead].get(), 1);
    const ZYMVar<Feature>& member = members_[i];
    if (!member) continue;
    // The sequence takes the cast's reference.
    if (ZYMBaseUnknown_var offered = ZYMBaseUnknown_var::Query(member->Identity(), iid))
      members.Append(offered.Detach());
  }
  return S_OK;
}

// The part is made with the part role, which always offers ZYMIPrtPart: a new reference, no cast
// (and, through the final class, no call through the interface's table).
ZYMVar<ZYMIPrtPart> Document::GetPart() {
  qor::embedded::FaultPoint(false);
  if (!part_) return {};
  part_->AddRef();
  return ZYMVar<ZYMIPrtPart>::Adopt(part_);
}

// The member's place is checked and its room made before the feature learns of it, so a
// document that cannot grow leaves the feature as it was. Places grow with every member that
// joins behind a squeezed run; when they would pass 32 bits, every member is numbered afresh.
void Document::AddMember(Feature* feature) {
  if (squeezed_ != 0 && members_.size() + squeezed_ > UINT32_MAX) Renumber();
  const auto place = CheckedNarrow<std::uint32_t>(PlaceOf(members_.size()), "a document holds fewer than 2^32 members");
  members_.push_back(Feature::Retain(feature));
  feature->SetMembership(this, place);
  ++liveMembers_;
}

void Document::RemoveMember(Feature* feature) {
  if (feature->DocumentOf() != this) return;
  lastRemovedPlace_ = feature->MemberIndex();
  const std::size_t position = PositionOf(feature->MemberIndex());
  if (feature == part_) part_ = nullptr;
  feature->SetMembership(nullptr, 0);
  ZYMVar<Feature> leaving = std::move(members_[position]);
  const bool firstEmpty = liveMembers_ == members_.size();
  --liveMembers_;
  firstEmptied_ = firstEmpty ? position : std::min(firstEmptied_, position);
  lastEmptied_ = firstEmpty ? position : std::max(lastEmptied_, position);
  if (members_.size() > 64 && liveMembers_ < members_.size() / 2) Compact();
  leaving.Reset();
}

// The member next along the run is the one beside feature in members_, whichever end of the run
// grows (and the one at distance, distance handles on): the members behind a squeezed run keep
// their places, but their positions follow on. An empty handle there (a member removed since the
// last compaction) names nothing, and so does the removal after a renumbering, which forgets the
// run. Handles are strong, so a guess is a member even where empty handles lie between (then it
// is nearer than distance members on).
Feature* Document::NextInRun(const Feature& feature, std::size_t distance) const noexcept {
  if (lastRemovedPlace_ == kNoPlace || feature.DocumentOf() != this) return nullptr;
  const std::size_t place = feature.MemberIndex();
  const std::size_t position = PositionOf(place);
  std::size_t next = kNoPlace;
  if (place + 1 == lastRemovedPlace_ && position >= distance) {
    next = position - distance;  // the run grows towards the front
  } else if (place == lastRemovedPlace_ + 1) {
    next = position + distance;  // the run grows towards the back
  }
  return next < members_.size() ? members_[next].get() : nullptr;
}

// When the empty handles are one run, only the handles behind it move: the run at the end is cut
// off, and one that starts or ends where an earlier run was taken out joins it, so the members
// keep their places. Any other spread of empty handles is closed up by numbering afresh.
void Document::Compact() {
  const std::size_t first = firstEmptied_;
  const std::size_t end = lastEmptied_ + 1;
  const bool oneRun = end - first == members_.size() - liveMembers_;
  const auto difference = [](std::size_t position) { return static_cast<std::ptrdiff_t>(position); };
  if (oneRun && end == members_.size()) {
    members_.resize(first);
    if (first <= cut_) squeezed_ = 0;  // no member behind the earlier run is left
  } else if (oneRun && (squeezed_ == 0 || first == cut_ || end == cut_)) {
    members_.erase(members_.begin() + difference(first), members_.begin() + difference(end));
    if (squeezed_ == 0 || end == cut_) cut_ = first;
    squeezed_ += end - first;
  } else {
    Renumber();
  }
  if (squeezed_ == 0) cut_ = 0;
}

void Document::Renumber() {
  std::size_t next = 0;
  for (auto& member : members_) {
    if (!member) continue;
    member->SetMembership(this, static_cast<std::uint32_t>(next));  // next < size(), which fits
    if (&members_[next] != &member) members_[next] = std::move(member);
    ++next;
  }
  members_.resize(next);
  cut_ = 0;
  squeezed_ = 0;
  lastRemovedPlace_ = kNoPlace;  // its place is gone from the new numbering: the next removal starts a run
}

ZYMBaseUnknown* Document::FirstMember(const IID& iid) {
  for (auto& member : members_) {
    if (!member) continue;
    if (ZYMBaseUnknown_var offered = ZYMBaseUnknown_var::Query(member->Identity(), iid)) return offered.Detach();
  }
  return nullptr;
}

FeatureName Document::NextName(const std::string& type) {
  const std::string number = std::to_string(++nameCounters_[type]);
  return FeatureName({type, ".", number});  // made in place, at its exact size
}

}  // namespace qor::embedded::detail
