// The conformance kit's adapter for the minimal platform, and the program that runs the kit on it.
#include "QORMinimalPlatform.h"
#include "QORPlatformConformance.h"

namespace {

namespace minimal = qor::minimal;
namespace conformance = qor::conformance;

class MinimalAdapter : public conformance::PlatformAdapter {
 public:
  const char* Name() const override { return "the minimal platform"; }

  void DefineStartup(const conformance::Startup& startup) override {
    minimal::DefineStartup(conformance::SchemaOf<minimal::StartupSchema>(startup));
  }

  conformance::Document CreateDocument(const std::string& partName) override {
    minimal::Document document = minimal::CreateDocument(partName);
    return {document.container, document.part, document.featureSet};
  }

  ZYMILinkableObject_var CreateExternalObject(const std::string& identifier) override {
    return minimal::CreateExternalObject(identifier);
  }

  std::shared_ptr<void> ShowTree(ZYMBaseUnknown* root) override { return minimal::ShowTree(root); }

  bool IsSelected(ZYMBaseUnknown* element) override { return minimal::IsSelected(element); }

  void AddPointingRecord(ZYMBaseUnknown* feature, ZYMBaseUnknown* pointingFeature) override {
    minimal::AddPointingRecord(feature, pointingFeature);
  }
};

}  // namespace

int main(int argc, char** argv) {
  MinimalAdapter adapter;
  return conformance::RunPlatformConformance(adapter, argc, argv);
}
