// QORIUtSpecAccessCheck: lets a feature vet reads and writes of its own attributes. The library
// asks it before each guarded access; a refusal is reported as an assertion failure and the access
// still goes ahead. Features implement it, usually as an extension of their class.
#pragma once

#include "QORSpecUtilitiesExport.h"
#include "ZYMBaseUnknown.h"
#include "ZYMVar.h"

// The interface's identifier, by which the guards cast a feature to it.
QOR_SPEC_EXPORT extern const IID IID_QORIUtSpecAccessCheck;

// Offered by a feature that vets accesses to its attributes of access kind 1 and 2; the other
// kinds are never asked about.
class QOR_SPEC_EXPORT QORIUtSpecAccessCheck : public ZYMBaseUnknown {
 public:
  // The interface's IID. Inline, so that each guard's cast reads it without a call.
  static const IID& ClassId() noexcept { return IID_QORIUtSpecAccessCheck; }
  // "QORIUtSpecAccessCheck"; creates the meta class first if needed.
  static const char* ClassName();
  // The interface's meta class, created on first need and kept for the process.
  static const ZYMMetaClass* MetaObject();

  // A slot that keeps its place for the platform. The library calls only the four Check methods,
  // never the four Reserved slots.
  virtual void Reserved1() = 0;
  // True when a write of an attribute of kind 1 is correct.
  virtual bool CheckSetting1() = 0;
  virtual void Reserved3() = 0;  // a slot kept for the platform; never called
  // True when a read of an attribute of kind 1 is correct.
  virtual bool CheckGetting1() = 0;
  virtual void Reserved5() = 0;  // a slot kept for the platform; never called
  // True when a write of an attribute of kind 2 is correct.
  virtual bool CheckSetting2() = 0;
  virtual void Reserved7() = 0;  // a slot kept for the platform; never called
  // True when a read of an attribute of kind 2 is correct.
  virtual bool CheckGetting2() = 0;

  QORIUtSpecAccessCheck() = default;
  QORIUtSpecAccessCheck(const QORIUtSpecAccessCheck&) = default;  // copies share nothing: the class has no state
  QORIUtSpecAccessCheck(QORIUtSpecAccessCheck&&) = default;       // nothing to move: the class has no state
  QORIUtSpecAccessCheck& operator=(const QORIUtSpecAccessCheck&) = default;  // no state to copy
  QORIUtSpecAccessCheck& operator=(QORIUtSpecAccessCheck&&) = default;       // no state to move
  ~QORIUtSpecAccessCheck() override;
};

// Casts on construction by IID_QORIUtSpecAccessCheck; empty when the object does not offer it.
using QORIUtSpecAccessCheck_var = ZYMVar<QORIUtSpecAccessCheck>;
