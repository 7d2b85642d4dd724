// A feature's up-to-date state, and its update with platform errors turned into a result code.
#include "QORAppUtilities.h"
#include "QORUtSpecManagement.h"
#include "ZYMError.h"
#include "ZYMISpecObject.h"

bool QORUtSpecManagement::IsUpToDate(ZYMBaseUnknown* feature) {
  ZYMISpecObject_var specObject(feature);
  if (!specObject) return false;
  // The library selects nothing: the query gets an empty object handle.
  return specObject->IsUpToDate(ZYMBaseUnknown_var());
}

void QORUtSpecManagement::SetUpToDate(ZYMBaseUnknown* feature, bool upToDate) {
  ZYMISpecObject_var specObject(feature);
  if (specObject) specObject->SetUpToDate(upToDate);
}

void QORUtSpecManagement::SetOutOfDate(ZYMBaseUnknown* feature) { SetUpToDate(feature, false); }

HRESULT QORUtSpecManagement::Update(ZYMBaseUnknown* feature) {
  // Open for the whole call, on every path, an exception passing through included.
  const QORUtVsProfileCommentHelper profilerComment("QORUtSpecManagementUpdate");
  HRESULT result = E_INVALIDARG;
  ZYMISpecObject_var specObject(feature);
  // Without a feature there is no update request and no compatibility context.
  if (!specObject) return result;
  result = S_OK;
  try {
    const KEPTkCompatCtx compatibility;
    try {
      // A request that answers a failure code has updated nothing: that is no success either.
      if (ZYMFailed(specObject->Update(ZYMBaseUnknown_var()))) result = E_FAIL;
    } catch (ZYMError::ThrowSmartPtr& error) {
      // Handled here, with the compatibility context still in force; the caller sees E_FAIL.
      Flush(ZYMXHContextCxx::CatchBlockProlog(nullptr, 0, error));
      result = E_FAIL;
    }
  } catch (ZYMError::ThrowSmartPtr& error) {
    // Raised while leaving the compatibility context or while handling the first error: it goes
    // to the caller as it is.
    KEPTkCompatCtx::Rethrow(error);
  }
  return result;
}
