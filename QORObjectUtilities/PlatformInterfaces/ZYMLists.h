// Platform lists. `ZYMListVal<T>` is 1-based (position 1 is the first element); the sequences are
// 0-based. Positions outside a list raise a platform error instead of reading past its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ZYMError.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

// Raises the platform error "ZYMErrorBadPosition" for position outside a list of size elements.
[[noreturn]] void ZYMThrowErrorBadPosition(int position, int size);

// What list elements compare by, as a hashable key: two elements are equal exactly when their keys
// are. Handles compare by the identity of their object (as ZYMVar's operator==), strings by text.
template <class I>
const void* ZYMListEqualityKey(const ZYMVar<I>& handle) {
  // Every interface begins with the base operations, so its pointer is a ZYMBaseUnknown.
  const ZYMBaseUnknown* object = handle.get();
  static const char kEmpty = 0;  // an empty handle equals only another empty one
  return object ? static_cast<const void*>(object->GetImpl(0)) : &kEmpty;
}
inline std::string_view ZYMListEqualityKey(const ZYMUnicodeString& text) { return text.View(); }
inline int ZYMListEqualityKey(int value) { return value; }
// Reals: equal values give one key (0.0 and -0.0 included); a NaN equals nothing, as with ==.
struct ZYMListRealKey {
  double value;
  bool operator==(const ZYMListRealKey& other) const { return value == other.value; }
};
template <>
struct std::hash<ZYMListRealKey> {
  std::size_t operator()(const ZYMListRealKey& key) const noexcept { return std::hash<double>{}(key.value + 0.0); }
};
inline ZYMListRealKey ZYMListEqualityKey(double value) { return {value}; }

// A list of values, 1-based, that owns its elements.
template <class T>
class ZYMListVal {
 public:
  ZYMListVal() = default;
  // The items, in order.
  ZYMListVal(std::initializer_list<T> items) : items_(items) {}

  // The number of elements.
  int Size() const noexcept { return static_cast<int>(items_.size()); }

  // The element at position (1..Size()); raises ZYMErrorBadPosition outside.
  T& operator[](int position) { return items_[Index(position)]; }
  // The element at position (1..Size()), read only; raises ZYMErrorBadPosition outside.
  const T& operator[](int position) const { return items_[Index(position)]; }

  // Adds a copy of item at the end.
  void Append(const T& item) { items_.push_back(item); }
  // Moves item in at the end.
  void Append(T&& item) { items_.push_back(std::move(item)); }
  // Adds copies of the elements of more at the end, in order; more may be this list.
  void Append(const ZYMListVal& more) {
    if (&more == this) {
      std::vector<T> copy(items_);
      items_.insert(items_.end(), copy.begin(), copy.end());
    } else {
      items_.insert(items_.end(), more.items_.begin(), more.items_.end());
    }
  }
  // Inserts before position (1..Size()+1).
  void InsertAt(int position, const T& item) {
    if (position < 1 || position > Size() + 1) ZYMThrowErrorBadPosition(position, Size());
    items_.insert(items_.begin() + (position - 1), item);
  }
  // Removes the element at position (1..Size()); raises ZYMErrorBadPosition outside.
  void RemovePosition(int position) { items_.erase(items_.begin() + Index(position)); }

  // The 1-based position of the first element equal to item at or after start, or 0.
  int Locate(const T& item, int start = 1) const {
    for (int position = std::max(start, 1); position <= Size(); ++position) {
      if (items_[static_cast<std::size_t>(position - 1)] == item) return position;
    }
    return 0;
  }

  // Empties the list. memoryHandling is accepted for compatibility: elements are always destroyed.
  void RemoveAll(int memoryHandling = 1) {
    (void)memoryHandling;
    items_.clear();
  }

  // Keeps the first of equal elements, in their order. One pass: the elements already kept are
  // remembered by their equality key (ZYMListEqualityKey), so the cost grows with the size.
  void RemoveDuplicates() {
    std::vector<T> kept;
    kept.reserve(items_.size());
    std::unordered_set<decltype(ZYMListEqualityKey(items_.front()))> seen;
    seen.reserve(items_.size());
    for (auto& item : items_) {
      if (seen.count(ZYMListEqualityKey(item))) continue;
      // The key is taken from the kept element: a key may view the element's own storage, and
      // kept, reserved in full, never moves its elements.
      kept.push_back(std::move(item));
      seen.insert(ZYMListEqualityKey(kept.back()));
    }
    items_ = std::move(kept);
  }

  // Makes room for capacity elements; a negative capacity counts as 0.
  void Reserve(int capacity) { items_.reserve(static_cast<std::size_t>(std::max(capacity, 0))); }

