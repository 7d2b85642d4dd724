#include "ReferrerIndex.h"

namespace qor::embedded::detail {

std::ptrdiff_t ReferrerIndex::Find(const Attribute* attribute) const {
  if (positions_) {
    auto found = positions_->find(attribute);
    return found == positions_->end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }
  // Links are usually added and removed by the attribute that linked last: search from the back.
  const std::span<const Entry> entries = Entries();
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (entries[i].attribute == attribute) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void ReferrerIndex::Add(Attribute* attribute) {
  const std::ptrdiff_t position = Find(attribute);
  if (position >= 0) {
    ++At(static_cast<std::size_t>(position)).count;
    return;
  }
  if (size_ == 0) {
    single_ = {attribute, 1};
    size_ = 1;
    return;
  }
  if (size_ == 1) {
    // The second entry: both move to the vector, whose room is made before anything changes.
    many_.reserve(4);
    many_.push_back(single_);
    single_ = {nullptr, 0};
  }
  many_.push_back({attribute, 1});
  size_ = many_.size();
  if (positions_) {
    positions_->emplace(attribute, many_.size() - 1);
  } else if (many_.size() > kTableThreshold) {
    positions_ = std::make_unique<std::unordered_map<const Attribute*, std::size_t>>();
    positions_->reserve(many_.size() * 2);
    for (std::size_t i = 0; i < many_.size(); ++i) positions_->emplace(many_[i].attribute, i);
  }
}

bool ReferrerIndex::Remove(Attribute* attribute) {
  const std::ptrdiff_t position = Find(attribute);
  if (position < 0) return false;
  if (--At(static_cast<std::size_t>(position)).count == 0) EraseAt(static_cast<std::size_t>(position));
  return true;
}

void ReferrerIndex::Erase(Attribute* attribute) {
  const std::ptrdiff_t position = Find(attribute);
  if (position >= 0) EraseAt(static_cast<std::size_t>(position));
}

int ReferrerIndex::Count(const Attribute* attribute) const {
  const std::ptrdiff_t position = Find(attribute);
  return position < 0 ? 0 : Entries()[static_cast<std::size_t>(position)].count;
}

void ReferrerIndex::Clear() noexcept {
  single_ = {nullptr, 0};
  size_ = 0;
  many_.clear();
  positions_.reset();
}

// A small index keeps the order in which links were made; a large one moves the last entry into
// the hole, so removal stays constant-time. One entry left goes back into the index itself (the
// vector keeps its capacity for the next time).
void ReferrerIndex::EraseAt(std::size_t position) {
  if (size_ == 1) {
    single_ = {nullptr, 0};
    size_ = 0;
    return;
  }
  if (!positions_) {
    many_.erase(many_.begin() + static_cast<std::ptrdiff_t>(position));
  } else {
    const std::size_t last = many_.size() - 1;
    positions_->erase(many_[position].attribute);
    if (position != last) {
      many_[position] = many_[last];
      (*positions_)[many_[position].attribute] = position;
    }
    many_.pop_back();
    if (many_.size() <= kTableThreshold / 2) positions_.reset();
  }
  size_ = many_.size();
  if (size_ == 1) {
    single_ = many_.front();
    many_.clear();
  }
}

}  // namespace qor::embedded::detail
