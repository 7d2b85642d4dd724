/*
 * Turns a model file into a flat list of attribute reads and performs that list in two ways:
 * through the library's services, which start from the feature, and through attribute interfaces
 * obtained beforehand. LoadRealModel does the lookups by alias, type and catalog once, so that
 * neither pass has to. Both passes walk the same list and switch on the same kinds; a kind added
 * to one needs its counterpart in the other, or their costs no longer compare.
 */
#include "RealModelReads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "QOREmbeddedModelFiles.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"

namespace qor::bench {

namespace {

// Maps a type name of the file to the kind of call that reads it. For a list the caller passes the
// element type, so "list" itself is not expected here.
ReadKind KindOf(const std::string& type) {
  if (type == "boolean") return ReadKind::kBoolean;
  if (type == "double") return ReadKind::kReal;
  if (type == "string") return ReadKind::kString;
  if (type == "octet") return ReadKind::kOctets;
  if (type == "specobject" || type == "component") return ReadKind::kFeature;
  if (type == "external") return ReadKind::kExternal;
  if (type == "attrref") return ReadKind::kAttrRef;
  // Any name not matched above, "long" for instance, is read as an integer.
  return ReadKind::kInteger;
}

}  // namespace

std::string RealModelPath() {
  const char* chosen = std::getenv("QOR_REAL_MODEL");
  // A variable that is set but empty counts as unset; the null test has to come before the
  // dereference.
  return chosen && *chosen ? chosen : QOR_REAL_MODEL_FILE;
}

// Reads the file twice: once to build the document, once as JSON to learn which attributes each
// feature has. An alias or start-up that the file refers to but that cannot be found makes at()
// throw, so a mismatch ends the loading rather than dropping reads.
std::unique_ptr<RealModel> LoadRealModel(const std::string& path) {
  auto model = std::make_unique<RealModel>();
  model->document = embedded::LoadDocument(path);
  std::ifstream in(path, std::ios::binary);
  const nlohmann::json file = nlohmann::json::parse(in);
  ZYMListValZYMBaseUnknown_var members;
  QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(model->document.container.get()), "ZYMISpecObject",
                                                  members);
  // The alias is the link between a feature entry of the file and the loaded object. Were two
  // objects to share one, the later would replace the earlier.
  std::map<std::string, ZYMBaseUnknown_var> byAlias;
  // These lists are indexed from 1, hence the inclusive upper bound.
  for (int i = 1; i <= members.Size(); ++i) byAlias[QORUtSpecManagement::GetAlias(members[i]).Str()] = members[i];
  // Keyed by type and catalog together, so that equal type names in different catalogs stay apart.
  std::map<std::pair<std::string, std::string>, nlohmann::json> startups;
  for (const auto& startup : file.at("startups")) startups[{startup.at("type"), startup.at("catalog")}] = startup;
  model->features.reserve(file.at("features").size());
  model->access.reserve(file.at("features").size());
  for (const auto& feature : file.at("features")) {
    model->features.push_back(byAlias.at(feature.at("alias").get<std::string>()));
    // The attribute interface is obtained here, once per feature, and held by the model; this is
    // the cast that the direct pass is spared.
    model->access.emplace_back(model->features.back().get());
    // This is a copy of the start-up's attributes, so appending the feature's own additions below
    // does not leak them into other features of the same type.
    std::vector<nlohmann::json> schemas = startups.at({feature.at("type"), feature.at("catalog")}).at("attributes");
    for (const auto& added : feature.value("added", nlohmann::json::array())) schemas.push_back(added);
    for (const auto& schema : schemas) {
      const bool list = schema.at("type") == "list";
      // The pointers come from the handles just stored in the model. An attribute of type "list"
      // with elementType "double" becomes kind kReal with list true; a plain "double" gets the
      // same kind with list false.
      model->reads.push_back({model->features.back().get(), model->access.back().get(),
                              schema.at("name").get<std::string>(),
                              KindOf(list ? schema.at("elementType") : schema.at("type")), list});
    }
  }
  return model;
}

