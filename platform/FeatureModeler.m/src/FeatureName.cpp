#include "FeatureName.h"

#include <limits>
#include <stdexcept>

namespace qor::embedded::detail {

FeatureName::FeatureName(std::string_view text) {
  if (text.size() <= kInside) {
    std::memcpy(bytes_, text.data(), text.size());
    std::memset(bytes_ + text.size(), 0, kInside - text.size());
    bytes_[kInside] = static_cast<char>(kInside - text.size());
    return;
  }
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("feature name too long");
  char* block = new char[text.size() + 1];
  std::memcpy(block, text.data(), text.size());
  block[text.size()] = '\0';
  const auto length = static_cast<std::uint32_t>(text.size());
  std::memcpy(bytes_, &block, sizeof block);
  std::memcpy(bytes_ + sizeof block, &length, sizeof length);
  std::memset(bytes_ + sizeof block + sizeof length, 0, kInside - sizeof block - sizeof length);
  bytes_[kInside] = kOutside;
}

FeatureName::~FeatureName() {
  if (Outside()) delete[] Block();
}

}  // namespace qor::embedded::detail
