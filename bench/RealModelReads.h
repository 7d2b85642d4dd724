// The largest real model (a FreeCAD document of freecad-common imported by qor-model; see
// docs/REAL-MODELS.md) and one read of every attribute of every feature, through the library's
// services or through attribute-access interfaces the caller already holds. The RealModel
// benchmarks and qor_real_model_cost (instructions per read-all under callgrind) share them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "QOREmbeddedModel.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::bench {

enum class ReadKind { kBoolean, kInteger, kReal, kString, kOctets, kFeature, kExternal, kAttrRef };

struct AttributeRead {
  ZYMBaseUnknown* feature;         // held by the model's features list
  ZYMISpecAttrAccess* attributes;  // held by the model's access list
  ZYMUnicodeString name;
  ReadKind kind;
  bool list;
};

// The loaded model and one entry per attribute of each feature, in file order.
struct RealModel {
  embedded::Document document;
  std::vector<ZYMBaseUnknown_var> features;
  std::vector<ZYMISpecAttrAccess_var> access;
  std::vector<AttributeRead> reads;
};

// The model file: $QOR_REAL_MODEL when set, else the one the build imported.
std::string RealModelPath();
// Loads the model file at path and lists every attribute of every feature.
std::unique_ptr<RealModel> LoadRealModel(const std::string& path);

void ReadAllThroughLibrary(const RealModel& model);
void ReadAllThroughHeldInterfaces(const RealModel& model);

}  // namespace qor::bench
