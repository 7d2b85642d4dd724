#include "AttributeStore.h"

#include <new>

namespace qor::embedded::detail {

AttributeStore::AttributeStore(Feature* owner, const std::vector<AttributeSchema>& schema) {
  if (schema.empty()) return;
  static_assert(alignof(Attribute) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  schema_ = static_cast<Attribute*>(::operator new(sizeof(Attribute) * schema.size()));
  std::size_t made = 0;
  try {
    for (; made < schema.size(); ++made) new (schema_ + made) Attribute(owner, &schema[made]);
  } catch (...) {
    DestroySchema(made);
    throw;
  }
  schemaCount_ = made;
}

AttributeStore::~AttributeStore() {
  // In position order, as they were made.
  DestroySchema(schemaCount_);
  added_.reset();
}

Attribute& AttributeStore::Add(Feature* owner, const AttributeSchema* spec) {
  if (!added_) added_ = std::make_unique<std::deque<Attribute>>();
  return added_->emplace_back(owner, spec);
}

void AttributeStore::DestroySchema(std::size_t count) noexcept {
  if (!schema_) return;
  for (std::size_t i = 0; i < count; ++i) schema_[i].~Attribute();
  ::operator delete(schema_);
  schema_ = nullptr;
}

}  // namespace qor::embedded::detail
