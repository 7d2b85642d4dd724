// The root of every platform object and interface: reference counting, interface casts, class
// information. Every interface begins with these operations, in this order.
#pragma once

#include "ZYMTypes.h"

class ZYMMetaClass;

// Declares the static class information that every interface carries.
#define ZYM_DECLARE_INTERFACE_STATICS()           \
 public:                                          \
  static const IID& ClassId() noexcept;           \
  static const char* ClassName();                 \
  static const ZYMMetaClass* MetaObject()

class ZYMBaseUnknown {
 public:
  // Casts by interface identifier: *out receives the interface with a new reference, or null.
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Automation entry points; the embedded platform offers no type information.
  virtual HRESULT GetTypeInfoCount(unsigned int* count);
  virtual HRESULT GetTypeInfo(unsigned int index, unsigned long locale, void** typeInfo);
  virtual HRESULT GetIDsOfNames(const IID& iid, char** names, unsigned int count,
                                unsigned long locale, long* dispatchIds);
  virtual HRESULT Invoke(long dispatchId, const IID& iid, unsigned long locale,
                         unsigned short flags, void* parameters, void* result, void* exception,
                         unsigned int* argumentError);
  // Casts by interface name, through the interface dictionary.
  virtual HRESULT QueryInterface(const char* interfaceName, void** out) = 0;
  virtual ~ZYMBaseUnknown();
  virtual const ZYMMetaClass* GetMetaObject() const = 0;
  // The reported class name (for an extension, the extension's own class).
  virtual const char* IsA() const = 0;
  // Nonzero when the object's class is, or derives from, the named class.
  virtual int IsAKindOf(const char* className) const = 0;
  // The implementation object behind this interface pointer; no reference is taken.
  virtual ZYMBaseUnknown* GetImpl(int flag = 0) const = 0;
  virtual int IsNull() const;
  // Nonzero when other designates the same object.
  virtual int IsEqual(ZYMBaseUnknown* other) const;
  virtual HRESULT ChangeComponentState(int fromState, int toState, const void* data);

  ZYM_DECLARE_INTERFACE_STATICS();

 protected:
  ZYMBaseUnknown() = default;
  ZYMBaseUnknown(const ZYMBaseUnknown&) = default;
  ZYMBaseUnknown(ZYMBaseUnknown&&) = default;
  ZYMBaseUnknown& operator=(const ZYMBaseUnknown&) = default;
  ZYMBaseUnknown& operator=(ZYMBaseUnknown&&) = default;
};

extern const IID IID_ZYMBaseUnknown;
