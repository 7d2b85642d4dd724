// QORIUtSpecAccessCheck: lets a feature vet reads and writes of its own attributes. The library
// asks it before each guarded access; a refusal is reported as an assertion failure and the access
// still goes ahead. Features implement it, usually as an extension of their class.
#pragma once

#include "QORSpecUtilitiesExport.h"
#include "ZYMBaseUnknown.h"
#include "ZYMVar.h"

QOR_SPEC_EXPORT extern const IID IID_QORIUtSpecAccessCheck;

class QOR_SPEC_EXPORT QORIUtSpecAccessCheck : public ZYMBaseUnknown {
 public:
  // The interface's IID.
  static const IID& ClassId() noexcept;
  // "QORIUtSpecAccessCheck"; creates the meta class first if needed.
  static const char* ClassName();
  // The interface's meta class, created on first need and kept for the process.
  static const ZYMMetaClass* MetaObject();

  // The library calls the four Check methods; the four Reserved slots keep their places for the
  // platform and are never called by the library.
  virtual void Reserved1() = 0;
  // True when a write of an attribute of kind 1 is correct.
  virtual bool CheckSetting1() = 0;
  virtual void Reserved3() = 0;
  // True when a read of an attribute of kind 1 is correct.
  virtual bool CheckGetting1() = 0;
  virtual void Reserved5() = 0;
  // True when a write of an attribute of kind 2 is correct.
  virtual bool CheckSetting2() = 0;
  virtual void Reserved7() = 0;
  // True when a read of an attribute of kind 2 is correct.
  virtual bool CheckGetting2() = 0;

  QORIUtSpecAccessCheck() = default;
  QORIUtSpecAccessCheck(const QORIUtSpecAccessCheck&) = default;
  QORIUtSpecAccessCheck(QORIUtSpecAccessCheck&&) = default;
  QORIUtSpecAccessCheck& operator=(const QORIUtSpecAccessCheck&) = default;
  QORIUtSpecAccessCheck& operator=(QORIUtSpecAccessCheck&&) = default;
  ~QORIUtSpecAccessCheck() override;
};

// Casts on construction by IID_QORIUtSpecAccessCheck; empty when the object does not offer it.
using QORIUtSpecAccessCheck_var = ZYMVar<QORIUtSpecAccessCheck>;
