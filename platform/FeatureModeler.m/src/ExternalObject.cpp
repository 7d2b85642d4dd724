// The linkable objects that CreateExternalObject makes: an identifier, nothing else.
#include <string>

#include "QOREmbeddedFaults.h"
#include "QOREmbeddedModel.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded {
namespace {

// The identifier is set at construction and has no setter, so it stays the same for the object's
// whole life.
class ExternalObject final : public ZYMImplementation<ZYMILinkableObject> {
 public:
  explicit ExternalObject(std::string identifier)
      : ZYMImplementation(ZYMImplementationMeta("ZYMEmbeddedExternalObject")), identifier_(std::move(identifier)) {}
  ZYMUnicodeString GetIdentifier() override {
    // The fault seam runs first, so each read counts as one operation.
    qor::embedded::FaultPoint(false);
    return ZYMUnicodeString(identifier_);
  }

 private:
  std::string identifier_;
};

}  // namespace

ZYMILinkableObject_var CreateExternalObject(const std::string& identifier) {
  ZYMVar<ExternalObject> object = ZYMCreate<ExternalObject>(identifier);
  // Detach gives up the local handle's reference and Adopt takes it over without adding another,
  // so the count stays balanced.
  return ZYMILinkableObject_var::Adopt(object.Detach());
}

}  // namespace qor::embedded
