// What the conformance tests share: the start-ups they define, a fixture with one document, and
// small helpers over the contract.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "QORPlatformConformance.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"

namespace qor::conformance {

// The catalog that holds the kit's start-ups.
inline constexpr const char* kCatalog = "ConformanceKit";
// A feature type with one attribute of every kind the library reads and writes. It derives from
// "MechanicalFeature", a type name the library tests for.
inline constexpr const char* kPad = "KitPad";
// A shape-modeler feature type (offers ZYMIGSMAttributes), deriving from "GSMInternal".
inline constexpr const char* kShape = "KitShape";
// A sketch: derives from "PRTSketch" and from the shape modeler's sketch type.
inline constexpr const char* kSketch = "KitSketch";
// A type whose update procedure raises a platform error.
inline constexpr const char* kFailing = "KitFailing";

// The count of object's references now, as AddRef and Release report it.
inline ULONG ReferenceCount(ZYMBaseUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Defines the kit's start-ups (once per process) and gives each test a fresh document.
class ConformanceTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A new feature of type in document (the type's next numbered name when name is empty), made
  // through the start-up handler; fails the test when the creation fails.
  ZYMISpecObject_var Create(const char* type, const char* name = "");
  ZYMISpecObject_var CreateIn(const Document& in, const char* type, const char* name = "");

  Document document;
};

// Registers the tests of the optional contract extension when the platform offers it.
void RegisterContractExtensionTests();

// The attribute access of feature; the test fails when it is missing.
ZYMISpecAttrAccess_var AttributesOf(ZYMBaseUnknown* feature);
// The key of the named attribute, adopted.
ZYMISpecAttrKey_var KeyOf(ZYMBaseUnknown* feature, const char* name);

}  // namespace qor::conformance

// Each test file ends with its anchor, which the run refers to, so that a static archive of the kit
// keeps every file's tests when a program links it.
#define QOR_CONFORMANCE_ANCHOR(group)   \
  namespace qor::conformance::anchors { \
  int group = 0;                        \
  }
