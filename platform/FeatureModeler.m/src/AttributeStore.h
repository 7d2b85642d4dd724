// A feature's attributes at fixed addresses (the keys that the modeler hands out point at them):
// the schema's attributes in one block made with the feature, and each attribute added at run
// time in a block of its own. Each block starts with the head that its attributes find their
// owner and description through. Positions number the schema's attributes first, in schema
// order, then the added ones in the order they were added.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Attribute.h"
#include "QOREmbeddedModel.h"
#include "StartupCatalog.h"

namespace qor::embedded::detail {

class AttributeStore {
 public:
  // Makes one attribute of owner for each of schema's descriptions; schema outlives the store.
  AttributeStore(Feature* owner, const std::vector<AttributeSchema>& schema);
  AttributeStore(const AttributeStore&) = delete;
  AttributeStore& operator=(const AttributeStore&) = delete;
  ~AttributeStore();

  std::size_t size() const noexcept { return schema_.size() + (added_ ? added_->blocks.size() : 0); }
  // The schema's attributes come first: positions below this count.
  std::size_t SchemaCount() const noexcept { return schema_.size(); }
  Attribute& operator[](std::size_t position) noexcept {
    return position < schema_.size() ? schema_[position] : *added_->blocks[position - schema_.size()];
  }
  const Attribute& operator[](std::size_t position) const noexcept {
    return position < schema_.size() ? schema_[position] : *added_->blocks[position - schema_.size()];
  }
  // A new attribute of owner after every other, described by a copy of spec; spec's name must be
  // new to the feature. Nothing changes when it fails.
  Attribute& Add(Feature* owner, const AttributeSchema& spec);
  // The position of the added attribute named name, or -1.
  int FindAdded(std::string_view name) const noexcept { return added_ ? added_->index.Find(name) : -1; }

  // Visits the attributes by position.
  template <class Store, class Value>
  class Iterator {
   public:
    Iterator(Store* store, std::size_t position) noexcept : store_(store), position_(position) {}
    Value& operator*() const noexcept { return (*store_)[position_]; }
    Iterator& operator++() noexcept {
      ++position_;
      return *this;
    }
    bool operator!=(const Iterator& other) const noexcept { return position_ != other.position_; }

   private:
    Store* store_;
    std::size_t position_;
  };
  Iterator<AttributeStore, Attribute> begin() noexcept { return {this, 0}; }
  Iterator<AttributeStore, Attribute> end() noexcept { return {this, size()}; }
  Iterator<const AttributeStore, const Attribute> begin() const noexcept { return {this, 0}; }
  Iterator<const AttributeStore, const Attribute> end() const noexcept { return {this, size()}; }

  // The consistency check's test hooks read which block an attribute is in.
  friend class ConsistencyCheck;

 private:
  // A block of count attributes of owner described by specs[0..count) (AttributeBlock); its
  // attributes.
  static std::span<Attribute> MakeBlock(Feature* owner, const AttributeSchema* specs, std::size_t count);
  // Destroys a block's attributes and its head, and gives the block back.
  static void DestroyBlock(std::span<Attribute> attributes) noexcept;

  std::span<Attribute> schema_;
  // The attributes added at run time, made on the first addition.
  struct Added {
    std::deque<AttributeSchema> specs;  // stable: the blocks' heads point at them
    AttributeIndex index;               // views into specs[i].name -> position in the store
    std::vector<Attribute*> blocks;     // blocks of one, in the order of specs
  };
  std::unique_ptr<Added> added_;
};

}  // namespace qor::embedded::detail
