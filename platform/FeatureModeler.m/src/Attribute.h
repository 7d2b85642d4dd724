// One attribute of one feature. It is also the attribute's key: the key object lives inside the
// feature, shares the feature's reference count (holding a key keeps the feature alive), and is
// created with the attribute, so a key lookup allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "ObjectStorage.h"
#include "QOREmbeddedModel.h"
#include "ValueKinds.h"
#include "ZYMISpecAttrKey.h"
#include "ZYMModelInterfaces.h"
#include "ZYMUnicodeString.h"

namespace qor::embedded::detail {

class Feature;
class ConsistencyCheck;

// The head of a block of attributes: the feature that owns them and their descriptions, one per
// attribute in block order. A feature's schema attributes share one block; each attribute added at
// run time has a block of its own. An attribute finds the head from its place in the block, so it
// keeps neither its owner nor its description.
struct AttributeBlockHead {
  Feature* owner;
  const AttributeSchema* specs;
};

class Attribute final : public ZYMISpecAttrKey {
 public:
  // The attribute at place of a block whose head comes just before the block's first attribute;
  // spec (the head's specs[place]) outlives the attribute.
  Attribute(std::uint32_t place, const AttributeSchema& spec) noexcept;
  Attribute(const Attribute&) = delete;
  Attribute& operator=(const Attribute&) = delete;
  ~Attribute() override;

  // The key's base operations: its own identity, the feature's reference count.
  HRESULT QueryInterface(const IID& iid, void** out) override;
  HRESULT QueryInterface(const char* interfaceName, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  const ZYMMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  int IsAKindOf(const char* className) const override;
  ZYMBaseUnknown* GetImpl(int flag = 0) const override;

  TCKind GetType() const override;
  TCKind GetListType() const override;
  const char* GetName() const override;

  // The meta class shared by every key: a key is recognised by it.
  static const ZYMMetaClass* KeyMeta();

  Feature* Owner() const noexcept { return Head().owner; }
  // The modeler's own reads of the key: they do not count as operations of the platform.
  const std::string& Name() const noexcept { return Schema().name; }
  const AttributeSchema& Schema() const noexcept { return Head().specs[place_]; }
  int AccessKind() const noexcept { return Schema().kind; }
  ValueKind Kind() const noexcept { return kind_; }
  bool IsList() const noexcept { return list_; }
  // Feature-valued kinds: their targets know this attribute through their reverse index.
  bool Links() const noexcept { return RowOf(kind_).links; }
  bool IsComponent() const noexcept { return kind_ == ValueKind::kComponent; }

  // Whether the attribute holds a value: a single value written and not unset, or a list written.
  bool Assigned() const noexcept { return assigned_; }
  void SetAssigned(bool assigned) noexcept { assigned_ = assigned; }

  // The storage shape in place, and whether it is T's.
  StoredAs Stored() const noexcept { return stored_; }
  template <class T>
  bool Holds() const noexcept {
    return stored_ == StoredType<T>::kAs;
  }
  // The stored value, which must be of type T (Holds<T>()). A string, list or attribute reference
  // never written reads as the empty value; the writable form makes its block on first need.
  template <class T>
  const T& Value() const noexcept {
    if constexpr (StoredType<T>::kInline) {
      return slot_.As<T>();
    } else {
      const T* block = slot_.As<T*>();
      return block ? *block : EmptyValue<T>();
    }
  }
  template <class T>
  T& Value() {
    if constexpr (StoredType<T>::kInline) {
      return slot_.As<T>();
    } else {
      T*& block = slot_.As<T*>();
      if (!block) block = new T();
      return *block;
    }
  }
  // Calls visit with the stored value (const when the attribute is const) and returns what it
  // returns. The writable form makes the value's block on first need, as Value does.
  template <class Visit>
  decltype(auto) VisitValue(Visit&& visit) const {
    return VisitIn(*this, visit);
  }
  template <class Visit>
  decltype(auto) VisitValue(Visit&& visit) {
    return VisitIn(*this, visit);
  }

  // Puts the empty value of the attribute's kind in place (giving back any block) and marks it
  // unassigned. Does not touch links: callers drop them first.
  void ResetStorage() noexcept;

  // The model files read an attribute's schema without counting an operation.
  friend class ModelFileAccess;
  // The consistency check's test hooks break a block's head and an attribute's shape.
  friend class ConsistencyCheck;

 private:
  // Out of line and cold, so that the reads that find a value stay small enough to inline.
  template <class T>
  [[gnu::cold, gnu::noinline]] static const T& EmptyValue() noexcept {
    static const T empty{};
    return empty;
  }
  template <class Self, class Visit>
  static decltype(auto) VisitIn(Self& self, Visit& visit) {
    return WithShape(self.stored_, [&self, &visit](auto shape) -> decltype(auto) {
      return visit(self.template Value<typename decltype(shape)::type>());
    });
  }
  // The head of the block this attribute sits in, found from its place there (AttributeBlock).
  const AttributeBlockHead& Head() const noexcept;
  // Puts the empty value of the shape in the slot, over nothing.
  void MakeEmpty() noexcept;
  // Ends the value in the slot (and gives back its block).
  void DestroyValue() noexcept;

  // An inline value, or the pointer to the value's block (null: never written).
  ValueSlot<8, 8> slot_;
  std::uint32_t place_;  // index in the block
  ValueKind kind_;
  bool list_;
  StoredAs stored_;
  bool assigned_ = false;
};

// Every attribute of every feature pays for these fields: the place and the four one-byte fields
// fill the word after the slot (docs/PLATFORM-BUDGET.md).
static_assert(sizeof(Attribute) == 24, "an attribute is its key's table pointer, its slot and one word");

// A block of attributes: its head, then the attributes in place order.
using AttributeBlock = TrailingArrays<AttributeBlockHead, Attribute>;

inline const AttributeBlockHead& Attribute::Head() const noexcept { return *AttributeBlock::HeadOf(this, place_); }

}  // namespace qor::embedded::detail
