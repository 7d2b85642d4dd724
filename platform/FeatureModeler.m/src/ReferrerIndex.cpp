#include "ReferrerIndex.h"

namespace qor::embedded::detail {

std::ptrdiff_t ReferrerIndex::Find(const Attribute* attribute) const {
  if (HasMany() && many_->positions) {
    const auto& positions = *many_->positions;
    auto found = positions.find(attribute);
    return found == positions.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }
  // Links are usually added and removed by the attribute that linked last: search from the back.
  const std::span<const Entry> entries = Entries();
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (entries[i].attribute == attribute) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void ReferrerIndex::AddToMany(Attribute* attribute) {
  const std::ptrdiff_t position = Find(attribute);
  if (position >= 0) {
    ++At(static_cast<std::size_t>(position)).count;
    return;
  }
  if (Empty()) {
    single_ = {attribute, 1};
    return;
  }
  if (!HasMany()) {
    // The second entry: both move to the vector, whose room is made before anything changes.
    if (!many_) many_ = std::make_unique<Many>();
    many_->entries.reserve(4);
    many_->entries.push_back(single_);
    single_ = {nullptr, 0};
  }
  std::vector<Entry>& entries = many_->entries;
  entries.push_back({attribute, 1});
  auto& positions = many_->positions;
  if (positions) {
    positions->emplace(attribute, entries.size() - 1);
  } else if (entries.size() > kTableThreshold) {
    positions = std::make_unique<std::unordered_map<const Attribute*, std::size_t>>();
    positions->reserve(entries.size() * 2);
    for (std::size_t i = 0; i < entries.size(); ++i) positions->emplace(entries[i].attribute, i);
  }
}

bool ReferrerIndex::RemoveFromMany(Attribute* attribute) {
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
  if (many_) {
    many_->entries.clear();
    many_->positions.reset();
  }
}

// A small index keeps the order in which links were made; a large one moves the last entry into
// the hole, so removal stays constant-time. One entry left goes back into the index itself (the
// block and its vector's capacity stay for the next time).
void ReferrerIndex::EraseAt(std::size_t position) {
  if (!HasMany()) {
    single_ = {nullptr, 0};
    return;
  }
  std::vector<Entry>& entries = many_->entries;
  auto& positions = many_->positions;
  if (!positions) {
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
  } else {
    const std::size_t last = entries.size() - 1;
    positions->erase(entries[position].attribute);
    if (position != last) {
      entries[position] = entries[last];
      (*positions)[entries[position].attribute] = position;
    }
    entries.pop_back();
    if (entries.size() <= kTableThreshold / 2) positions.reset();
  }
  if (entries.size() == 1) {
    single_ = entries.front();
    entries.clear();
  }
}

}  // namespace qor::embedded::detail
