// Feature-valued attributes: reads of the single value, of one element, of the whole list.
#include <memory>
#include <utility>

#include "CallAttributes.h"
#include "FeatureSteps.h"
#include "HandlerStore.h"
#include "QORUtSpecAccess.h"
#include "SpecAccessGuards.h"

namespace qor::spec {
namespace {

// The body of GetFeatureAt, inline in the two read services of this file: as a call of its own it
// would save and restore the registers of its caller once more around its platform calls.
[[gnu::always_inline]] inline HRESULT ReadFeatureAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                                    const QORUtHandlerOut& out, int position) {
  ReadGuard(feature, name);
  const CallAttributes attributes(feature);
  if (!attributes) {
    StoreInto(out, ZYMBaseUnknown_var());
    return E_INVALIDARG;
  }
  if (ZYMContractExtension* extension = attributes.Extension()) {
    // The feature read is borrowed: the store into the caller's handle takes the one reference
    // the call hands out.
    const BorrowedHandle<> read(extension->PeekSpecObject(attributes, name.ConvertToChar(), position));
    StoreInto(out, read.Handle());
    return S_OK;
  }
  // The wrapping handle takes over the reference that the read returned (the same pointer that a
  // copying wrap would hold, with one reference fewer to add and give back).
  const auto wrapped = ZYMBaseUnknown_var::Adopt(attributes->GetSpecObject(name.ConvertToChar(), position));
  StoreInto(out, wrapped);
  // Given back in reverse order: the read's reference (in the wrapping handle), the attribute
  // access.
  return S_OK;
}

}  // namespace

HRESULT GetFeatureAt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const QORUtHandlerOut& out, int position) {
  return ReadFeatureAt(feature, name, out, position);
}

}  // namespace qor::spec

namespace {

// A refused argument: the caller's handle is emptied, as without attribute access.
HRESULT RefuseInto(const QORUtHandlerOut& out) {
  qor::spec::StoreInto(out, ZYMBaseUnknown_var());
  return E_INVALIDARG;
}

}  // namespace

HRESULT QORUtSpecAccess::GetFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const QORUtHandlerOut& out) {
  if (!out.IsBound()) return E_INVALIDARG;
  if (qor::spec::IsRefusedName(name)) return RefuseInto(out);
  return qor::spec::ReadFeatureAt(feature, name, out, 0);
}

HRESULT QORUtSpecAccess::GetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                                       const QORUtHandlerOut& out) {
  if (!out.IsBound()) return E_INVALIDARG;
  if (qor::spec::IsRefusedIndex(index) || qor::spec::IsRefusedName(name)) return RefuseInto(out);
  return qor::spec::ReadFeatureAt(feature, name, out, index + 1);
}

HRESULT QORUtSpecAccess::GetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                       ZYMListValZYMBaseUnknown_var& list) {
  list.RemoveAll(1);
  if (qor::spec::IsRefusedName(name)) return E_INVALIDARG;
  qor::spec::ReadGuard(feature, name);
  ZYMISpecAttrAccess_var attributes(feature);
  if (!attributes) return E_INVALIDARG;
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> read(attributes->GetListSpecObject(name.ConvertToChar(), 0));
  // The platform's list is ours to delete: its handles move into the caller's list rather than
  // being copied and then given back one by one.
  if (read) list = std::move(*read);
  return S_OK;
}
