// Start-ups and a small document on the embedded modeler for the tests of feature creation,
// ownership, naming and update: bodies that own holes, holes, a sketch type, a shape-modeler
// surface and features whose update fails.
#pragma once

#include <string>

#include "QOREmbeddedModel.h"
#include "ZYMError.h"

namespace qor::test {

inline constexpr const char* kLifecycleCatalog = "LifecycleTest";

// Body: "Main" owns one feature, "Holes" owns a list, "Profile" and "Targets" only refer.
inline constexpr const char* kBodyType = "LifecycleBody";
inline constexpr const char* kHoleType = "LifecycleHole";
inline constexpr const char* kSketchType = "LifecycleSketch";      // a kind of "PRTSketch"
inline constexpr const char* kSurfaceType = "LifecycleSurface";    // offers the shape modeler's interface
inline constexpr const char* kRefusingType = "LifecycleRefusing";  // its update answers E_FAIL
inline constexpr const char* kThrowingType = "LifecycleThrowing";  // its update raises a platform error

inline void DefineLifecycleStartups() {
  using qor::embedded::DefineStartup;
  DefineStartup({.type = kBodyType,
                 .catalog = kLifecycleCatalog,
                 .attributes = {{"Main", tk_component},
                                {"Holes", tk_list, tk_component},
                                {"Profile", tk_specobject},
                                {"Targets", tk_list, tk_specobject},
                                {"Count", tk_long}}});
  DefineStartup({.type = kHoleType, .catalog = kLifecycleCatalog, .attributes = {{"Diameter", tk_double}}});
  DefineStartup({.type = "PRTSketch", .catalog = kLifecycleCatalog});
  DefineStartup({.type = kSketchType, .catalog = kLifecycleCatalog, .supertype = "PRTSketch"});
  DefineStartup({.type = kSurfaceType,
                 .catalog = kLifecycleCatalog,
                 .attributes = {{"Pieces", tk_list, tk_component}},
                 .shapeModeler = true});
  DefineStartup(
      {.type = kRefusingType, .catalog = kLifecycleCatalog, .update = [](ZYMISpecObject*) { return E_FAIL; }});
  DefineStartup({.type = kThrowingType, .catalog = kLifecycleCatalog, .update = [](ZYMISpecObject*) -> HRESULT {
                   ZYMThrowError("LifecycleBroken", "the update cannot be computed");
                 }});
}

// A feature of one of the start-ups above in document.
inline ZYMISpecObject_var MakeFeature(const qor::embedded::Document& document, const char* type,
                                      const std::string& name = "") {
  return qor::embedded::CreateFeature(document, type, name, kLifecycleCatalog);
}

}  // namespace qor::test
