// The conformance kit's adapter for the minimal platform, and the program that runs the kit on it.
#include "QORMinimalPlatform.h"
#include "QORPlatformConformance.h"
#include "ZYMError.h"

namespace {

namespace minimal = qor::minimal;
namespace conformance = qor::conformance;

class MinimalAdapter : public conformance::PlatformAdapter {
 public:
  const char* Name() const override { return "the minimal platform"; }

  void DefineStartup(const conformance::Startup& startup) override {
    minimal::StartupSchema schema{.type = startup.type,
                                  .catalog = startup.catalog,
                                  .supertype = startup.supertype,
                                  .shapeModeler = startup.shapeModeler};
    for (const conformance::Attribute& attribute : startup.attributes) {
      schema.attributes.push_back({attribute.name, attribute.type, attribute.elementType, attribute.kind});
    }
    if (startup.updateRaises) {
      schema.update = [](ZYMISpecObject*) -> HRESULT { ZYMThrowError("KitUpdateError", "the update failed"); };
    }
    minimal::DefineStartup(schema);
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
