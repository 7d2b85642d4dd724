// The interface QORIUtSpecAccessCheck: its IID, its meta class (created once, on first need, under
// the runtime's lock) and the library's module record, which lets the runtime register it.
#include "QORIUtSpecAccessCheck.h"

#include <atomic>

#include "ZYMMetaClass.h"

const IID IID_QORIUtSpecAccessCheck = {0x34BC62C2, 0xD9FD, 0x4C21, {0x80, 0x5E, 0xF6, 0x63, 0xE4, 0x60, 0x64, 0x08}};

namespace {

constexpr const char* kInterfaceName = "QORIUtSpecAccessCheck";
constexpr const char* kComponentName = "QORObjectUtilities";

// Set once and kept for the life of the process.
std::atomic<const ZYMMetaClass*> g_metaClass{nullptr};

const ZYMMetaClass* ObtainMetaClass() {
  if (const ZYMMetaClass* meta = g_metaClass.load(std::memory_order_acquire)) return meta;
  const ZYMMetaClassCreationGuard lock;
  if (const ZYMMetaClass* meta = g_metaClass.load(std::memory_order_acquire)) return meta;
  auto* meta =
      new ZYMMetaClass(kInterfaceName, kComponentName, &IID_QORIUtSpecAccessCheck, ZYMBaseUnknown::MetaObject());
  meta->Complete(kComponentName, IID_QORIUtSpecAccessCheck);
  g_metaClass.store(meta, std::memory_order_release);
  return meta;
}

// The module's one registration function: makes the interface reachable by IID.
const ZYMOMModule* RegisterAccessCheck();
const ZYMOMRegistrationFunction kRegistrationFunctions[] = {&RegisterAccessCheck};
const ZYMOMModule g_module({"QORUtSpecUtilities", kRegistrationFunctions, 1});

const ZYMOMModule* RegisterAccessCheck() {
  ZYMFillDictionary::Register(ObtainMetaClass(), IID_QORIUtSpecAccessCheck);
  return &g_module;
}

}  // namespace

const char* QORIUtSpecAccessCheck::ClassName() { return ObtainMetaClass()->GetClassName(); }
const ZYMMetaClass* QORIUtSpecAccessCheck::MetaObject() { return ObtainMetaClass(); }
QORIUtSpecAccessCheck::~QORIUtSpecAccessCheck() = default;
