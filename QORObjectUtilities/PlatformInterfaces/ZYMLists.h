// Platform lists. ZYMListVal<T> is 1-based (position 1 is the first element); the sequences are
// 0-based. Positions outside a list raise a platform error instead of reading past its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "ZYMError.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

[[noreturn]] void ZYMThrowErrorBadPosition(int position, int size);

template <class T>
class ZYMListVal {
 public:
  ZYMListVal() = default;
  ZYMListVal(std::initializer_list<T> items) : items_(items) {}

  int Size() const noexcept { return static_cast<int>(items_.size()); }

  T& operator[](int position) { return items_[Index(position)]; }
  const T& operator[](int position) const { return items_[Index(position)]; }

  void Append(const T& item) { items_.push_back(item); }
  void Append(T&& item) { items_.push_back(std::move(item)); }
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

  // Keeps the first of equal elements, in their order.
  void RemoveDuplicates() {
    std::vector<T> kept;
    kept.reserve(items_.size());
    for (auto& item : items_) {
      if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(std::move(item));
    }
    items_ = std::move(kept);
  }

  void Reserve(int capacity) { items_.reserve(static_cast<std::size_t>(std::max(capacity, 0))); }

  friend bool operator==(const ZYMListVal& a, const ZYMListVal& b) { return a.items_ == b.items_; }
  friend bool operator!=(const ZYMListVal& a, const ZYMListVal& b) { return !(a == b); }

  auto begin() noexcept { return items_.begin(); }
  auto end() noexcept { return items_.end(); }
  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

 private:
  std::size_t Index(int position) const {
    if (position < 1 || position > Size()) ZYMThrowErrorBadPosition(position, Size());
    return static_cast<std::size_t>(position - 1);
  }
  std::vector<T> items_;
};

using ZYMListValZYMBaseUnknown_var = ZYMListVal<ZYMBaseUnknown_var>;
using ZYMListValZYMUnicodeString = ZYMListVal<ZYMUnicodeString>;
using ZYMRawCollint = ZYMListVal<int>;
using ZYMRawColldouble = ZYMListVal<double>;

// A 1-based list of raw pointers that holds no references.
template <class T>
class ZYMListPtr {
 public:
  explicit ZYMListPtr(int initialCapacity = 0) { items_.reserve(initialCapacity > 0 ? initialCapacity : 0); }
  int Size() const noexcept { return static_cast<int>(items_.size()); }
  T* operator[](int position) const {
    if (position < 1 || position > Size()) ZYMThrowErrorBadPosition(position, Size());
    return items_[static_cast<std::size_t>(position - 1)];
  }
  void Append(T* item) { items_.push_back(item); }
  void RemoveAll(int memoryHandling = 1) {
    (void)memoryHandling;
    items_.clear();
  }

 private:
  std::vector<T*> items_;
};

using ZYMListPtrZYMBaseUnknown = ZYMListPtr<ZYMBaseUnknown>;
// Reads entry `position` (1-based) of a raw pointer list as a void pointer.
inline void* ZYMRawCollPV(const ZYMListPtrZYMBaseUnknown& list, int position) { return list[position]; }

// A sequence of bytes, 0-based.
class _SEQUENCE_octet {
 public:
  _SEQUENCE_octet() = default;
  _SEQUENCE_octet(std::initializer_list<std::uint8_t> bytes) : bytes_(bytes) {}
  explicit _SEQUENCE_octet(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  unsigned int _length() const noexcept { return static_cast<unsigned int>(bytes_.size()); }
  std::uint8_t& operator[](unsigned int index) { return bytes_.at(index); }
  std::uint8_t operator[](unsigned int index) const { return bytes_.at(index); }
  void Append(std::uint8_t byte) { bytes_.push_back(byte); }
  void RemoveAll(int memoryHandling = 1) {
    (void)memoryHandling;
    bytes_.clear();
  }
  const std::vector<std::uint8_t>& Bytes() const noexcept { return bytes_; }
  friend bool operator==(const _SEQUENCE_octet& a, const _SEQUENCE_octet& b) { return a.bytes_ == b.bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A sequence of raw object pointers, 0-based. Whoever fills it puts one reference in each non-null
// entry; whoever reads it releases them. Destroying the sequence releases nothing.
class _SEQUENCE_ZYMBaseUnknown_ptr {
 public:
  unsigned int _length() const noexcept { return static_cast<unsigned int>(items_.size()); }
  ZYMBaseUnknown* operator[](unsigned int index) const { return items_.at(index); }
  void Append(ZYMBaseUnknown* item) { items_.push_back(item); }
  void Reserve(unsigned int capacity) { items_.reserve(capacity); }

 private:
  std::vector<ZYMBaseUnknown*> items_;
};
