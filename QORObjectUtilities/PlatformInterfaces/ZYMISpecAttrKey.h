// The attribute key: the feature modeler's handle on one attribute of one feature. It lives in the
// feature; holding a key keeps the feature alive.
#pragma once

#include "ZYMVar.h"

extern const IID IID_ZYMISpecAttrKey;  // the interface's identifier

// The key of one attribute, as ZYMISpecAttrAccess::GetAttrKey hands it out.
class ZYMISpecAttrKey : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMISpecAttrKey);

 public:
  // The attribute's type; tk_list for a list attribute.
  virtual TCKind GetType() const = 0;
  // The type of a list's elements (tk_component for a list that owns its elements), or the type
  // itself for a single-valued attribute.
  virtual TCKind GetListType() const = 0;
  // The attribute's name; the text lives as long as the key.
  virtual const char* GetName() const = 0;
};

using ZYMISpecAttrKey_var = ZYMVar<ZYMISpecAttrKey>;  // casts on construction; empty when not offered
