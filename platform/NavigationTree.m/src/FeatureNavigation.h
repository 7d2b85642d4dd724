// How the features of the embedded modeler take part in navigation trees: an extension that
// gives every feature ZYMINavigateObject and ZYMIRedrawEvent.
#pragma once

#include <string>
#include <vector>

#include "ZYMNavigationInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded::navigation {

class FeatureNavigation final : public ZYMExtension<ZYMINavigateObject, ZYMIRedrawEvent> {
 public:
  explicit FeatureNavigation(ZYMBaseUnknown* feature);

  // The features the feature owns, in attribute and element order.
  ZYMListValZYMBaseUnknown_var* GetChildList() override;
  // The display name, then the type.
  ZYMListValZYMUnicodeString* GetIdentificatorList() override;
  // The same lists for the framework's own reads, which count as no operation of the platform.
  ZYMListValZYMBaseUnknown_var* Children();
  ZYMListValZYMUnicodeString* Identificators();

  HRESULT RedrawNode() override;
  HRESULT RedrawParent() override;
  HRESULT RedrawNodeVisu() override;
  HRESULT RedrawChildren() override;
  HRESULT RedrawChildrenVisu() override;

  const std::vector<std::string>& Requests() const noexcept { return requests_; }
  void ClearRequests() noexcept { requests_.clear(); }

 private:
  std::vector<std::string> requests_;
};

}  // namespace qor::embedded::navigation
