// A base for the access check that an application feature type gives itself: an extension of the
// type's class that offers QORIUtSpecAccessCheck, so that the library's guards ask it before they
// read or write the feature's attributes of access kind 1 and 2.
//
//   class GaugeCheck : public qor::embedded::AccessCheckExtension {
//    public:
//     explicit GaugeCheck(ZYMBaseUnknown* gauge) : AccessCheckExtension(gauge, "GaugeCheck") {}
//     bool CheckSetting1() override { return !Sealed(); }   // the other checks answer true
//   };
//   qor::embedded::RegisterAccessCheck<GaugeCheck>("Gauge");  // every Gauge answers the cast
//
// The base fills the interface's four reserved slots once, so a check writes only what it vets.
#pragma once

#include "QORIUtSpecAccessCheck.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded {

// The access check of one feature, made by the extension registry when the feature is first cast
// to QORIUtSpecAccessCheck and owned by the feature afterwards. Every check answers "correct"
// until a derived class overrides it; Implementation() is the feature being checked.
class AccessCheckExtension : public ZYMExtension<QORIUtSpecAccessCheck> {
 public:
  // True: a write of a kind-1 attribute is correct unless a derived class says otherwise.
  bool CheckSetting1() override { return true; }
  // True: a read of a kind-1 attribute is correct unless a derived class says otherwise.
  bool CheckGetting1() override { return true; }
  // True: a write of a kind-2 attribute is correct unless a derived class says otherwise.
  bool CheckSetting2() override { return true; }
  // True: a read of a kind-2 attribute is correct unless a derived class says otherwise.
  bool CheckGetting2() override { return true; }

 protected:
  // feature: the feature the check belongs to; className: the check's own implementation class
  // name (its meta class is made on first use and kept).
  AccessCheckExtension(ZYMBaseUnknown* feature, const char* className)
      : ZYMExtension(feature, ZYMImplementationMeta(className)) {}

 private:
  // The platform's slots: never called by the library, and not for a check to fill.
  void Reserved1() final {}
  void Reserved3() final {}
  void Reserved5() final {}
  void Reserved7() final {}
};

// Gives every feature of featureType (and of the types derived from it) an access check of class
// Check, made from the feature as Check(ZYMBaseUnknown* feature). A later registration for the
// same type replaces this one.
template <class Check>
void RegisterAccessCheck(const char* featureType) {
  ZYMRegisterExtension(featureType, IID_QORIUtSpecAccessCheck, [](ZYMBaseUnknown* feature) -> ZYMBaseUnknown* {
    return static_cast<QORIUtSpecAccessCheck*>(new Check(feature));
  });
}

// Removes the registration that RegisterAccessCheck made for featureType.
inline void UnregisterAccessCheck(const char* featureType) {
  ZYMUnregisterExtension(featureType, IID_QORIUtSpecAccessCheck);
}

}  // namespace qor::embedded
