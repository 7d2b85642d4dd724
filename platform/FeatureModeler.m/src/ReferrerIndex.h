// The reverse index of a feature: which attributes (of which features) link to it, and how many
// times each. It costs what it holds: a small index is a plain vector, a large one also keeps a
// position table so that adding and removing stay constant-time for features that many others
// point at.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qor::embedded::detail {

class Attribute;

class ReferrerIndex {
 public:
  struct Entry {
    Attribute* attribute;  // the linking attribute; its owner is the referrer
    int count;             // how many of the attribute's values are this feature
  };

  // One more link from attribute.
  void Add(Attribute* attribute);
  // One link fewer from attribute; false when there was none.
  bool Remove(Attribute* attribute);
  // Forgets every link from attribute.
  void Erase(Attribute* attribute);
  int Count(const Attribute* attribute) const;

  const std::vector<Entry>& Entries() const noexcept { return entries_; }
  bool Empty() const noexcept { return entries_.empty(); }
  void Clear() noexcept;

 private:
  static constexpr std::size_t kTableThreshold = 16;
  std::ptrdiff_t Find(const Attribute* attribute) const;
  void EraseAt(std::size_t position);

  std::vector<Entry> entries_;
  // attribute -> position in entries_, kept only while entries_ is large.
  std::unique_ptr<std::unordered_map<const Attribute*, std::size_t>> positions_;
};

}  // namespace qor::embedded::detail