  // True when both lists hold equal elements in the same order.
  friend bool operator==(const ZYMListVal& a, const ZYMListVal& b) { return a.items_ == b.items_; }
  // True when the lists differ in length or in an element.
  friend bool operator!=(const ZYMListVal& a, const ZYMListVal& b) { return !(a == b); }

  // The first element's iterator, for range-for loops (first to last).
  auto begin() noexcept { return items_.begin(); }
  // The iterator past the last element.
  auto end() noexcept { return items_.end(); }
  // The first element's iterator, read only.
  auto begin() const noexcept { return items_.begin(); }
  // The iterator past the last element, read only.
  auto end() const noexcept { return items_.end(); }

 private:
  std::size_t Index(int position) const {
    if (position < 1 || position > Size()) ZYMThrowErrorBadPosition(position, Size());
    return static_cast<std::size_t>(position - 1);
  }
  std::vector<T> items_;
};

using ZYMListValZYMBaseUnknown_var = ZYMListVal<ZYMBaseUnknown_var>;  // handles, compared by object identity
using ZYMListValZYMUnicodeString = ZYMListVal<ZYMUnicodeString>;      // strings
using ZYMRawCollint = ZYMListVal<int>;                                // integers
using ZYMRawColldouble = ZYMListVal<double>;                          // reals

// A 1-based list of raw pointers that holds no references.
template <class T>
class ZYMListPtr {
 public:
  // An empty list with room for initialCapacity pointers.
  explicit ZYMListPtr(int initialCapacity = 0) { items_.reserve(initialCapacity > 0 ? initialCapacity : 0); }
  // The number of entries.
  int Size() const noexcept { return static_cast<int>(items_.size()); }
  // The pointer at position (1..Size()), possibly null; raises ZYMErrorBadPosition outside.
  T* operator[](int position) const {
    if (position < 1 || position > Size()) ZYMThrowErrorBadPosition(position, Size());
    return items_[static_cast<std::size_t>(position - 1)];
  }
  // Adds item at the end; no reference is taken.
  void Append(T* item) { items_.push_back(item); }
  // Empties the list; nothing is released or deleted. memoryHandling is taken for compatibility.
  void RemoveAll(int memoryHandling = 1) {
    (void)memoryHandling;
    items_.clear();
  }

 private:
  std::vector<T*> items_;
};

using ZYMListPtrZYMBaseUnknown = ZYMListPtr<ZYMBaseUnknown>;  // raw object pointers, such as the controller list
// Reads entry `position` (1-based) of a raw pointer list as a void pointer.
inline void* ZYMRawCollPV(const ZYMListPtrZYMBaseUnknown& list, int position) { return list[position]; }

// A sequence of bytes, 0-based.
class _SEQUENCE_octet {
 public:
  _SEQUENCE_octet() = default;
  // The bytes, in order.
  _SEQUENCE_octet(std::initializer_list<std::uint8_t> bytes) : bytes_(bytes) {}
  // Takes over the bytes.
  explicit _SEQUENCE_octet(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // The number of bytes.
  unsigned int _length() const noexcept { return static_cast<unsigned int>(bytes_.size()); }
  // The byte at index (0-based); throws std::out_of_range outside the sequence.
  std::uint8_t& operator[](unsigned int index) { return bytes_.at(index); }
  // The byte at index (0-based), read only; throws std::out_of_range outside the sequence.
  std::uint8_t operator[](unsigned int index) const { return bytes_.at(index); }
  // Adds byte at the end.
  void Append(std::uint8_t byte) { bytes_.push_back(byte); }
  // Empties the sequence. memoryHandling is taken for compatibility.
  void RemoveAll(int memoryHandling = 1) {
    (void)memoryHandling;
    bytes_.clear();
  }
  // The bytes, first to last.
  const std::vector<std::uint8_t>& Bytes() const noexcept { return bytes_; }
  // True when both hold the same bytes in the same order.
  friend bool operator==(const _SEQUENCE_octet& a, const _SEQUENCE_octet& b) { return a.bytes_ == b.bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A sequence of raw object pointers, 0-based. Whoever fills it puts one reference in each non-null
// entry; whoever reads it releases them. Destroying the sequence releases nothing.
class _SEQUENCE_ZYMBaseUnknown_ptr {
 public:
  // The number of entries.
  unsigned int _length() const noexcept { return static_cast<unsigned int>(items_.size()); }
  // The entry at index (0-based), possibly null; throws std::out_of_range outside the sequence.
  ZYMBaseUnknown* operator[](unsigned int index) const { return items_.at(index); }
  // Adds item at the end, with the reference that the filler gives it.
  void Append(ZYMBaseUnknown* item) { items_.push_back(item); }
  // Makes room for capacity entries.
  void Reserve(unsigned int capacity) { items_.reserve(capacity); }

 private:
  std::vector<ZYMBaseUnknown*> items_;
};
