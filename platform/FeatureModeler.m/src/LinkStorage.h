// The storage shapes of the linking attributes (feature, component and attribute-reference
// values, single or list), reached through one visitor so that each walk over links is written
// once for every shape.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "Attribute.h"
#include "ValueStorage.h"

namespace qor::embedded::detail {

// The feature that a stored link value names (null for an empty value).
inline Feature* TargetOf(Feature* value) noexcept { return value; }
inline Feature* TargetOf(const AttributeReference& value) noexcept { return value.feature; }

// Calls visit with the storage of a linking attribute: a Feature* or an AttributeReference for a
// single value, or a vector of them for a list (const when attribute is const). Every call
// returns what visit returns; the writable form makes a list's block on first need. The attribute
// must link (Attribute::Links()).
template <class AttributeType, class Visit>
decltype(auto) VisitLinkStorage(AttributeType& attribute, Visit&& visit) {
  if (attribute.Kind() == ValueKind::kAttrRef) {
    if (attribute.IsList()) return visit(attribute.template Value<ListOf<AttributeReference>>());
    return visit(attribute.template Value<AttributeReference>());
  }
  if (attribute.IsList()) return visit(attribute.template Value<ListOf<Feature*>>());
  return visit(attribute.template Value<Feature*>());
}

// A walk that takes a reference on each of a long list of targets touches each target's first
// cache line, its reference count: asking for the line of the target a few places ahead lets the
// loads of targets that are not in the cache overlap.
template <class List>
void PrefetchAhead(const List& stored, std::size_t position) noexcept {
  constexpr std::size_t kAhead = 8;
  if (position + kAhead < stored.size()) __builtin_prefetch(TargetOf(stored[position + kAhead]), 1);
}

// How far ahead a walk over many features asks for a feature's page. At 100 000 features they lie
// on more 4 KiB pages than the data TLB maps, and a request for a line waits on its page's walk as a
// load does: a request this far ahead has the walk made early, so that the requests for the lines
// a few places ahead find the page mapped and overlap (docs/PERFORMANCE.md).
inline constexpr std::size_t kPageAhead = 64;

// How far ahead a walk over many links asks for a target's link lines (Feature::PrefetchLinkLines):
// 16 measured best of 8, 16, 32 and 64 (docs/PERFORMANCE.md).
inline constexpr std::size_t kLinksAhead = 16;

// A walk over a long list of links reads each target's link lines: asking for those of the target
// kLinksAhead places ahead, and for its page further ahead, lets the loads of targets that are not
// in the cache overlap.
template <class List>
void PrefetchLinksAhead(const List& stored, std::size_t position) noexcept {
  if (position + kPageAhead < stored.size()) __builtin_prefetch(TargetOf(stored[position + kPageAhead]));
  if (position + kLinksAhead < stored.size()) {
    if (const auto* target = TargetOf(stored[position + kLinksAhead])) target->PrefetchLinkLines();
  }
}

// Calls visit(target) for each value of a linking attribute, in order, nulls included. It only
// reads, so a list never written stays without a block.
template <class Visit>
void ForEachFeatureValue(const Attribute& attribute, Visit&& visit) {
  VisitLinkStorage(attribute, [&visit](auto& stored) {
    if constexpr (IsList<std::remove_const_t<std::remove_reference_t<decltype(stored)>>>::value) {
      for (std::size_t i = 0; i < stored.size(); ++i) {
        PrefetchLinksAhead(stored, i);
        visit(TargetOf(stored[i]));
      }
    } else {
      visit(TargetOf(stored));
    }
  });
}

}  // namespace qor::embedded::detail
