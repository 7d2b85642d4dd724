// The root of every platform object and interface: reference counting, interface casts, class
// information. Every interface begins with these operations, in this order.
#pragma once

#include "ZYMTypes.h"

class ZYMMetaClass;

// Declares the static class information that every interface carries. The interface's IID,
// IID_Name, is declared before the class: ClassId is inline and its address a constant, so that a
// cast finds a listed interface by the IID's address without a call.
#define ZYM_DECLARE_INTERFACE_STATICS(Name)                             \
 public:                                                                \
  static constexpr const IID& ClassId() noexcept { return IID_##Name; } \
  static const char* ClassName();                                       \
  static const ZYMMetaClass* MetaObject()

// The root interface's identifier: every object answers to it.
extern const IID IID_ZYMBaseUnknown;

// The base of every platform object and interface: reference counted, cast by IID or by name.
class ZYMBaseUnknown {
 public:
  // Casts by interface identifier: *out receives the interface with a new reference, or null.
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  // Takes one more reference; returns the count after it (for diagnostics only).
  virtual ULONG AddRef() = 0;
  // Gives one reference back, destroying the object with the last; returns the count left.
  virtual ULONG Release() = 0;
  // Automation entry point. The library never calls it; a platform without type information
  // answers E_NOTIMPL with *count 0.
  virtual HRESULT GetTypeInfoCount(unsigned int* count);
  // Automation entry point: E_NOTIMPL with *typeInfo null, as no type information is offered.
  virtual HRESULT GetTypeInfo(unsigned int index, unsigned long locale, void** typeInfo);
  // Automation entry point: E_NOTIMPL, as no member is known by name.
  virtual HRESULT GetIDsOfNames(const IID& iid, char** names, unsigned int count, unsigned long locale,
                                long* dispatchIds);
  // Automation entry point: E_NOTIMPL, as no member can be called through it.
  virtual HRESULT Invoke(long dispatchId, const IID& iid, unsigned long locale, unsigned short flags, void* parameters,
                         void* result, void* exception, unsigned int* argumentError);
  // Casts by interface name, through the interface dictionary.
  virtual HRESULT QueryInterface(const char* interfaceName, void** out) = 0;
  virtual ~ZYMBaseUnknown();
  // The meta class of the reported class (see IsA).
  virtual const ZYMMetaClass* GetMetaObject() const = 0;
  // The reported class name (for an extension, the extension's own class).
  virtual const char* IsA() const = 0;
  // Nonzero when the object's class is, or derives from, the named class.
  virtual int IsAKindOf(const char* className) const = 0;
  // The implementation object behind this interface pointer; no reference is taken.
  virtual ZYMBaseUnknown* GetImpl(int flag = 0) const = 0;
  // Nonzero for an object that stands for nothing; 0 unless a class says otherwise.
  virtual int IsNull() const;
  // Nonzero when other designates the same object.
  virtual int IsEqual(ZYMBaseUnknown* other) const;
  // Asks the object to move between component states; E_NOTIMPL unless a class offers it.
  virtual HRESULT ChangeComponentState(int fromState, int toState, const void* data);

  ZYM_DECLARE_INTERFACE_STATICS(ZYMBaseUnknown);

 protected:
  ZYMBaseUnknown() = default;
  ZYMBaseUnknown(const ZYMBaseUnknown&) = default;             // copies share nothing: the class has no state
  ZYMBaseUnknown(ZYMBaseUnknown&&) = default;                  // nothing to move: the class has no state
  ZYMBaseUnknown& operator=(const ZYMBaseUnknown&) = default;  // no state to copy
  ZYMBaseUnknown& operator=(ZYMBaseUnknown&&) = default;       // no state to move
};
