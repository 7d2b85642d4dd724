#include "CallAttributes.h"

// A platform that does not offer the extension does not define the function: the weak reference
// is then null, and the library takes the contract's steps.
[[gnu::weak]] ZYMContractExtension* ZYMGetContractExtension();  // NOLINT(readability-redundant-declaration)

namespace qor::spec {

ZYMContractExtension* LookUpContractExtension() noexcept {
  return &ZYMGetContractExtension != nullptr ? ZYMGetContractExtension() : nullptr;
}

}  // namespace qor::spec
