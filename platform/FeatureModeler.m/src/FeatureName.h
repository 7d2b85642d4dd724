// A feature's name in 16 bytes: a name of up to 15 characters is kept inside, a longer one in a
// block of its exact size. Every feature keeps its name for life, so the half of std::string's
// 32 bytes that only serve growth would be spent on each feature for nothing.
//
// Layout: inside, the characters come first and the last byte holds 15 minus the length (so a
// name of 15 characters ends with the zero that terminates it); outside, the first eight bytes
// hold the block's address, the next four its length, and the last byte is kOutside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace qor::embedded::detail {

class FeatureName {
 public:
  // The pieces one after the other, without a string in between. Raises std::length_error for a
  // name of 2^32 characters or more.
  explicit FeatureName(std::initializer_list<std::string_view> pieces);
  explicit FeatureName(std::string_view text) : FeatureName({text}) {}
  // Takes other's block; other is left the empty name.
  FeatureName(FeatureName&& other) noexcept;
  FeatureName(const FeatureName&) = delete;
  FeatureName& operator=(const FeatureName&) = delete;
  ~FeatureName();

  std::string_view View() const noexcept {
    if (!Outside()) return {bytes_, kInside - static_cast<std::size_t>(bytes_[kInside])};
    return {Block(), Length()};
  }
  // The name with a terminating zero.
  const char* CStr() const noexcept { return Outside() ? Block() : bytes_; }

 private:
  static constexpr std::size_t kInside = 15;
  static constexpr char kOutside = static_cast<char>(0x80);

  bool Outside() const noexcept { return bytes_[kInside] == kOutside; }
  const char* Block() const noexcept {
    const char* block = nullptr;
    std::memcpy(&block, bytes_, sizeof block);
    return block;
  }
  std::size_t Length() const noexcept {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes_ + sizeof(char*), sizeof length);
    return length;
  }

  alignas(8) char bytes_[16];
};

static_assert(sizeof(FeatureName) == 16);

}  // namespace qor::embedded::detail
