/*
 * Joins the pieces of a name into one string, kept in the object itself when it fits and otherwise
 * in an owned heap block; the last byte tells which, and the destructor goes by it.
 */
#include "FeatureName.h"

#include <algorithm>

#include "ObjectModel.m/src/CheckedNarrow.h"

namespace qor::embedded::detail {

FeatureName::FeatureName(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  auto copyInto = [&pieces](char* out) {
    for (std::string_view piece : pieces) out = std::copy(piece.begin(), piece.end(), out);
  };
  if (size <= kInside) {
    std::memset(bytes_, 0, sizeof bytes_);
    copyInto(bytes_);
    // The last byte counts the unused room, so a name of exactly kInside characters stores 0 here,
    // which also terminates it.
    bytes_[kInside] = static_cast<char>(kInside - size);
    return;
  }
  const auto length = CheckedNarrow<std::uint32_t>(size, "feature name too long");
  char* block = new char[size + 1];
  copyInto(block);
  block[size] = '\0';
  std::memcpy(bytes_, &block, sizeof block);
  std::memcpy(bytes_ + sizeof block, &length, sizeof length);
  std::memset(bytes_ + sizeof block + sizeof length, 0, kInside - sizeof block - sizeof length);
  bytes_[kInside] = kOutside;
}

FeatureName::FeatureName(FeatureName&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  std::memset(other.bytes_, 0, sizeof other.bytes_);
  // The source becomes an empty inside name, so only the new owner frees a block.
  other.bytes_[kInside] = static_cast<char>(kInside);
}

FeatureName::~FeatureName() {
  if (Outside()) delete[] Block();
}

}  // namespace qor::embedded::detail
