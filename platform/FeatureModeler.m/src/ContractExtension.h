// The embedded platform's contract extension (ZYMContractExtension.h).
#pragma once

#include "ZYMContractExtension.h"

namespace qor::embedded::detail {

// The extension, or null once a test has withheld it.
ZYMContractExtension* EmbeddedContractExtensionOrNull();

}  // namespace qor::embedded::detail
