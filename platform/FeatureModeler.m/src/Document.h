// A document of the embedded modeler: the feature container and, through it, the part.
//
// The container holds each member with a strong reference and is held by nobody inside the model,
// so there is no cycle: when its last outside reference goes, it drops every member (clearing
// their back-pointers and links) and what nobody else holds is freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Feature.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded::detail {

class Document final : public ZYMImplementation<ZYMIContainer, ZYMIPrtContainer> {
 public:
  Document();
  ~Document() override;

  // The embedded document behind object, or null.
  static Document* From(ZYMBaseUnknown* object);

  HRESULT ListMembers(const char* interfaceName, _SEQUENCE_ZYMBaseUnknown_ptr& members) override;
  ZYMVar<ZYMIPrtPart> GetPart() override;

  // Takes a reference on feature, which must belong to no document.
  void AddMember(Feature* feature);
  // Gives the member's reference back; the feature may die here.
  void RemoveMember(Feature* feature);
  // A whole set of features usually goes by removals in a run: one member after another, in the
  // order they joined or in reverse. When feature, about to be removed, is next to the member
  // removed last, the members beyond it along the run are likely the next to go: the one at
  // distance along the run, or null (no run, or nobody there). A guess that reads only the
  // members' handles; what it names is always a member.
  Feature* NextInRun(const Feature& feature, std::size_t distance = 1) const noexcept;
  // How far ahead along a run a removal asks for what later removals read. A delete at a size
  // beyond the caches waits on main memory for each line it has not asked for early enough, and
  // on a busy machine that wait is longer than one removal: the member kObjectsAhead on has its
  // own lines asked for, and the one kAttributesAhead on, whose own lines were asked for
  // kObjectsAhead - kAttributesAhead removals ago (so its attribute block's address is in the
  // cache by now), the attributes that a removal walks.
  static constexpr std::size_t kObjectsAhead = 12;
  static constexpr std::size_t kAttributesAhead = 6;
  // Asks for what the next removals of a run read, so that it arrives while this one and the
  // few after it work.
  void PrefetchNextInRun(const Feature& feature) const noexcept {
    if (const Feature* ahead = NextInRun(feature, kObjectsAhead)) ahead->PrefetchObjectLines(true);
    if (const Feature* next = NextInRun(feature, kAttributesAhead)) next->PrefetchHoldingAttributes();
  }
  void SetPart(Feature* part) noexcept { part_ = part; }
  // The first member that offers iid, with a new reference; or null.
  ZYMBaseUnknown* FirstMember(const IID& iid);
  // The next automatic name of type in this document: "Type.1", "Type.2", ...
  FeatureName NextName(const std::string& type);

  // Members in the order they joined; empty handles mark members that left.
  const std::vector<ZYMVar<Feature>>& Members() const noexcept { return members_; }
  // The place (Feature::MemberIndex) of the member at position of Members().
  std::size_t PlaceOf(std::size_t position) const noexcept {
    return position >= cut_ ? position + squeezed_ : position;
  }
  std::size_t LiveMemberCount() const noexcept { return liveMembers_; }
  Feature* Part() const noexcept { return part_; }

  // The model files read and rebuild the members and the name counters.
  friend class ModelFileAccess;
  // The consistency check's test hooks break the members and their count.
  friend class ConsistencyCheck;

 private:
  // The position in members_ of the member at place.
  std::size_t PositionOf(std::size_t place) const noexcept { return place >= cut_ ? place - squeezed_ : place; }
  // Gives up the empty handles once they are half of members_.
  void Compact();
  // Gives every member the place of its position again.
  void Renumber();

  // Members in the order they joined; empty handles mark members that left.
  std::vector<ZYMVar<Feature>> members_;
  std::size_t liveMembers_ = 0;
  // A member's place is its position in members_, except after a compaction that took out one run
  // of empty handles: the members behind the run (from position cut_ on) keep their places, which
  // are squeezed_ more than their positions. So removing members in a run, from either end of the
  // document or from a block in it, renumbers no one, and touches no member that stays.
  std::size_t cut_ = 0;
  std::size_t squeezed_ = 0;
  // The first and last positions emptied since the last compaction (while there are any).
  std::size_t firstEmptied_ = 0;
  std::size_t lastEmptied_ = 0;
  // The place of the member removed last (kNoPlace: none yet), for NextInRun.
  static constexpr std::size_t kNoPlace = SIZE_MAX;
  std::size_t lastRemovedPlace_ = kNoPlace;
  Feature* part_ = nullptr;  // a member
  std::unordered_map<std::string, int> nameCounters_;
};

// The instantiation behind ZYMOsmSUHandler::Instanciate, for the model-building code, which must
// not count as an operation. Same results: E_INVALIDARG for a destination that is no embedded
// container nor a feature in a document, E_FAIL for a start-up the catalog does not hold;
// instance is changed only on success.
HRESULT InstantiateStartup(std::string_view type, std::string_view catalog, ZYMBaseUnknown* destination,
                           const ZYMUnicodeString& name, ZYMISpecObject_var& instance);

}  // namespace qor::embedded::detail
