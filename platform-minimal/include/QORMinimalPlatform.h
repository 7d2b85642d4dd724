// The minimal platform: a small in-memory implementation of the platform contract, written from
// the contract's headers and docs/PLATFORM-CONTRACT.md alone. Models are built with the functions
// below; everything else goes through the contract.
//
//   using namespace qor::minimal;
//   DefineStartup({.type = "Pad", .catalog = "Demo", .attributes = {{"Length", tk_double}}});
//   Document doc = CreateDocument("Part1");
//   ZYMOsmSUHandler handler("Pad", "", "Demo");
//   ZYMISpecObject_var pad;
//   handler.Instanciate(pad, doc.container, "");   // "Pad.1"
//
// Values: position 0 is a single attribute's value; on a list, 0 appends and 1..n are the
// elements. Writes of a missing attribute, of another kind or out of range answer E_INVALIDARG and
// change nothing. Links hold no references; the document (its container) owns its features.
// Threads: one document at a time per thread; the catalog may be used from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"
#include "ZYMNavigationInterfaces.h"

namespace qor::minimal {

// One attribute of a start-up.
struct AttributeSchema {
  std::string name{};            // unique in the start-up
  TCKind type = tk_long;         // tk_list for a list
  TCKind elementType = tk_null;  // a list's element type; tk_component: owned elements
  int kind = 0;                  // access kind
};

// A feature type. Instances report the type as their class, deriving from the supertype's class
// and, at the root, from "MinimalFeature".
struct StartupSchema {
  std::string type{};                                // not empty
  std::string catalog{};                             // the catalog that holds it
  std::string supertype{};                           // a type of the same catalog defined before, or empty
  std::vector<AttributeSchema> attributes{};         // every instance starts with these
  bool shapeModeler = false;                         // instances offer ZYMIGSMAttributes
  std::function<HRESULT(ZYMISpecObject*)> update{};  // the update procedure; none: succeeds
};

// Adds or replaces a start-up; raises "ZYMErrorBadStartup" for an empty type or an unknown
// supertype.
void DefineStartup(const StartupSchema& startup);

// A document: its container (which keeps it alive), its part and the part's one feature set
// (component list "FeatureSets" of the part; the feature set owns features through "Features").
struct Document {
  ZYMIContainer_var container;
  ZYMISpecObject_var part;
  ZYMISpecObject_var featureSet;
};
Document CreateDocument(const std::string& partName);

// A linkable external object with that identifier.
ZYMILinkableObject_var CreateExternalObject(const std::string& identifier);

// Records that pointingFeature (of another document) points at feature.
void AddPointingRecord(ZYMBaseUnknown* feature, ZYMBaseUnknown* pointingFeature);

// Extensions (an interface for a class of features, such as the library's QORIUtSpecAccessCheck)
// are the contract's: ZYMRegisterExtension (ZYMExtension.h), for a feature type's name.

// A controller that shows the tree of root, in the controller list while the result lives.
std::shared_ptr<void> ShowTree(ZYMBaseUnknown* root);
// True when the tree element is selected.
bool IsSelected(ZYMBaseUnknown* element);

// The platform's objects alive now, for reference audits.
long LiveObjects();
// The failed checks reported (QORUtAssertFailure) since the process began.
int AssertionReports();

}  // namespace qor::minimal
