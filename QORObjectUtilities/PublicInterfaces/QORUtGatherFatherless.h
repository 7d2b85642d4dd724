// Receives the display name of each fatherless feature that
// QORUtSpecManagement::GetFatherlessFeatureCount counts. Derive from it and implement Gather.
#pragma once

#include "QORSpecUtilitiesExport.h"
#include "ZYMUnicodeString.h"

// The callback of GetFatherlessFeatureCount: one call per counted feature.
class QOR_SPEC_EXPORT QORUtGatherFatherless {
 public:
  QORUtGatherFatherless() = default;
  virtual ~QORUtGatherFatherless();
  // Called once per counted feature, in the container's member order, after it is counted.
  virtual void Gather(const ZYMUnicodeString& displayName) = 0;
};
