// Positioned access to an attribute's storage, shared by every value kind.
//
// Positions: on a list, 1..size are the elements and a write at 0 appends; on a single attribute,
// 0 (and 1, so that a single value reads as a list of at most one) is the value. Any other
// position is out of range: writes and removals refuse it, reads give nothing.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "Attribute.h"
#include "ZYMTypes.h"

namespace qor::embedded::detail {

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T>
struct IsList<LinkList<T>> : std::true_type {};

template <class List>
int SizeOf(const List& list) noexcept {
  return static_cast<int>(list.size());
}

inline bool IsSinglePosition(int position) noexcept { return position == 0 || position == 1; }

// The value at position, or null when the position is out of range.
template <class T>
const T* ReadAt(const Attribute& attribute, int position) {
  if (!attribute.IsList()) return IsSinglePosition(position) ? &attribute.Value<T>() : nullptr;
  const auto& list = attribute.Value<ListOf<T>>();
  return position >= 1 && position <= SizeOf(list) ? &list[static_cast<std::size_t>(position - 1)] : nullptr;
}

// Stores value at position (0 appends to a list). The caller has checked the kind.
template <class T, class V>
HRESULT StoreAt(Attribute& attribute, V&& value, int position) {
  if (!attribute.IsList()) {
    if (!IsSinglePosition(position)) return E_INVALIDARG;
    attribute.Value<T>() = std::forward<V>(value);
  } else {
    auto& list = attribute.Value<ListOf<T>>();
    if (position == 0) {
      list.push_back(std::forward<V>(value));
    } else if (position >= 1 && position <= SizeOf(list)) {
      list[static_cast<std::size_t>(position - 1)] = std::forward<V>(value);
    } else {
      return E_INVALIDARG;
    }
  }
  attribute.SetAssigned(true);
  return S_OK;
}

// The number of values: a list's size; 1 or 0 for a single attribute, as it holds a value or not.
inline int ValueCount(const Attribute& attribute) {
  return attribute.VisitValue([&attribute](const auto& stored) -> int {
    using Stored = std::decay_t<decltype(stored)>;
    if constexpr (IsList<Stored>::value) {
      return SizeOf(stored);
    } else {
      return attribute.Assigned() ? 1 : 0;
    }
  });
}

// Removes the value at position from an attribute whose kind holds no links.
inline HRESULT ErasePlainAt(Attribute& attribute, int position) {
  if (!attribute.IsList() && attribute.Kind() != ValueKind::kOctets) {
    if (!IsSinglePosition(position) || !attribute.Assigned()) return E_INVALIDARG;
    attribute.ResetStorage();
    return S_OK;
  }
  // A position out of range is refused before the list is reached, so that a list never written
  // stays without a block.
  if (position < 1 || position > ValueCount(attribute)) return E_INVALIDARG;
  return attribute.VisitValue([position](auto& stored) -> HRESULT {
    using Stored = std::decay_t<decltype(stored)>;
    if constexpr (IsList<Stored>::value) {
      stored.erase(stored.begin() + (position - 1));
      return S_OK;
    } else {
      return E_INVALIDARG;
    }
  });
}

}  // namespace qor::embedded::detail
