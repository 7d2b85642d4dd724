// The name -> position table of attribute lookups. A lookup never builds a string. Small tables
// (most schemas) are scanned, comparing the length and the first eight characters as integers
// (which settles names of up to eight characters without a memcmp); larger ones hash into an
// open-addressed table kept at most half full.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace qor::embedded::detail {

class NameTable {
 public:
  // name's characters must outlive the table. False when the name is present already.
  bool Insert(std::string_view name, int value);

  // The value recorded for name, or -1.
  int Find(std::string_view name) const noexcept {
    if (!slots_.empty()) return FindHashed(name);
    const std::uint64_t prefix = Prefix(name.data(), name.size());
    for (const Entry& entry : entries_) {
      if (Matches(entry, name, prefix)) return entry.value;
    }
    return -1;
  }
  std::size_t Size() const noexcept { return entries_.size(); }

 private:
  // Find in a large table: out of line, so that the scan of a small one calls nothing and keeps
  // its few values in registers.
  [[gnu::noinline]] int FindHashed(std::string_view name) const noexcept {
    const std::uint64_t prefix = Prefix(name.data(), name.size());
    const std::uint64_t hash = Hash(name.data(), name.size());
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const std::uint32_t slot = slots_[i];
      if (slot == kEmpty) return -1;
      if (entries_[slot].hash == hash && Matches(entries_[slot], name, prefix)) return entries_[slot].value;
    }
  }
  static constexpr std::size_t kScanLimit = 16;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Entry {
    std::uint64_t prefix;
    std::size_t length;
    const char* name;
    int value;
    std::uint64_t hash;
  };

  // The first eight characters as an integer. Shorter names are read with overlapping loads that
  // together cover every character, so for one length equal prefixes mean equal names.
  static std::uint64_t Prefix(const char* data, std::size_t length) noexcept {
    std::uint64_t prefix = 0;
    if (length >= 8) {
      std::memcpy(&prefix, data, 8);
    } else if (length >= 4) {
      std::uint32_t low, high;
      std::memcpy(&low, data, 4);
      std::memcpy(&high, data + length - 4, 4);
      prefix = low | (static_cast<std::uint64_t>(high) << 32);
    } else if (length > 0) {
      const auto byte = [data](std::size_t i) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(data[i]));
      };
      prefix = byte(0) | (byte(length / 2) << 8) | (byte(length - 1) << 16);
    }
    return prefix;
  }
  static bool Matches(const Entry& entry, std::string_view name, std::uint64_t prefix) noexcept {
    return entry.length == name.size() && entry.prefix == prefix &&
           (name.size() <= 8 || std::memcmp(entry.name + 8, name.data() + 8, name.size() - 8) == 0);
  }
  static std::uint64_t Hash(const char* data, std::size_t length) noexcept;
  void Rehash();

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // positions in entries_; empty while entries_ is small
  std::size_t mask_ = 0;
};

}  // namespace qor::embedded::detail
