// Fault injection: the embedded platform can be told to fail its n-th operation, so that tests can
// run a service once for every operation it makes and see each failure path.
//
//   qor::embedded::InjectFault({.failAt = 3, .kind = qor::embedded::FaultKind::kThrow});
//   ... run a service: its third platform operation raises a platform error ...
//   qor::embedded::ClearFault();
//
// Every operation of the feature modeler, the navigation tree and the application utilities that
// a service can call counts as one operation (reference counting and casts do not).
#pragma once

#include "ZYMTypes.h"

namespace qor::embedded {

// How the planned operation fails.
enum class FaultKind {
  kThrow,        // the operation raises the platform error "ZYMInjectedFault"
  kFailureCode,  // the operation answers `code` where it returns a result code; others run normally
};

// Which platform operation fails, and how.
struct FaultPlan {
  long long failAt = 0;                // 1-based index of the operation that fails, counted from InjectFault; 0: none
  FaultKind kind = FaultKind::kThrow;  // raise the error, or answer code
  bool fromThenOn = false;             // fail every operation from failAt on, not only that one
  HRESULT code = E_FAIL;               // the code a kFailureCode fault answers
};

// Arms a plan and restarts the count of operations.
void InjectFault(const FaultPlan& plan);
// Disarms the plan; operations are still counted until the next InjectFault.
void ClearFault();
// Operations counted since the last InjectFault.
long long OperationsCounted();
// Failures injected since the last InjectFault.
long long FaultsInjected();

// Called by each platform operation when it starts. Raises the injected error, or returns the
// failure code for an operation that answers a code (answersCode), or S_OK to go on.
HRESULT FaultPoint(bool answersCode);

}  // namespace qor::embedded
