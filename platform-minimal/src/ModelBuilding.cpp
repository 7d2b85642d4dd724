// The model-building functions that the contract does not cover: external objects, pointing
// records, and the damage switch of the kit's test build.
#include <cstdlib>
#include <cstring>

#include "FeatureModeler.h"

namespace qor::minimal {
namespace {

// An object outside the feature modeler that features can link to.
class ExternalObject final : public Object<ZYMILinkableObject> {
 public:
  explicit ExternalObject(std::string identifier)
      : Object(ImplementationMeta("MinimalExternalObject")), identifier_(std::move(identifier)) {}
  ZYMUnicodeString GetIdentifier() override { return ZYMUnicodeString(identifier_); }

 private:
  std::string identifier_;
};

}  // namespace

ZYMILinkableObject_var CreateExternalObject(const std::string& identifier) {
  return ZYMILinkableObject_var::Adopt(new ExternalObject(identifier));
}

void AddPointingRecord(ZYMBaseUnknown* feature, ZYMBaseUnknown* pointingFeature) {
  Feature* pointed = FeatureOf(feature);
  Feature* pointing = FeatureOf(pointingFeature);
  if (!pointed || !pointing) return;
  pointed->pointing.push_back(std::make_unique<PointingRecord>(Damaged("pointing-record-self") ? pointed : pointing));
  pointing->pointsAt.push_back(pointed);
  if (Damaged("pointing-record-self")) pointed->pointsAt.push_back(pointed);
}

#ifdef QOR_MINIMAL_DAMAGE_HOOKS
bool Damaged(const char* name) {
  static const char* damage = std::getenv("QOR_MINIMAL_DAMAGE");
  return damage && std::strcmp(damage, name) == 0;
}
#endif

}  // namespace qor::minimal
