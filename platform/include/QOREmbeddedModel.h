// Building models on the embedded feature modeler: documents, start-ups, features, attributes.
//
//   using namespace qor::embedded;
//   DefineStartup({.type = "MechanicalFeature", .catalog = "PartDesign"});
//   DefineStartup({.type = "Pad", .catalog = "PartDesign", .supertype = "MechanicalFeature",
//                  .attributes = {{"Length", tk_double}, {"Profile", tk_specobject}}});
//   Document doc = CreateDocument("Part1");
//   ZYMISpecObject_var pad = CreateFeature(doc, "Pad", "", "PartDesign");   // named "Pad.1"
//
// Features are ordinary platform objects: use them through their interfaces or the library.
//
// Values: position 0 is a single attribute's value (a single value also reads as a list of at
// most one, at position 1); on a list, 1..n are the elements and a write at 0 appends. Writes of
// an unknown name, of another kind or out of range return E_INVALIDARG and change nothing; such
// reads give zero, empty or null. Feature links hold no references: the document owns its
// features, and a feature that is removed (LifeCycleObject::remove) or dies leaves no attribute
// pointing at it. Component attributes (element type tk_component) own their elements: a write
// that would make a feature its own ancestor, or give it a second father, returns E_INVALIDARG.
//
// Threads: different documents may be used from different threads at once; one document, with
// the features it holds, is used by one thread at a time. Documents whose features link to each
// other count as one document for this rule. The start-up catalog may be used from any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"

namespace qor::embedded {

// The implementation class from which every feature's class derives: IsA reports the feature's
// type, IsAKindOf sees its supertypes and then this class. Extensions registered for this class
// name reach every feature.
inline constexpr const char* kFeatureClassName = "ZYMEmbeddedFeature";

// One attribute of a start-up's schema, or one added to a feature at run time.
// Every member has a default, so designated initializers may leave any of them out.
struct AttributeSchema {
  std::string name{};            // not empty; unique among the feature's attributes
  TCKind type = tk_long;         // tk_list for a list attribute
  TCKind elementType = tk_null;  // for lists: the element type (tk_component: owned elements)
  int kind = 0;                  // access kind: 1 and 2 select the access-check methods
};

// The update procedure of a feature type. It may raise a platform error (ZYMThrowError).
using UpdateProcedure = std::function<HRESULT(ZYMISpecObject* feature)>;

// A start-up: a feature type of a catalog. Every member has a default (see AttributeSchema).
struct StartupSchema {
  std::string type{};                         // the type name, also the class reported by IsA
  std::string catalog{};                      // the catalog that holds it ("" is the default one)
  std::string supertype{};                    // a type already defined, or "" (type tests see it)
  std::vector<AttributeSchema> attributes{};  // attributes every instance starts with
  bool shapeModeler = false;                  // instances offer ZYMIGSMAttributes
  UpdateProcedure update{};                   // run by the update request; none: always succeeds
};

// Adds or replaces a start-up in the catalog. Features made before a replacement keep the schema
// they were made with. Raises the platform error "ZYMErrorBadStartup" for an empty type, a
// malformed or repeated attribute, a supertype not yet defined, or a supertype other than the one
// the type was first defined with.
void DefineStartup(const StartupSchema& startup);
// True when the catalog holds the type.
bool HasStartup(const std::string& type, const std::string& catalog = "");

// A document: its feature container and its part (the root feature, of type "Part").
// The container handle keeps the document alive; the part is a member of the container. Features
// hold no reference on their container: once its last handle goes, a feature still held (the part
// too) answers an empty container and has lost its links.
struct Document {
  ZYMIContainer_var container;  // holds the document alive
  ZYMISpecObject_var part;      // the root feature, of type "Part"
};

// Creates a document whose part is named partName. The part holds one feature set (type
// "FeatureSet", offering "QORIMoFeatureSet") in its component list "FeatureSets"; the feature set
// owns features through its component list "Features".
Document CreateDocument(const std::string& partName = "Part1");

// Creates a feature of a defined type in the document, as ZYMOsmSUHandler::Instanciate does (model
// building does not count as platform operations for fault injection).
// An empty name gives the type's next numbered name ("Pad.1", "Pad.2", ...). Raises a platform
// error when the type is not in the catalog. The new feature is a member of the document's
// container and has no father; to show it in the part, as a host's part design does, append it
// to the feature set's component list:
//   ZYMBaseUnknown_var featureSet;
//   QORUtSpecAccess::GetFeatureArr(doc.part, "FeatureSets", 0, featureSet);
//   QORUtSpecAccess::AppendFeature(featureSet, "Features", pad);
ZYMISpecObject_var CreateFeature(const Document& document, const std::string& type, const std::string& name = "",
                                 const std::string& catalog = "");

// Adds an attribute to one feature at run time. E_INVALIDARG when the name is taken or the
// feature is not one of the embedded modeler's.
HRESULT AddAttribute(ZYMBaseUnknown* feature, const AttributeSchema& attribute);

// Every attribute of a feature, as it was described: its name, type, element type and access kind,
// the start-up's attributes first (in schema order), then those added at run time (in the order
// they were added). Empty for an object that is not one of the embedded modeler's features. Reading
// the list counts no platform operation.
//
//   for (const AttributeSchema& attribute : ListAttributes(pad)) std::cout << attribute.name << '\n';
std::vector<AttributeSchema> ListAttributes(ZYMBaseUnknown* feature);

// Marks a feature as pointed at by a feature of another document (its pointing records). Both
// must be embedded features (else E_INVALIDARG); the record goes when either is removed or dies.
HRESULT AddPointingRecord(ZYMBaseUnknown* feature, ZYMBaseUnknown* pointingObject);

// The features that feature owns through its component attributes, in attribute order and then
// element order (one level, not the descendants below them).
ZYMListValZYMBaseUnknown_var GetComponentChildren(ZYMBaseUnknown* feature);

// A linkable external object (ZYMILinkableObject) with an identifier, outside any document.
ZYMILinkableObject_var CreateExternalObject(const std::string& identifier);

// A feature-valued link that the cross-model guard refused: the alias of the feature whose
// attribute was being set, and the attribute's name.
struct RefusedLink {
  std::string alias;      // of the feature whose attribute was being set
  std::string attribute;  // the attribute's name
};

// The refusals recorded in an event log file ("evts.log"); lines of another form are skipped.
std::vector<RefusedLink> ReadRefusedLinks(const std::string& eventLogPath);

// The document as a Graphviz graph: features (boxes), feature links (arrows named after their
// attribute), ownership (bold "owns" arrows), attribute references (dashed), external objects
// (ellipses) and the refused links of `refused` (red, to a node standing for the other model).
// Render it with `dot -Tsvg model.dot -o model.svg`.
std::string DescribeAsGraphviz(const Document& document, const std::vector<RefusedLink>& refused = {});

}  // namespace qor::embedded