// Each result is declared inside its case, so building and destroying it is part of the cost of
// every read, as it would be for a caller. DoNotOptimize keeps the compiler from discarding values
// that nobody uses.
void ReadAllThroughLibrary(const RealModel& model) {
  using A = QORUtSpecAccess;
  {
    for (const AttributeRead& read : model.reads) {
      ZYMBaseUnknown* const feature = read.feature;
      switch (read.kind) {
        case ReadKind::kBoolean:
        case ReadKind::kInteger:
          // Lists of booleans and of integers share one integer-array call; the two kinds part
          // only for single values.
          if (read.list) {
            ZYMRawCollint values;
            A::GetIntArr(feature, read.name, values);
            benchmark::DoNotOptimize(values);
          } else if (read.kind == ReadKind::kBoolean) {
            bool value = false;
            A::GetBool(feature, read.name, &value);
            benchmark::DoNotOptimize(value);
          } else {
            int value = 0;
            A::GetInt(feature, read.name, &value);
            benchmark::DoNotOptimize(value);
          }
          break;
        case ReadKind::kReal:
          if (read.list) {
            ZYMRawColldouble values;
            A::GetDoubleArr(feature, read.name, values);
            benchmark::DoNotOptimize(values);
          } else {
            double value = 0;
            A::GetDouble(feature, read.name, &value);
            benchmark::DoNotOptimize(value);
          }
          break;
        case ReadKind::kString:
          if (read.list) {
            ZYMListValZYMUnicodeString values;
            A::GetStringArr(feature, read.name, values);
            benchmark::DoNotOptimize(values);
          } else {
            ZYMUnicodeString value;
            A::GetString(feature, read.name, &value);
            benchmark::DoNotOptimize(value);
          }
          break;
        // Octets are a sequence by nature, so the list flag is not consulted here, nor for the
        // external and attribute-reference kinds below.
        case ReadKind::kOctets: {
          _SEQUENCE_octet value;
          A::GetListOctet(feature, read.name, value);
          benchmark::DoNotOptimize(value);
          break;
        }
        case ReadKind::kFeature:
          if (read.list) {
            ZYMListValZYMBaseUnknown_var values;
            A::GetFeatureArr(feature, read.name, values);
            benchmark::DoNotOptimize(values);
          } else {
            ZYMBaseUnknown_var value;
            A::GetFeature(feature, read.name, value);
            benchmark::DoNotOptimize(value);
          }
          break;
        case ReadKind::kExternal: {
          // External objects are fetched as an array even when the attribute holds a single one;
          // the direct pass matches this with a loop over the positions.
          ZYMListValZYMBaseUnknown_var values;
          A::GetExternalObjectArr(feature, read.name, values);
          benchmark::DoNotOptimize(values);
          break;
        }
        case ReadKind::kAttrRef: {
          ZYMBaseUnknown_var value;
          ZYMUnicodeString text;
          A::GetAttribute(feature, read.name, value, &text, -1);
          benchmark::DoNotOptimize(text);
          break;
        }
      }
    }
  }
}

// Makes the platform calls on the interface stored with each read, with no cast from the feature.
// The model must stay alive throughout, since it holds those interfaces.
void ReadAllThroughHeldInterfaces(const RealModel& model) {
  {
    for (const AttributeRead& read : model.reads) {
      ZYMISpecAttrAccess* const attributes = read.attributes;
      const char* const name = read.name.ConvertToChar();
      switch (read.kind) {
        case ReadKind::kBoolean:
        case ReadKind::kInteger:
          if (read.list) {
            // The platform returns the list by pointer and the unique_ptr deletes it, so freeing
            // it is part of the measured read.
            std::unique_ptr<ZYMRawCollint> values(attributes->GetListInteger(name));
            benchmark::DoNotOptimize(values);
          } else {
            // Booleans have no branch of their own here: a single one is read with the same
            // integer call.
            benchmark::DoNotOptimize(attributes->GetInteger(name, 0));
          }
          break;
        case ReadKind::kReal:
          if (read.list) {
            std::unique_ptr<ZYMRawColldouble> values(attributes->GetListReal(name));
            benchmark::DoNotOptimize(values);
          } else {
            benchmark::DoNotOptimize(attributes->GetReal(name, 0));
          }
          break;
        case ReadKind::kString:
          if (read.list) {
            std::unique_ptr<ZYMListValZYMUnicodeString> values(attributes->GetListString(name));
            benchmark::DoNotOptimize(values);
          } else {
            ZYMUnicodeString value = attributes->GetString(name, 0);
            benchmark::DoNotOptimize(value);
          }
          break;
        case ReadKind::kOctets: {
          // The octet call takes an attribute key instead of a name, so the key is looked up on
          // each read and released at the end of the case.
          auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name));
          std::unique_ptr<_SEQUENCE_octet> value(attributes->GetListOctet(key.get()));
          benchmark::DoNotOptimize(value);
          break;
        }
        case ReadKind::kFeature:
          if (read.list) {
            std::unique_ptr<ZYMListValZYMBaseUnknown_var> values(attributes->GetListSpecObject(name, 0));
            benchmark::DoNotOptimize(values);
          } else {
            auto value = ZYMISpecObject_var::Adopt(attributes->GetSpecObject(name, 0));
            benchmark::DoNotOptimize(value);
          }
          break;
        case ReadKind::kExternal: {
          auto key = ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name));
          const int count = attributes->GetListSize(key.get());
          // Positions run from 1 to the size inclusive; a size of 0 makes no call beyond the key
          // and the size query.
          for (int position = 1; position <= count; ++position) {
            // Starts as null so that the handle below never adopts an indeterminate pointer.
            ZYMBaseUnknown* object = nullptr;
            attributes->GetExternalObject(key.get(), 0, &object, position);
            // Adopt takes over the reference that came with the object, so it is released at the
            // end of each round.
            auto held = ZYMBaseUnknown_var::Adopt(object);
            benchmark::DoNotOptimize(held);
          }
          break;
        }
        case ReadKind::kAttrRef: {
          ZYMISpecObject_var value;
          benchmark::DoNotOptimize(attributes->GetAttributeReference(name, value, 0));
          break;
        }
      }
    }
  }
}

}  // namespace qor::bench
