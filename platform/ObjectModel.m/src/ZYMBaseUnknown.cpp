// The base operations that every platform object shares, and the root class information.
#include "ZYMBaseUnknown.h"

#include "ZYMObjectImpl.h"

// Gives the shared base its default answers: type-information and dispatch calls fail with
// E_NOTIMPL, after clearing the count or pointer they were given. The root meta class is built on
// first demand by MetaObject. The module record at the end queues RegisterBaseUnknown, which
// enters that meta class in the dictionary when a lookup drains the queue.
const IID IID_ZYMBaseUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

ZYMBaseUnknown::~ZYMBaseUnknown() = default;

HRESULT ZYMBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}
HRESULT ZYMBaseUnknown::GetTypeInfo(unsigned int, unsigned long, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}
HRESULT ZYMBaseUnknown::GetIDsOfNames(const IID&, char**, unsigned int, unsigned long, long*) { return E_NOTIMPL; }
HRESULT ZYMBaseUnknown::Invoke(long, const IID&, unsigned long, unsigned short, void*, void*, void*, unsigned int*) {
  return E_NOTIMPL;
}
int ZYMBaseUnknown::IsNull() const { return 0; }
// Two handles are equal when GetImpl(0) yields the same pointer for both; a null other gives 0.
int ZYMBaseUnknown::IsEqual(ZYMBaseUnknown* other) const { return other && other->GetImpl(0) == GetImpl(0) ? 1 : 0; }
HRESULT ZYMBaseUnknown::ChangeComponentState(int, int, const void*) { return E_NOTIMPL; }

const ZYMMetaClass* ZYMBaseUnknown::MetaObject() {
  // The acquire load pairs with the release store in ZYMCreateInterfaceMeta, so a non-null slot
  // shows a completed meta class.
  static std::atomic<const ZYMMetaClass*> slot{nullptr};
  if (const ZYMMetaClass* meta = slot.load(std::memory_order_acquire)) return meta;
  return ZYMCreateInterfaceMeta(slot, "ZYMBaseUnknown", "System", IID_ZYMBaseUnknown, nullptr);
}
const char* ZYMBaseUnknown::ClassName() { return MetaObject()->GetClassName(); }

namespace {
const ZYMOMModule* RegisterBaseUnknown();
const ZYMOMRegistrationFunction kRegistration[] = {&RegisterBaseUnknown};
const ZYMOMModule kModule({"ZYMBaseUnknown", kRegistration, 1});
const ZYMOMModule* RegisterBaseUnknown() {
  ZYMFillDictionary::Register(ZYMBaseUnknown::MetaObject(), IID_ZYMBaseUnknown);
  return &kModule;
}
}  // namespace
