// A feature of the feature modeler (a ZYMISpecObject).
#pragma once

#include "ZYMLists.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

class ZYMIContainer;
class ZYMISpecObject;
using ZYMISpecObject_var = ZYMVar<ZYMISpecObject>;  // casts on construction; empty for a non-feature

// A pointing record: one link from a feature of another document that points at this feature.
class ZYMSpecPointing {
 public:
  virtual ~ZYMSpecPointing() = default;
  virtual ZYMBaseUnknown* GetPointingObject() const = 0;  // no reference
};
using ZYMListPtrZYMSpecPointing = ZYMListPtr<ZYMSpecPointing>;        // records the feature owns
using ZYMListValZYMISpecObject_var = ZYMListVal<ZYMISpecObject_var>;  // a 1-based list of feature handles

extern const IID IID_ZYMISpecObject;  // the interface's identifier

// The operations of a feature itself: its container, father, name, type, pointing records and
// update.
class ZYMISpecObject : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMISpecObject);

 public:
  // The container that holds the feature, or an empty handle.
  virtual ZYMVar<ZYMIContainer> GetFeatContainer() = 0;
  // The feature whose component attribute holds this one, with a new reference; or null.
  virtual ZYMISpecObject* GetFather() = 0;
  // The name users see, such as "Pad.1".
  virtual ZYMUnicodeString GetDisplayName() = 0;
  // Nonzero when the feature's type is typeName or derives from it.
  virtual int IsSubTypeOf(const ZYMUnicodeString& typeName) = 0;
  // Appends the feature's pointing records to records.
  virtual HRESULT GetPointing(ZYMListPtrZYMSpecPointing& records) = 0;
  // Notice that element survives the clearing of a component list about to be rewritten.
  virtual void KeepElement(const ZYMISpecObject_var& element) = 0;
  // Runs the feature type's update procedure; it may raise a platform error.
  virtual HRESULT Update(const ZYMBaseUnknown_var& selector) = 0;
  // True when the feature is up to date. selector is the platform's (the library passes an empty
  // handle).
  virtual bool IsUpToDate(const ZYMBaseUnknown_var& selector) = 0;
  // Marks the feature up to date (true) or out of date (false).
  virtual void SetUpToDate(bool upToDate) = 0;
};
