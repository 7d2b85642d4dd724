#include "AttributeStore.h"

#include <cstdint>
#include <new>

namespace qor::embedded::detail {
namespace {

std::byte* BlockOf(Attribute* first) noexcept {
  return reinterpret_cast<std::byte*>(first) - sizeof(AttributeBlockHead);
}

}  // namespace

AttributeStore::AttributeStore(Feature* owner, const std::vector<AttributeSchema>& schema) {
  if (schema.empty()) return;
  schema_ = MakeBlock(owner, schema.data(), schema.size());
  schemaCount_ = schema.size();
}

AttributeStore::~AttributeStore() {
  // In position order, as they were made.
  if (schema_) DestroyBlock(schema_, schemaCount_);
  if (added_) {
    for (Attribute* attribute : added_->blocks) DestroyBlock(attribute, 1);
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
    made = MakeBlock(owner, &kept, 1);
    added_->blocks.back() = made;
    added_->index.Insert(kept.name, position);
  } catch (...) {
    // Back to the state before the call: no spec, no block, no index entry.
    if (placed) added_->blocks.pop_back();
    if (made) DestroyBlock(made, 1);
    added_->specs.pop_back();
    throw;
  }
  return *made;
}

Attribute* AttributeStore::MakeBlock(Feature* owner, const AttributeSchema* specs, std::size_t count) {
  static_assert(alignof(Attribute) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  auto* block = static_cast<std::byte*>(::operator new(sizeof(AttributeBlockHead) + sizeof(Attribute) * count));
  new (block) AttributeBlockHead{owner, specs};
  auto* first = reinterpret_cast<Attribute*>(block + sizeof(AttributeBlockHead));
  // Making an attribute allocates nothing (values get their blocks on first write), so nothing
  // below can fail.
  for (std::size_t i = 0; i < count; ++i) new (first + i) Attribute(static_cast<std::uint32_t>(i), specs[i]);
  return first;
}

void AttributeStore::DestroyBlock(Attribute* first, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) first[i].~Attribute();
  ::operator delete(BlockOf(first));
}

}  // namespace qor::embedded::detail
