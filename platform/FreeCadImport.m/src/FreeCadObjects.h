// What the import reads from Document.xml before it makes anything: the objects, each with its
// properties converted to attributes, and the fathers FreeCAD shows them under.
#pragma once

#include <string>
#include <vector>

#include "ModelFileFormat.h"
#include "QOREmbeddedModel.h"

namespace qor::embedded::detail {

// One attribute made from a property, with its value ready for the document's plan. Link
// targets are object indices (the order of Document.xml's Objects) until the plan is made.
struct ImportedAttribute {
  AttributeSchema schema;
  PlannedValue value;            // value.attribute is schema.name
  bool assigned = false;         // false: the attribute is left without a value
  bool owning = false;           // the property is one through which FreeCAD shows children
  const char* expectKind = "";   // how `check --expect` reads it ("string", "doubles", "links", ...)
  std::vector<std::string> xml;  // the file's own text of the value, element by element
};

struct ImportedObject {
  std::string type;
  std::string name;
  std::string label;
  std::vector<ImportedAttribute> attributes;  // in the file's order
  int father = -1;                            // object index, or -1: the feature set owns it
  int fatherAttribute = -1;                   // the father's attribute that owns this object
};

// The objects' fathers, as FreeCAD shows the tree: each object under the first owning property
// that lists it, unless that would make it its own ancestor; then every owning attribute whose
// every element has it as father becomes a component attribute, and the others stay plain links
// (their elements then have no father). No walk recurses; the whole costs linear time.
void DecideFathers(std::vector<ImportedObject>& objects);

}  // namespace qor::embedded::detail
