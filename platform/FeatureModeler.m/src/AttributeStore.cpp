#include "AttributeStore.h"

#include <cstdint>

namespace qor::embedded::detail {

AttributeStore::AttributeStore(Feature* owner, const std::vector<AttributeSchema>& schema) {
  if (schema.empty()) return;
  schema_ = MakeBlock(owner, schema.data(), schema.size());
}

AttributeStore::~AttributeStore() {
  // In position order, as they were made.
  if (!schema_.empty()) DestroyBlock(schema_);
  if (added_) {
    for (Attribute* attribute : added_->blocks) DestroyBlock({attribute, 1});
  }
}

Attribute& AttributeStore::Add(Feature* owner, const AttributeSchema& spec) {
  if (!added_) added_ = std::make_unique<Added>();
  const int position = static_cast<int>(size());
  const AttributeSchema& kept = added_->specs.emplace_back(spec);
  bool placed = false;
  Attribute* made = nullptr;
  try {
    added_->blocks.push_back(nullptr);  // the room first, so that a made block is always owned
    placed = true;
    made = MakeBlock(owner, &kept, 1).data();
    added_->blocks.back() = made;
    added_->index.Insert(kept.name, position);
  } catch (...) {
    // Back to the state before the call: no spec, no block, no index entry.
    if (placed) added_->blocks.pop_back();
    if (made) DestroyBlock({made, 1});
    added_->specs.pop_back();
    throw;
  }
  return *made;
}

std::span<Attribute> AttributeStore::MakeBlock(Feature* owner, const AttributeSchema* specs, std::size_t count) {
  const AttributeBlock::Counts counts{count};
  void* block = AttributeBlock::Allocate(counts);
  AttributeBlockHead* head = AttributeBlock::MakeHead(block, owner, specs);
  // Making an attribute allocates nothing (values get their blocks on first write), so nothing
  // below can fail.
  for (std::size_t i = 0; i < count; ++i) {
    AttributeBlock::MakeElement<0>(block, counts, i, static_cast<std::uint32_t>(i), specs[i]);
  }
  return {AttributeBlock::Start<0>(head, counts), count};
}

void AttributeStore::DestroyBlock(std::span<Attribute> attributes) noexcept {
  AttributeBlockHead* head = AttributeBlock::HeadOf(attributes.data(), 0);
  for (Attribute& attribute : attributes) attribute.~Attribute();
  head->~AttributeBlockHead();
  AttributeBlock::Free(head);
}

}  // namespace qor::embedded::detail
