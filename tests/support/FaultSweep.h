// The reference audit over every failure path of a call on the embedded platform: the call runs once
// to count its platform operations, then once for each of them with that operation raising a
// platform error. Each run, thrown or not, must leave every count as it found it.
#pragma once

#include <gtest/gtest.h>

#include "QOREmbeddedFaults.h"
#include "TestSupport.h"
#include "ZYMError.h"

namespace qor::test {

// `call` runs the service and gives back whatever it made (a call that creates features deletes
// them, after ClearFault() so that its clean-up cannot fail). Returns the operations counted.
template <class Call>
long long ExpectBalancedOnEveryFailingOperation(Call call) {
  qor::embedded::InjectFault({});
  call();
  const long long operations = qor::embedded::OperationsCounted();
  for (long long failAt = 1; failAt <= operations; ++failAt) {
    SCOPED_TRACE(::testing::Message() << "operation " << failAt << " of " << operations << " fails");
    qor::embedded::InjectFault({.failAt = failAt, .kind = qor::embedded::FaultKind::kThrow});
    EXPECT_BALANCED({
      try {
        call();
      } catch (ZYMError::ThrowSmartPtr& error) {
        EXPECT_STREQ(error->GetId(), "ZYMInjectedFault");
      }
    });
    qor::embedded::ClearFault();
  }
  return operations;
}

}  // namespace qor::test
