// The reverse index of a feature: which attributes (of which features) link to it, and how many
// times each. It costs what it holds: a single entry (the usual case: one attribute links here)
// lives in the index itself, more go to a vector in a block of their own (so that an index costs
// 24 bytes a feature), and a large index also keeps a position table so that adding and removing
// stay constant-time for features that many others point at.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace qor::embedded::detail {

class Attribute;
class ConsistencyCheck;

class ReferrerIndex {
 public:
  struct Entry {
    Attribute* attribute;  // the linking attribute; its owner is the referrer
    int count;             // how many of the attribute's values are this feature
  };

  // One more link from attribute. The usual cases (the first link, or one more from the only
  // attribute that links here) are settled inline.
  void Add(Attribute* attribute) {
    if (attribute && single_.attribute == attribute) {
      ++single_.count;
    } else if (!single_.attribute && !HasMany()) {
      single_ = {attribute, 1};
    } else {
      AddToMany(attribute);
    }
  }
  // One link fewer from attribute; false when there was none. The only entry is settled inline.
  bool Remove(Attribute* attribute) {
    if (!attribute || single_.attribute != attribute) return RemoveFromMany(attribute);
    if (--single_.count == 0) single_ = {nullptr, 0};
    return true;
  }
  // Forgets every link from attribute.
  void Erase(Attribute* attribute);
  int Count(const Attribute* attribute) const;

  // The entries in the order their links were made (while the index is small).
  std::span<const Entry> Entries() const noexcept {
    if (HasMany()) return many_->entries;
    return {&single_, single_.attribute ? 1U : 0U};
  }
  bool Empty() const noexcept { return !single_.attribute && !HasMany(); }
  void Clear() noexcept;

  // The consistency check's test hooks put entries in that Add would never make.
  friend class ConsistencyCheck;

 private:
  static constexpr std::size_t kTableThreshold = 16;
  void AddToMany(Attribute* attribute);
  bool RemoveFromMany(Attribute* attribute);
  std::ptrdiff_t Find(const Attribute* attribute) const;
  Entry& At(std::size_t position) noexcept { return HasMany() ? many_->entries[position] : single_; }
  void EraseAt(std::size_t position);
  // Two entries or more: they are all in the vector, and the index's own entry is empty.
  bool HasMany() const noexcept { return many_ && !many_->entries.empty(); }

  // The only entry while there is one; empty (a null attribute) otherwise.
  Entry single_{nullptr, 0};
  struct Many {
    // Every entry while there are two or more.
    std::vector<Entry> entries;
    // attribute -> position in entries, kept only while there are many.
    std::unique_ptr<std::unordered_map<const Attribute*, std::size_t>> positions;
  };
  // Made with the second entry and kept afterwards, with the vector's room, for the next time.
  std::unique_ptr<Many> many_;
};

}  // namespace qor::embedded::detail
