// The conformance kit's adapter for the embedded platform, and the qor-platform-conformance
// command that runs the kit on it.
#include <memory>

#include "QOREmbeddedModel.h"
#include "QOREmbeddedNavigation.h"
#include "QORPlatformConformance.h"

namespace {

namespace embedded = qor::embedded;
namespace conformance = qor::conformance;

class EmbeddedAdapter : public conformance::PlatformAdapter {
 public:
  const char* Name() const override { return "the embedded platform"; }

  // The kit's description is converted to the platform's own schema type. The update procedure
  // SchemaOf may add captures nothing, so it doesn't depend on the start-up afterwards.
  void DefineStartup(const conformance::Startup& startup) override {
    embedded::DefineStartup(conformance::SchemaOf<embedded::StartupSchema>(startup));
  }

  conformance::Document CreateDocument(const std::string& partName) override {
    embedded::Document document = embedded::CreateDocument(partName);
    conformance::Document made{document.container, document.part, {}};
    ZYMISpecAttrAccess_var part(document.part);
    // Position 1 is the first element of the part's list. Adopt takes over the reference that
    // GetSpecObject returns. If the part doesn't offer attribute access, featureSet stays null.
    if (part) made.featureSet = ZYMISpecObject_var::Adopt(part->GetSpecObject("FeatureSets", 1));
    return made;
  }

  ZYMILinkableObject_var CreateExternalObject(const std::string& identifier) override {
    return embedded::CreateExternalObject(identifier);
  }

  // The registration is held as shared_ptr<void>, which still runs the right destructor, so the
  // tree is registered until the test drops its last copy.
  std::shared_ptr<void> ShowTree(ZYMBaseUnknown* root) override {
    ZYMVar<ZYMNavigController> controller = embedded::CreateNavigController(root);
    return std::make_shared<embedded::ScopedNavigRegistration>(controller);
  }

  bool IsSelected(ZYMBaseUnknown* element) override { return embedded::InspectNavigElement(element).selected; }

  void AddPointingRecord(ZYMBaseUnknown* feature, ZYMBaseUnknown* pointingFeature) override {
    (void)embedded::AddPointingRecord(feature, pointingFeature);
  }
};

}  // namespace

// The adapter is a local of main, so it outlives the run that refers to it, and the kit's result
// becomes the exit status.
int main(int argc, char** argv) {
  EmbeddedAdapter adapter;
  return conformance::RunPlatformConformance(adapter, argc, argv);
}
