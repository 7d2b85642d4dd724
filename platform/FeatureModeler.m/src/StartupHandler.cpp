// Instantiation of start-ups into documents, and the container query shared by callers.
#include "Document.h"
#include "Feature.h"
#include "QOREmbeddedFaults.h"
#include "StartupCatalog.h"
#include "ZYMModelInterfaces.h"

using qor::embedded::detail::Document;
using qor::embedded::detail::Feature;

// Turns a start-up, named by type and catalog, into a feature that belongs to a document, and
// finds the first member of a container that answers an interface. A handler only keeps its
// strings; each Instanciate call passes the type and catalog on to InstantiateStartup, which
// resolves the destination, finds the start-up, and creates and adds the feature.
// ZYMSpecGetFirstObject asks an embedded document directly and goes through the member listing of
// any other container.
ZYMOsmSUHandler::ZYMOsmSUHandler(const ZYMUnicodeString& startupType, const ZYMUnicodeString& clientId,
                                 const ZYMUnicodeString& catalogName)
    : startupType_(startupType), clientId_(clientId), catalogName_(catalogName) {}

ZYMOsmSUHandler::~ZYMOsmSUHandler() = default;

namespace qor::embedded::detail {

HRESULT InstantiateStartup(std::string_view type, std::string_view catalog, ZYMBaseUnknown* destination,
                           const ZYMUnicodeString& name, ZYMISpecObject_var& instance) {
  Document* document = Document::From(destination);
  if (!document) {
    // A feature given as destination stands for the document it is in, and the new feature is
    // added to that document.
    if (Feature* feature = Feature::From(destination)) document = feature->DocumentOf();
  }
  if (!document) return E_INVALIDARG;
  // Both refusals come before a name is asked for or a feature is made, so a failed lookup adds no
  // member.
  const Startup* startup = FindStartupToInstantiate(type, catalog);
  if (!startup) return E_FAIL;
  FeatureName featureName = name.IsEmpty() ? document->NextName(startup->spec.type) : FeatureName(name.View());
  ZYMVar<Feature> feature = ZYMCreate<Feature>(*startup, std::move(featureName), Feature::Role::kFeature);
  document->AddMember(feature.get());
  instance = ZYMISpecObject_var(static_cast<ZYMISpecObject*>(feature.get()));
  return S_OK;
}

}  // namespace qor::embedded::detail

// E_INVALIDARG: destination null, not an embedded container, or a feature outside any document.
// E_FAIL: the catalog does not hold the start-up. instance is changed only on success.
HRESULT ZYMOsmSUHandler::Instanciate(ZYMISpecObject_var& instance, ZYMBaseUnknown* destination,
                                     const ZYMUnicodeString& name) {
  // This comes first so that an injected failure returns before the document or instance is
  // touched.
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  return qor::embedded::detail::InstantiateStartup(startupType_.View(), catalogName_.View(), destination, name,
                                                   instance);
}

ZYMBaseUnknown* ZYMSpecGetFirstObject(ZYMIContainer* container, const IID& interfaceId) {
  // The result is dropped because this function returns a pointer and has no HRESULT to pass on.
  qor::embedded::FaultPoint(false);
  if (!container) return nullptr;
  if (Document* document = Document::From(container)) return document->FirstMember(interfaceId);
  // Another container: its member listing, by the interface's registered name.
  const ZYMMetaClass* meta = ZYMFillDictionary::Find(interfaceId);
  if (!meta) return nullptr;
  _SEQUENCE_ZYMBaseUnknown_ptr members;
  container->ListMembers(meta->GetClassName(), members);
  ZYMBaseUnknown* first = nullptr;
  for (unsigned int i = 0; i < members._length(); ++i) {
    // The loop runs on after the first match because each listed entry carries a reference that
    // must be released; stopping early would leak the later ones. Detach leaves the first one's
    // reference to the caller.
    ZYMBaseUnknown_var member = ZYMBaseUnknown_var::Adopt(members[i]);
    if (!first && member) first = member.Detach();
  }
  return first;
}
