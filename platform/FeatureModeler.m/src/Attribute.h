// One attribute of one feature. It is also the attribute's key: the key object lives inside the
// feature, shares the feature's reference count (holding a key keeps the feature alive), and is
// created with the attribute, so a key lookup allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "LinkList.h"
#include "QOREmbeddedModel.h"
#include "ZYMISpecAttrKey.h"
#include "ZYMModelInterfaces.h"
#include "ZYMUnicodeString.h"

namespace qor::embedded::detail {

class Feature;
class ConsistencyCheck;

// A value of an attribute-reference attribute: a feature and the name of one of its attributes.
struct AttributeReference {
  Feature* feature = nullptr;  // a link, not a reference: the target's reverse index knows it
  std::string name;
};

// What an attribute holds, whether single or a list.
enum class ValueKind : std::uint8_t {
  kBoolean,  // stored as 0 or 1
  kInteger,
  kReal,
  kString,
  kOctets,     // always a byte list
  kFeature,    // a link to a feature
  kComponent,  // a link to a feature that this feature owns
  kExternal,   // a strong reference to a linkable object
  kAttrRef,    // a link to a feature plus an attribute name
};

// The kind of an attribute described by spec (a valid description).
ValueKind KindOf(const AttributeSchema& spec);
// Whether values of kind hold other objects: links to features, or external objects.
constexpr bool HoldsObjects(ValueKind kind) noexcept {
  return kind == ValueKind::kFeature || kind == ValueKind::kComponent || kind == ValueKind::kAttrRef ||
         kind == ValueKind::kExternal;
}

// The list storage of each element type: links are kept in a LinkList, so that removing them one
// by one from the front is linear; every other value in a plain vector.
template <class T>
struct ListStorage {
  using type = std::vector<T>;
};
template <>
struct ListStorage<Feature*> {
  using type = LinkList<Feature*>;
};
template <>
struct ListStorage<AttributeReference> {
  using type = LinkList<AttributeReference>;
};
template <class T>
using ListOf = typename ListStorage<T>::type;

// How an attribute's value is stored: one shape per kind, single or list. The shape is fixed when
// the attribute is created and never changes.
enum class StoredAs : std::uint8_t {
  kInteger,
  kReal,
  kString,
  kLink,
  kExternal,
  kAttrRef,
  kIntegers,
  kReals,
  kStrings,
  kOctets,
  kLinks,
  kExternals,
  kAttrRefs,
};

// The C++ type of each shape. Scalars, links and external objects live in the attribute's 8-byte
// slot; strings, lists and attribute references in a block of their own that the slot points at,
// made on the first write (an attribute that was never written costs nothing more).
template <class T>
struct StoredType;
template <StoredAs As, bool Inline>
struct StoredTypeIs {
  static constexpr StoredAs kAs = As;
  static constexpr bool kInline = Inline;
};
template <>
struct StoredType<int> : StoredTypeIs<StoredAs::kInteger, true> {};
template <>
struct StoredType<double> : StoredTypeIs<StoredAs::kReal, true> {};
template <>
struct StoredType<ZYMUnicodeString> : StoredTypeIs<StoredAs::kString, false> {};
template <>
struct StoredType<Feature*> : StoredTypeIs<StoredAs::kLink, true> {};
template <>
struct StoredType<ZYMILinkableObject_var> : StoredTypeIs<StoredAs::kExternal, true> {};
template <>
struct StoredType<AttributeReference> : StoredTypeIs<StoredAs::kAttrRef, false> {};
template <>
struct StoredType<std::vector<int>> : StoredTypeIs<StoredAs::kIntegers, false> {};
template <>
struct StoredType<std::vector<double>> : StoredTypeIs<StoredAs::kReals, false> {};
template <>
struct StoredType<std::vector<ZYMUnicodeString>> : StoredTypeIs<StoredAs::kStrings, false> {};
template <>
struct StoredType<std::vector<std::uint8_t>> : StoredTypeIs<StoredAs::kOctets, false> {};
template <>
struct StoredType<ListOf<Feature*>> : StoredTypeIs<StoredAs::kLinks, false> {};
template <>
struct StoredType<std::vector<ZYMILinkableObject_var>> : StoredTypeIs<StoredAs::kExternals, false> {};
template <>
struct StoredType<ListOf<AttributeReference>> : StoredTypeIs<StoredAs::kAttrRefs, false> {};

class Attribute;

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
  bool Links() const noexcept {
    return kind_ == ValueKind::kFeature || kind_ == ValueKind::kComponent || kind_ == ValueKind::kAttrRef;
  }
  bool IsComponent() const noexcept { return kind_ == ValueKind::kComponent; }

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
      return *std::launder(reinterpret_cast<const T*>(slot_));
    } else {
      const T* block = *std::launder(reinterpret_cast<T* const*>(slot_));
      return block ? *block : EmptyValue<T>();
    }
  }
  template <class T>
  T& Value() {
    if constexpr (StoredType<T>::kInline) {
      return *std::launder(reinterpret_cast<T*>(slot_));
    } else {
      T*& block = *std::launder(reinterpret_cast<T**>(slot_));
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
  // Calls use with std::type_identity of the C++ type of shape.
  template <class Use>
  static decltype(auto) WithShape(StoredAs shape, Use&& use) {
    switch (shape) {
      case StoredAs::kInteger:
        return use(std::type_identity<int>());
      case StoredAs::kReal:
        return use(std::type_identity<double>());
      case StoredAs::kString:
        return use(std::type_identity<ZYMUnicodeString>());
      case StoredAs::kLink:
        return use(std::type_identity<Feature*>());
      case StoredAs::kExternal:
        return use(std::type_identity<ZYMILinkableObject_var>());
      case StoredAs::kAttrRef:
        return use(std::type_identity<AttributeReference>());
      case StoredAs::kIntegers:
        return use(std::type_identity<std::vector<int>>());
      case StoredAs::kReals:
        return use(std::type_identity<std::vector<double>>());
      case StoredAs::kStrings:
        return use(std::type_identity<std::vector<ZYMUnicodeString>>());
      case StoredAs::kOctets:
        return use(std::type_identity<std::vector<std::uint8_t>>());
      case StoredAs::kLinks:
        return use(std::type_identity<ListOf<Feature*>>());
      case StoredAs::kExternals:
        return use(std::type_identity<std::vector<ZYMILinkableObject_var>>());
      case StoredAs::kAttrRefs:
        break;
    }
    return use(std::type_identity<ListOf<AttributeReference>>());
  }

  const AttributeBlockHead& Head() const noexcept {
    const Attribute* first = this - place_;
    return *std::launder(reinterpret_cast<const AttributeBlockHead*>(reinterpret_cast<const std::byte*>(first) -
                                                                     sizeof(AttributeBlockHead)));
  }
  // Puts the empty value of the shape in the slot, over nothing.
  void MakeEmpty() noexcept;
  // Ends the value in the slot (and gives back its block).
  void DestroyValue() noexcept;

  // An inline value, or the pointer to the value's block (null: never written).
  alignas(8) std::byte slot_[8];
  std::uint32_t place_;  // index in the block
  ValueKind kind_;
  bool list_;
  StoredAs stored_;

 public:
  // In the same word as the kind and the place (24 bytes an attribute).
  bool assigned = false;
};

// The public flag sits after the private fields so that it packs with them: 24 bytes an attribute
// (docs/PLATFORM-BUDGET.md).
static_assert(sizeof(Attribute) == 24, "assigned packs with the place and the kinds; see docs/PLATFORM-BUDGET.md");
static_assert(sizeof(AttributeBlockHead) % alignof(Attribute) == 0);

}  // namespace qor::embedded::detail
