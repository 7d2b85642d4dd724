#include "ReferrerIndex.h"

namespace qor::embedded::detail {

std::ptrdiff_t ReferrerIndex::Find(const Attribute* attribute) const {
  if (positions_) {
    auto found = positions_->find(attribute);
    return found == positions_->end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }
  // Links are usually added and removed by the attribute that linked last: search from the back.
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].attribute == attribute) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void ReferrerIndex::Add(Attribute* attribute) {
  const std::ptrdiff_t position = Find(attribute);
  if (position >= 0) {
    ++entries_[static_cast<std::size_t>(position)].count;
    return;
  }
  entries_.push_back({attribute, 1});
  if (positions_) {
    positions_->emplace(attribute, entries_.size() - 1);
  } else if (entries_.size() > kTableThreshold) {
    positions_ = std::make_unique<std::unordered_map<const Attribute*, std::size_t>>();
    positions_->reserve(entries_.size() * 2);
    for (std::size_t i = 0; i < entries_.size(); ++i) positions_->emplace(entries_[i].attribute, i);
  }
}

bool ReferrerIndex::Remove(Attribute* attribute) {
  const std::ptrdiff_t position = Find(attribute);
  if (position < 0) return false;
  if (--entries_[static_cast<std::size_t>(position)].count == 0) EraseAt(static_cast<std::size_t>(position));
  return true;
}

void ReferrerIndex::Erase(Attribute* attribute) {
  const std::ptrdiff_t position = Find(attribute);
  if (position >= 0) EraseAt(static_cast<std::size_t>(position));
}

int ReferrerIndex::Count(const Attribute* attribute) const {
  const std::ptrdiff_t position = Find(attribute);
  return position < 0 ? 0 : entries_[static_cast<std::size_t>(position)].count;
}

void ReferrerIndex::Clear() noexcept {
  entries_.clear();
  positions_.reset();
}

// A small index keeps the order in which links were made; a large one moves the last entry into
// the hole, so removal stays constant-time.
void ReferrerIndex::EraseAt(std::size_t position) {
  if (!positions_) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    return;
  }
  const std::size_t last = entries_.size() - 1;
  positions_->erase(entries_[position].attribute);
  if (position != last) {
    entries_[position] = entries_[last];
    (*positions_)[entries_[position].attribute] = position;
  }
  entries_.pop_back();
  if (entries_.size() <= kTableThreshold / 2) positions_.reset();
}

}  // namespace qor::embedded::detail
