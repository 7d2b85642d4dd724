// Matchers and stagings for feature-valued attributes of MockSpecObject.
#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "MockSpecObject.h"

namespace qor::test {

// A handle (or pointer) that designates object; Designates(nullptr) matches an empty handle.
MATCHER_P(Designates, object, "designates the expected object") {
  return ZYMBaseUnknown_var::equal_to(arg.get(), object);
}

inline ::testing::Matcher<const char*> Named(const char* name) {
  return ::testing::Matcher<const char*>(::testing::StrEq(name));
}
inline ::testing::Matcher<ZYMISpecAttrKey*> ByKey(ZYMISpecAttrKey* key) {
  return ::testing::Matcher<ZYMISpecAttrKey*>(key);
}

// A new platform list holding items, for the caller to delete.
inline ZYMListValZYMBaseUnknown_var* NewListOf(const std::vector<ZYMBaseUnknown_var>& items) {
  auto* list = new ZYMListValZYMBaseUnknown_var();
  for (const ZYMBaseUnknown_var& item : items) list->Append(item);
  return list;
}

// The attribute `name` of feature holds value (or nothing) as its single value.
inline void HoldsFeature(MockSpecObject& feature, const char* name, MockSpecObject* value) {
  ON_CALL(feature, GetSpecObject(::testing::StrEq(name), 0))
      .WillByDefault([value](const char*, int) -> ZYMISpecObject* { return value ? NewReference(*value) : nullptr; });
}

// The list attribute `name` of feature holds items, read by name or by key (any key).
inline void HoldsList(MockSpecObject& feature, const char* name, const std::vector<ZYMBaseUnknown_var>& items) {
  ON_CALL(feature, GetListSpecObject(Named(name), ::testing::_)).WillByDefault([items](const char*, int) {
    return NewListOf(items);
  });
  ON_CALL(feature, GetListSpecObject(::testing::Matcher<ZYMISpecAttrKey*>(::testing::_), ::testing::_))
      .WillByDefault([items](ZYMISpecAttrKey*, int) { return NewListOf(items); });
}

}  // namespace qor::test
