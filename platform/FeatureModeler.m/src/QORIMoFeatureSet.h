// The marker interface of a part's feature set: the feature that gathers the part's features.
// It has no operations of its own; callers find it by name ("QORIMoFeatureSet") through the
// interface dictionary.
#pragma once

#include "ZYMBaseUnknown.h"
#include "ZYMVar.h"

extern const IID IID_QORIMoFeatureSet;  // the interface's identifier

class QORIMoFeatureSet : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(QORIMoFeatureSet);
};

using QORIMoFeatureSet_var = ZYMVar<QORIMoFeatureSet>;
