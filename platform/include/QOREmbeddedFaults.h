// Fault injection: the embedded platform can be told to fail its n-th operation, so that tests can
// run a service once for every operation it makes and see each failure path.
//
//   qor::embedded::InjectFault({.failAt = 3, .kind = qor::embedded::FaultKind::kThrow});
//   ... run a service: its third platform operation raises a platform error ...
//   qor::embedded::ClearFault();
//
// Every operation of the feature modeler, the navigation tree and the application utilities that
// a service can call counts as one operation (reference counting and casts do not).
//
// The platform's calls to the operating system (files, folders, the environment) have a seam of
// their own: a test can make the next calls of one kind fail with an error number, as the system
// would, and see what the platform makes of it.
//
//   qor::embedded::InjectSystemCallFailure({.call = qor::embedded::SystemCall::kWrite, .error = ENOSPC});
//   ... the platform's next write() fails with "No space left on device" ...
//   qor::embedded::ClearSystemCallFailures();
//
// A read or a write can also be made short, as a pipe, a signal or a full disk makes it: the call
// succeeds but moves fewer bytes than asked.
//
//   qor::embedded::InjectSystemCallFailure({.call = qor::embedded::SystemCall::kWrite, .shortTo = 3});
//   ... the platform's next write() writes at most 3 bytes and says so ...
#pragma once

#include <atomic>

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

namespace detail {
// Set by the first InjectFault and kept: until then no operation needs counting, and the seam costs
// each operation one test of this flag.
extern std::atomic<bool> g_faultSeamInUse;
// The seam once in use: counts the operation and, while a plan is armed, fails the planned one.
HRESULT CountedFaultPoint(bool answersCode);
}  // namespace detail

// Called by each platform operation when it starts. Raises the injected error, or returns the
// failure code for an operation that answers a code (answersCode), or S_OK to go on.
inline HRESULT FaultPoint(bool answersCode) {
  if (!detail::g_faultSeamInUse.load(std::memory_order_acquire)) [[likely]]
    return S_OK;
  return detail::CountedFaultPoint(answersCode);
}

// --- System calls ------------------------------------------------------------------------------

// The kinds of system call that the embedded platform makes.
enum class SystemCall {
  kOpen,            // open(): text files, model files and their folders, the process status file
  kRead,            // read()
  kWrite,           // write(): text files, model files, standard error
  kFileStatus,      // stat(), fstat(), lstat(): what a path or a descriptor is
  kCreateFolder,    // a folder and its parents (ZYMFilePath::CreateRecursiveDirectory)
  kGetEnvironment,  // getenv(): a failed read is an unset variable
  kSync,            // fsync(): a file or a folder to disk (model-file saves)
  kRename,          // rename(): a saved file over its target
  kRemove,          // unlink(): a partial file after a failed save
  kReadLink,        // readlink(): the target of a symbolic link
};

// A system call that fails: which kind, with which error, and which of its calls.
struct SystemCallFailure {
  SystemCall call = SystemCall::kOpen;  // the kind of call that fails
  int error = 0;                        // the error number the call fails with (EINTR: the call is retried)
  int skip = 0;                         // calls of that kind that go through first
  int times = 1;                        // calls that fail after them
  // kRead and kWrite with no error: the call succeeds but moves at most this many bytes (0: a read
  // that finds the end of the file, a write that makes no progress). Negative: not a short call.
  int shortTo = -1;
};

// Arms a failure (an error, or a short read or write); several may be armed at once, one per kind
// of call (a new one replaces the armed one of its kind). A plan with neither disarms its kind.
void InjectSystemCallFailure(const SystemCallFailure& failure);
// Disarms every system-call failure.
void ClearSystemCallFailures();
// Calls of that kind attempted so far in the process, retries after EINTR included.
long long SystemCallsAttempted(SystemCall call);

}  // namespace qor::embedded
