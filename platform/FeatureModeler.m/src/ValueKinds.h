// The value kinds of an attribute and the shapes that store them, declared once. The modeler makes
// an attribute's storage from these tables, the consistency check compares an attribute's shape
// with them, and the model files take their type names from them. A new value kind is one row of
// kValueKinds, plus a shape row when its values need a C++ type of their own
// (docs/PLATFORM-BUDGET.md shows the lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "LinkList.h"
#include "QOREmbeddedModel.h"
#include "ZYMModelInterfaces.h"
#include "ZYMTypes.h"
#include "ZYMUnicodeString.h"

namespace qor::embedded::detail {

class Feature;

// A value of an attribute-reference attribute: a feature and the name of one of its attributes.
struct AttributeReference {
  Feature* feature = nullptr;  // a link, not a reference: the target's reverse index knows it
  std::string name;
};

// What an attribute holds, whether single or a list. The order is that of kValueKinds.
enum class ValueKind : std::uint8_t {
  kBoolean,  // stored as 0 or 1
  kInteger,
  kReal,
  kString,
  kOctets,           // always a byte list
  kFeature,          // a link to a feature
  kComponent,        // a link to a feature that this feature owns
  kExternal,         // a strong reference to a linkable object
  kAttrRef,          // a link to a feature plus an attribute name
  kLast = kAttrRef,  // a new kind goes before this, which then names it
};

// How an attribute's value is stored: one shape per C++ type, single or list. The shape is fixed
// when the attribute is created and never changes. The order is that of Shapes below.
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
  kLast = kAttrRefs,  // a new shape goes before this, which then names it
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

// One row of the value kinds.
struct ValueKindRow {
  ValueKind kind;
  TCKind typeCode;       // the schema's type code of a value (a list's element type)
  const char* fileName;  // the model file's name of the type code
  StoredAs single;       // the shape of a single value
  StoredAs list;         // the shape of a list
  bool links;            // its targets know the attribute through their reverse index
  bool holdsObjects;     // its values hold other objects (features or external objects)
};

// clang-format off
inline constexpr ValueKindRow kValueKinds[] = {
    // kind                typeCode       fileName      single                list                   links  holdsObjects
    {ValueKind::kBoolean,   tk_boolean,    "boolean",    StoredAs::kInteger,   StoredAs::kIntegers,   false, false},
    {ValueKind::kInteger,   tk_long,       "long",       StoredAs::kInteger,   StoredAs::kIntegers,   false, false},
    {ValueKind::kReal,      tk_double,     "double",     StoredAs::kReal,      StoredAs::kReals,      false, false},
    {ValueKind::kString,    tk_string,     "string",     StoredAs::kString,    StoredAs::kStrings,    false, false},
    {ValueKind::kOctets,    tk_octet,      "octet",      StoredAs::kOctets,    StoredAs::kOctets,     false, false},
    {ValueKind::kFeature,   tk_specobject, "specobject", StoredAs::kLink,      StoredAs::kLinks,      true,  true},
    {ValueKind::kComponent, tk_component,  "component",  StoredAs::kLink,      StoredAs::kLinks,      true,  true},
    {ValueKind::kExternal,  tk_external,   "external",   StoredAs::kExternal,  StoredAs::kExternals,  false, true},
    {ValueKind::kAttrRef,   tk_attrref,    "attrref",    StoredAs::kAttrRef,   StoredAs::kAttrRefs,   true,  true},
};
// clang-format on

// The row of kind: rows sit in the order of the enumeration (checked below).
constexpr const ValueKindRow& RowOf(ValueKind kind) noexcept { return kValueKinds[static_cast<std::size_t>(kind)]; }
// The row whose type code is type, or null: tk_list and the codes that are no value have none.
constexpr const ValueKindRow* RowOfTypeCode(TCKind type) noexcept {
  for (const ValueKindRow& row : kValueKinds) {
    if (row.typeCode == type) return &row;
  }
  return nullptr;
}
// The row of the model file's type name, or null.
constexpr const ValueKindRow* RowOfFileName(std::string_view name) noexcept {
  for (const ValueKindRow& row : kValueKinds) {
    if (name == row.fileName) return &row;
  }
  return nullptr;
}
// The schema's type code that stands for a list, and its name in the model files.
inline constexpr TCKind kListTypeCode = tk_list;
inline constexpr const char* kListFileName = "list";

// The row of an attribute described by type and elementType (elementType only for a list), or
// null when the description names no value kind.
constexpr const ValueKindRow* RowOfSchema(TCKind type, TCKind elementType) noexcept {
  return RowOfTypeCode(type == kListTypeCode ? elementType : type);
}
// The kind of the attribute that schema describes. Schemas are validated (IsValidAttribute) before
// attributes are made from them or their values read, so every description has a row.
inline ValueKind KindOf(const AttributeSchema& schema) noexcept {
  const ValueKindRow* row = RowOfSchema(schema.type, schema.elementType);
  return row ? row->kind : ValueKind::kInteger;
}
// Whether values of kind hold other objects: links to features, or external objects. A removal
// reads only the attributes of such kinds.
constexpr bool HoldsObjects(ValueKind kind) noexcept { return RowOf(kind).holdsObjects; }
// The shape that holds a value of kind, single or list.
constexpr StoredAs ShapeOf(ValueKind kind, bool list) noexcept { return list ? RowOf(kind).list : RowOf(kind).single; }

// One shape: its C++ type, and whether the value lives in the attribute's 8-byte slot (else in a
// block of its own that the slot points at, made on the first write).
template <StoredAs As, class T, bool Inline>
struct Shape {
  static constexpr StoredAs kAs = As;
  using type = T;
  static constexpr bool kInline = Inline;
};
template <class... Rows>
struct ShapeTable {
  static constexpr std::size_t kCount = sizeof...(Rows);
};

// clang-format off
using Shapes = ShapeTable<
    //    shape                C++ type                              in the slot
    Shape<StoredAs::kInteger,   int,                                  true>,
    Shape<StoredAs::kReal,      double,                               true>,
    Shape<StoredAs::kString,    ZYMUnicodeString,                     false>,
    Shape<StoredAs::kLink,      Feature*,                             true>,
    Shape<StoredAs::kExternal,  ZYMILinkableObject_var,               true>,
    Shape<StoredAs::kAttrRef,   AttributeReference,                   false>,
    Shape<StoredAs::kIntegers,  std::vector<int>,                     false>,
    Shape<StoredAs::kReals,     std::vector<double>,                  false>,
    Shape<StoredAs::kStrings,   std::vector<ZYMUnicodeString>,        false>,
    Shape<StoredAs::kOctets,    std::vector<std::uint8_t>,            false>,
    Shape<StoredAs::kLinks,     ListOf<Feature*>,                     false>,
    Shape<StoredAs::kExternals, std::vector<ZYMILinkableObject_var>,  false>,
    Shape<StoredAs::kAttrRefs,  ListOf<AttributeReference>,           false>>;
// clang-format on

// The shape row whose C++ type is T (StoredType<T>::kAs, ::kInline).
template <class T, class Table = Shapes>
struct ShapeOfType;
template <class T, class Row, class... Rows>
struct ShapeOfType<T, ShapeTable<Row, Rows...>>
    : std::conditional_t<std::is_same_v<T, typename Row::type>, Row, ShapeOfType<T, ShapeTable<Rows...>>> {};
template <class T>
using StoredType = ShapeOfType<T>;

// Calls use with std::type_identity of the C++ type of shape and returns what it returns (use
// returns the same type for every shape). One comparison per row, which the compiler makes a
// jump table; the last row answers for anything the others do not, as every shape has a row.
template <class Use, class Row, class... Rows>
decltype(auto) WithShapeIn(ShapeTable<Row, Rows...>, StoredAs shape, Use&& use) {
  if constexpr (sizeof...(Rows) == 0) {
    return use(std::type_identity<typename Row::type>());
  } else {
    if (shape == Row::kAs) return use(std::type_identity<typename Row::type>());
    return WithShapeIn(ShapeTable<Rows...>(), shape, use);
  }
}
template <class Use>
decltype(auto) WithShape(StoredAs shape, Use&& use) {
  return WithShapeIn(Shapes(), shape, use);
}

// The tables hold together: each row sits at its enumerator's place, each shape has one C++
// type, and every value's C++ type fits the slot or is reached through a block pointer.
template <class... Rows>
constexpr bool ShapesInOrder(ShapeTable<Rows...>) {
  std::size_t place = 0;
  return ((static_cast<std::size_t>(Rows::kAs) == place++) && ...) &&
         ((std::is_same_v<typename ShapeOfType<typename Rows::type>::type, typename Rows::type> &&
           ShapeOfType<typename Rows::type>::kAs == Rows::kAs) &&
          ...);
}
static_assert(ShapesInOrder(Shapes()), "one shape row per StoredAs, in its order, one C++ type each");
static_assert(Shapes::kCount == static_cast<std::size_t>(StoredAs::kLast) + 1, "a shape without a row");
constexpr bool KindsInOrder() {
  for (std::size_t i = 0; i < std::size(kValueKinds); ++i) {
    if (static_cast<std::size_t>(kValueKinds[i].kind) != i) return false;
    if (RowOfTypeCode(kValueKinds[i].typeCode) != &kValueKinds[i]) return false;  // one row per type code
    if (RowOfFileName(kValueKinds[i].fileName) != &kValueKinds[i]) return false;  // one row per file name
    if (kValueKinds[i].typeCode == kListTypeCode) return false;
  }
  return std::size(kValueKinds) == static_cast<std::size_t>(ValueKind::kLast) + 1;
}
static_assert(KindsInOrder(), "one value-kind row per ValueKind, in its order, with a type code and name of its own");

}  // namespace qor::embedded::detail
