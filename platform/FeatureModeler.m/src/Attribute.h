// One attribute of one feature. It is also the attribute's key: the key object lives inside the
// feature, shares the feature's reference count (holding a key keeps the feature alive), and is
// created with the attribute, so a key lookup allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "LinkList.h"
#include "QOREmbeddedModel.h"
#include "ZYMISpecAttrKey.h"
#include "ZYMModelInterfaces.h"
#include "ZYMUnicodeString.h"

namespace qor::embedded::detail {

class Feature;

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

// The storage of a value: one alternative per kind, single or list. The alternative is fixed when
// the attribute is created and never changes.
using AttributeValue =
    std::variant<int, double, ZYMUnicodeString, Feature*, ZYMILinkableObject_var, AttributeReference, std::vector<int>,
                 std::vector<double>, std::vector<ZYMUnicodeString>, std::vector<std::uint8_t>, ListOf<Feature*>,
                 std::vector<ZYMILinkableObject_var>, ListOf<AttributeReference>>;
// A link list's front offset fits in the room that the largest single value takes anyway.
static_assert(sizeof(ListOf<Feature*>) <= sizeof(AttributeReference));

class Attribute final : public ZYMISpecAttrKey {
 public:
  // spec outlives the attribute: it sits in the feature's start-up or in the feature itself.
  Attribute(Feature* owner, const AttributeSchema* spec);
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

  Feature* Owner() const noexcept { return owner_; }
  // The modeler's own reads of the key: they do not count as operations of the platform.
  const std::string& Name() const noexcept { return spec_->name; }
  const AttributeSchema& Schema() const noexcept { return *spec_; }
  int AccessKind() const noexcept { return spec_->kind; }
  ValueKind Kind() const noexcept { return kind_; }
  bool IsList() const noexcept { return spec_->type == tk_list; }
  // Feature-valued kinds: their targets know this attribute through their reverse index.
  bool Links() const noexcept {
    return kind_ == ValueKind::kFeature || kind_ == ValueKind::kComponent || kind_ == ValueKind::kAttrRef;
  }
  bool IsComponent() const noexcept { return kind_ == ValueKind::kComponent; }

  // Puts the empty value of the attribute's kind in place and marks it unassigned. Does not
  // touch links: callers drop them first.
  void ResetStorage();

  AttributeValue value;

  // The model files read an attribute's schema without counting an operation.
  friend class ModelFileAccess;

 private:
  Feature* owner_;
  const AttributeSchema* spec_;
  ValueKind kind_;

 public:
  // Beside kind_, so that the two share one word (80 bytes an attribute instead of 88).
  bool assigned = false;
};

}  // namespace qor::embedded::detail
