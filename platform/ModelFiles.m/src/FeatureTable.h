// Feature indices found by a hash of a key that the features themselves hold (an alias, a UUID):
// open addressing over slots of 8 bytes (32 bits of the hash and the index), at most half full.
// The key is not copied; on a hash match the caller compares the feature's own key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor::embedded::detail {

class FeatureTable {
 public:
  // The index of the first feature of this hash for which same(index) holds, or -1.
  template <class Same>
  int Find(std::uint64_t hash, Same&& same) const {
    if (slots_.empty()) return -1;
    const std::uint32_t tag = Tag(hash);
    for (std::size_t at = tag & Mask();; at = (at + 1) & Mask()) {
      const Slot& slot = slots_[at];
      if (slot.index < 0) return -1;
      if (slot.tag == tag && same(slot.index)) return slot.index;
    }
  }
  void Insert(std::uint64_t hash, int index) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    Place(Slot{Tag(hash), index});
    ++count_;
  }

 private:
  struct Slot {
    std::uint32_t tag;
    std::int32_t index;  // -1: empty
  };
  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash ^ (hash >> 32)); }
  std::size_t Mask() const { return slots_.size() - 1; }
  void Place(Slot slot) {
    std::size_t at = slot.tag & Mask();
    while (slots_[at].index >= 0) at = (at + 1) & Mask();
    slots_[at] = slot;
  }
  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size(), Slot{0, -1});
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.index >= 0) Place(slot);
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace qor::embedded::detail
