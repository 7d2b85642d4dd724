// The platform conformance kit: GoogleTest tests of the behaviour of the platform contract that
// QORSpecUtilities relies on. A platform runs them by implementing PlatformAdapter (how to make
// the documents, start-ups, external objects and trees the tests need) and calling
// RunPlatformConformance from its test program:
//
//   class MyAdapter : public qor::conformance::PlatformAdapter { ... };
//   int main(int argc, char** argv) {
//     MyAdapter adapter;
//     return qor::conformance::RunPlatformConformance(adapter, argc, argv);
//   }
//
// Everything else the tests do goes through the contract's own declarations. The tests read
// reference counts from the count that AddRef and Release return, so a platform's count must be
// the object's true count.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZYMError.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"
#include "ZYMNavigationInterfaces.h"

namespace qor::conformance {

// One attribute of a start-up's schema.
struct Attribute {
  std::string name;              // unique in the start-up
  TCKind type = tk_long;         // tk_list for a list attribute
  TCKind elementType = tk_null;  // a list's element type (tk_component: owned elements)
  int kind = 0;                  // access kind (1 and 2 select the access-check methods)
};

// A feature type of a catalog, as the tests need it.
struct Startup {
  std::string type{};                   // the type name
  std::string catalog{};                // the catalog that holds it
  std::string supertype{};              // a type defined before, or empty
  std::vector<Attribute> attributes{};  // attributes every instance starts with
  bool shapeModeler = false;            // instances offer ZYMIGSMAttributes
  bool updateRaises = false;            // the update procedure raises a platform error
};

// The start-up as a platform's own schema, for a platform whose schema has the kit's fields:
// type, catalog, supertype, shapeModeler, attributes (name, type, element type, kind) and an
// update procedure, which raises the kit's error when the start-up asks for it. An adapter's
// DefineStartup can give its platform SchemaOf<ItsSchema>(startup).
template <typename Schema>
Schema SchemaOf(const Startup& startup) {
  Schema schema{.type = startup.type,
                .catalog = startup.catalog,
                .supertype = startup.supertype,
                .shapeModeler = startup.shapeModeler};
  for (const Attribute& attribute : startup.attributes) {
    schema.attributes.push_back({attribute.name, attribute.type, attribute.elementType, attribute.kind});
  }
  if (startup.updateRaises) {
    schema.update = [](ZYMISpecObject*) -> HRESULT { ZYMThrowError("KitUpdateError", "the update failed"); };
  }
  return schema;
}

// A new document as the platform makes it.
struct Document {
  ZYMIContainer_var container;    // the document's feature container (offers ZYMIPrtContainer)
  ZYMISpecObject_var part;        // its part (offers ZYMIPrtPart and ZYMIDescendants)
  ZYMISpecObject_var featureSet;  // the one feature set below the part ("QORIMoFeatureSet")
};

// What a platform implements so that the tests can run on it. The adapter is the only
// platform-specific code of a conformance run.
class PlatformAdapter {
 public:
  virtual ~PlatformAdapter() = default;
  // The platform's name, for the report.
  virtual const char* Name() const = 0;
  // Adds the start-up to the catalog (a start-up of the same type and catalog is replaced).
  virtual void DefineStartup(const Startup& startup) = 0;
  // Makes a new document whose part is named partName; the handles keep it alive.
  virtual Document CreateDocument(const std::string& partName) = 0;
  // Makes a linkable external object (ZYMILinkableObject) with that identifier.
  virtual ZYMILinkableObject_var CreateExternalObject(const std::string& identifier) = 0;
  // Makes a navigation controller that shows the tree of root (root and, below each object, the
  // objects of its ZYMINavigateObject child list), with its root expanded and the other nodes
  // collapsed, and puts it in the framework's controller list while the returned object lives.
  virtual std::shared_ptr<void> ShowTree(ZYMBaseUnknown* root) = 0;
  // True when the tree element is selected now.
  virtual bool IsSelected(ZYMBaseUnknown* element) = 0;
  // Records that a feature of another document points at feature (a pointing record).
  virtual void AddPointingRecord(ZYMBaseUnknown* feature, ZYMBaseUnknown* pointingFeature) = 0;
};

// The adapter of the run under way (valid inside the tests).
PlatformAdapter& Adapter();

// Runs the kit's tests (GoogleTest's command line applies: --gtest_filter, ...) on the platform
// that adapter describes. Returns GoogleTest's result: 0 when every test passed.
int RunPlatformConformance(PlatformAdapter& adapter, int argc, char** argv);

}  // namespace qor::conformance
