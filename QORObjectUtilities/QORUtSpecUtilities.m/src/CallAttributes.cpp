#include "CallAttributes.h"

// A platform that does not offer the extension does not define the function: the weak reference
// is then null, and the library takes the contract's steps (as it does when the platform's table
// is of another revision than the library's).
// NOLINTNEXTLINE(readability-redundant-declaration)
[[gnu::weak]] ZYMContractExtension* ZYMGetContractExtension(unsigned revision);

namespace qor::spec {

ZYMContractExtension* LookUpContractExtension() noexcept {
  return &ZYMGetContractExtension != nullptr ? ZYMGetContractExtension(kZYMContractExtensionRevision) : nullptr;
}

}  // namespace qor::spec
