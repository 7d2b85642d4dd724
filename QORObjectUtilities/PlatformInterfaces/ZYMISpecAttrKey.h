// The attribute key: the feature modeler's handle on one attribute of one feature. It lives in the
// feature; holding a key keeps the feature alive.
#pragma once

#include "ZYMVar.h"

class ZYMISpecAttrKey : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS();

 public:
  // The attribute's type; tk_list for a list attribute.
  virtual TCKind GetType() const = 0;
  // The type of a list's elements (tk_component for a list that owns its elements), or the type
  // itself for a single-valued attribute.
  virtual TCKind GetListType() const = 0;
  virtual const char* GetName() const = 0;
};

extern const IID IID_ZYMISpecAttrKey;
using ZYMISpecAttrKey_var = ZYMVar<ZYMISpecAttrKey>;
