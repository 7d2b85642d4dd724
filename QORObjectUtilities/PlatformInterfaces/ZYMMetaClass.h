// Meta classes, the interface dictionary and module records of the object-model runtime.
#pragma once

#include "ZYMTypes.h"

// Class information: a name, the component (framework) that declares it, the IID of an interface,
// and the meta class of its base. One meta class per class, kept for the life of the process.
class ZYMMetaClass {
 public:
  // iid is null for an implementation class. The meta class is not complete until Complete runs.
  ZYMMetaClass(const char* className, const char* componentName, const IID* iid, const ZYMMetaClass* base);
  ZYMMetaClass(const ZYMMetaClass&) = delete;
  ZYMMetaClass& operator=(const ZYMMetaClass&) = delete;

  // The name the class is known by (what IsA reports for its objects).
  const char* GetClassName() const noexcept { return className_; }
  // The component (framework) that declares the class.
  const char* GetComponentName() const noexcept { return componentName_; }
  // The IID recorded for an interface, or null.
  const IID* GetIID() const noexcept { return iid_; }
  // The meta class of the base, or null for a root class.
  const ZYMMetaClass* GetBaseMetaClass() const noexcept { return base_; }
  // True when this class or one of its bases has the given name.
  bool IsAKindOf(const char* className) const noexcept;

  // The runtime's completion step: records the component and IID and makes the meta class known
  // by name to QueryMetaObject.
  void Complete(const char* componentName, const IID& iid);
  // True once Complete has run.
  bool IsComplete() const noexcept { return complete_; }

 private:
  const char* className_;
  const char* componentName_;
  const IID* iid_;
  const ZYMMetaClass* base_;
  bool complete_ = false;
};

// The runtime's lock under which meta classes are created: test for the pointer, lock, test again,
// create. It is recursive: a meta class made under it may make its base's. Taken and given back
// through ZYMMetaClassCreationGuard.
void ZYMLockMetaClassCreation();
// Gives back the meta-class creation lock that ZYMLockMetaClassCreation took.
void ZYMUnlockMetaClassCreation();

// Holds the meta-class creation lock while it lives.
class ZYMMetaClassCreationGuard {
 public:
  ZYMMetaClassCreationGuard() { ZYMLockMetaClassCreation(); }
  ~ZYMMetaClassCreationGuard() { ZYMUnlockMetaClassCreation(); }
  ZYMMetaClassCreationGuard(const ZYMMetaClassCreationGuard&) = delete;
  ZYMMetaClassCreationGuard& operator=(const ZYMMetaClassCreationGuard&) = delete;
};

// The meta class of the interface with that name, or null. Registration functions of loaded
// modules run first, so an interface registered by any module is found.
const ZYMMetaClass* QueryMetaObject(const char* interfaceName);

// The interface dictionary: which interface meta class answers to which IID.
class ZYMFillDictionary {
 public:
  // Records interfaceMeta as the interface that answers to iid.
  static void Register(const ZYMMetaClass* interfaceMeta, const IID& iid);
  // The interface registered under iid, or null (after running pending module registrations).
  static const ZYMMetaClass* Find(const IID& iid);
};

class ZYMOMModule;
// Registers a module's interfaces in the dictionary and returns the module's record.
using ZYMOMRegistrationFunction = const ZYMOMModule* (*)();

// What a module offers the runtime: its name and its registration functions.
struct ZYMOMModuleInfo {
  const char* moduleName;                                  // names the module for people
  const ZYMOMRegistrationFunction* registrationFunctions;  // run once each, in order
  int registrationCount;                                   // entries of registrationFunctions
};

// A module record. Constructing it at load makes the module known to the runtime, which calls its
// registration functions once, when the interface dictionary is first consulted afterwards.
class ZYMOMModule {
 public:
  // Makes the module known to the runtime. The texts and functions that info points at must
  // outlive the record.
  explicit ZYMOMModule(const ZYMOMModuleInfo& info);
  ~ZYMOMModule();
  ZYMOMModule(const ZYMOMModule&) = delete;
  ZYMOMModule& operator=(const ZYMOMModule&) = delete;
  // What the module offers, as given to the constructor.
  const ZYMOMModuleInfo& GetInfo() const noexcept { return info_; }

 private:
  ZYMOMModuleInfo info_;
};
