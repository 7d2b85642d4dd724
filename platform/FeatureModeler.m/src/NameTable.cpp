/*
 * Inserting and growing keep one rule that lookups rely on: once slots exist, every entry has one,
 * reached by stepping from its hash until a free slot turns up.
 */
#include "NameTable.h"

namespace qor::embedded::detail {

// A word-at-a-time hash, mixed so that its low bits choose the slot well.
std::uint64_t NameTable::Hash(const char* data, std::size_t length) noexcept {
  // Mixing in the length separates names whose tails pack alike, such as "a" and "a" followed by a
  // zero byte.
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
  while (length >= 8) {
    std::uint64_t word;
    std::memcpy(&word, data, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
    data += 8;
    length -= 8;
  }
  std::uint64_t tail = 0;
  for (std::size_t i = 0; i < length; ++i) {
    tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  }
  hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return hash ^ (hash >> 29);
}

bool NameTable::Insert(std::string_view name, int value) {
  if (Find(name) >= 0) return false;
  entries_.push_back(
      {Prefix(name.data(), name.size()), name.size(), name.data(), value, Hash(name.data(), name.size())});
  // The 17th name builds 64 slots; the 33rd, as 66 > 64, doubles them to 128. Rehash places the
  // new entry too.
  if (entries_.size() > kScanLimit && entries_.size() * 2 > slots_.size()) {
    Rehash();
  } else if (!slots_.empty()) {
    const std::uint64_t hash = entries_.back().hash;
    std::size_t i = hash & mask_;
    while (slots_[i] != kEmpty) i = (i + 1) & mask_;
    slots_[i] = static_cast<std::uint32_t>(entries_.size() - 1);
  }
  return true;
}

void NameTable::Rehash() {
  // The size stays a power of two so that size - 1 works as a mask.
  std::size_t size = 64;
  while (size < entries_.size() * 2) size *= 2;
  slots_.assign(size, kEmpty);
  mask_ = size - 1;
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    std::size_t i = entries_[e].hash & mask_;
    while (slots_[i] != kEmpty) i = (i + 1) & mask_;
    slots_[i] = static_cast<std::uint32_t>(e);
  }
}

}  // namespace qor::embedded::detail
