// The names of FreeCAD 0.20's enumerations whose files keep only the index: the enumerations its
// classes define in code. Measured with FreeCAD 0.20.2 (getEnumerationsOfProperty) on the
// documents of Debian's freecad-common; docs/REAL-MODELS.md tells how.
#include "FreeCadEnumerations.h"

#include <cstring>

namespace qor::embedded::detail {
namespace {

// The attachment modes, the same list on every attachable type.
constexpr const char* kMapModes[] = {"Deactivated",
                                     "Translate",
                                     "ObjectXY",
                                     "ObjectXZ",
                                     "ObjectYZ",
                                     "FlatFace",
                                     "TangentPlane",
                                     "NormalToEdge",
                                     "FrenetNB",
                                     "FrenetTN",
                                     "FrenetTB",
                                     "Concentric",
                                     "SectionOfRevolution",
                                     "ThreePointsPlane",
                                     "ThreePointsNormal",
                                     "Folding",
                                     "ObjectX",
                                     "ObjectY",
                                     "ObjectZ",
                                     "AxisOfCurvature",
                                     "Directrix1",
                                     "Directrix2",
                                     "Asymptote1",
                                     "Asymptote2",
                                     "Tangent",
                                     "Normal",
                                     "Binormal",
                                     "TangentU",
                                     "TangentV",
                                     "TwoPointLine",
                                     "IntersectionLine",
                                     "ProximityLine",
                                     "ObjectOrigin",
                                     "Focus1",
                                     "Focus2",
                                     "OnEdge",
                                     "CenterOfCurvature",
                                     "CenterOfMass",
                                     "IntersectionPoint",
                                     "Vertex",
                                     "ProximityPoint1",
                                     "ProximityPoint2",
                                     "AxisOfInertia1",
                                     "AxisOfInertia2",
                                     "AxisOfInertia3",
                                     "InertialCS",
                                     "FaceNormal",
                                     "OZX",
                                     "OZY",
                                     "OXY",
                                     "OXZ",
                                     "OYZ",
                                     "OYX"};

// A name's position is the index that a document stores, here from 0 for "inlet" to 4 for
// "freestream". Sorting, inserting or removing a name in any of these arrays would give existing
// documents other values.
constexpr const char* kNames0[] = {"inlet", "wall", "outlet", "interface",
                                   "freestream"};  // Fem::ConstraintFluidBoundary BoundaryType
// Subtype has this one list whatever BoundaryType holds, since the table knows only a type and a
// property.
constexpr const char* kNames1[] = {"unspecific", "fixed", "slip", "partialSlip",
                                   "moving"};  // Fem::ConstraintFluidBoundary Subtype
// Counted across the line break, "heatFlux" is 4 and "coupled" is 6.
constexpr const char* kNames2[] = {
    "fixedValue", "zeroGradient", "fixedGradient", "mixed",
    "heatFlux",   "HTC",          "coupled"};  // Fem::ConstraintFluidBoundary ThermalBoundaryType
// The ampersand is part of each name and is returned as written here, not in an escaped form.
constexpr const char* kNames3[] = {
    "intensity&DissipationRate", "intensity&LengthScale", "intensity&ViscosityRatio",
    "intensity&HydraulicDiameter"};                          // Fem::ConstraintFluidBoundary TurbulenceSpecification
// This property shares its name, ConstraintType, with the one of the next array, but index 1 is
// "Convection" here and "Temperature" there. That is why the lookup compares the type as well as
// the property.
constexpr const char* kNames4[] = {"DFlux", "Convection"};   // Fem::ConstraintHeatflux ConstraintType
constexpr const char* kNames5[] = {"CFlux", "Temperature"};  // Fem::ConstraintTemperature ConstraintType
constexpr const char* kNames6[] = {"Cylindrical", "Rectangular"};  // Fem::ConstraintTransform TransformType
// "UserDefined" comes last, at index 5, after the five graded steps 0 to 4.
constexpr const char* kNames7[] = {"VeryCoarse", "Coarse",   "Moderate",
                                   "Fine",       "VeryFine", "UserDefined"};  // Fem::FemMeshShapeNetgenObject Fineness
constexpr const char* kNames8[] = {"Serial", "Parallel", "Custom"};           // Fem::FemPostPipeline Mode
// Differs from the PartDesign::Pocket list only at index 1, "UpToLast" here and "ThroughAll"
// there, so the two cannot share an array.
constexpr const char* kNames9[] = {"Length", "UpToLast", "UpToFirst", "UpToFace",
                                   "TwoLengths"};  // PartDesign::Pad Type
// "Elastic+Optimization" at index 2 is a single name, distinct from "Optimization" at 1 and
// "Elastic" at 3.
constexpr const char* kGmshOptimizations[] = {"None", "Optimization", "Elastic+Optimization", "Elastic",
                                              "Fast curving"};  // an older gmsh mesh's switch
constexpr const char* kNames10[] = {"Automatic", "Manual"};     // PartDesign::Plane ResizeMode
constexpr const char* kNames11[] = {"Length", "ThroughAll", "UpToFirst", "UpToFace",
                                    "TwoLengths"};  // PartDesign::Pocket Type

// One row of the lookup table: type and property together are the key. names refers to one of the
// arrays above, which last for the whole program, so a result stays valid after the lookup.
struct Enumeration {
  const char* type;
  const char* property;
  Names names;
};

// Taking the array by reference lets the compiler deduce its length, so kNames4 gives a count of 2
// and kNames2 one of 7. A name added to an array is counted without further edits; a plain pointer
// parameter would lose the length.
template <std::size_t N>
constexpr Names Of(const char* const (&names)[N]) {
  return {names, N};
}

// A new enumeration needs its array and a row here. Rows are tried from the top and the first
// match answers, so a second row with the same type and property would never be reached. MapMode
// has no row because the lookup answers it beforehand.
constexpr Enumeration kEnumerations[] = {
    {"Fem::ConstraintFluidBoundary", "BoundaryType", Of(kNames0)},
    {"Fem::ConstraintFluidBoundary", "Subtype", Of(kNames1)},
    {"Fem::ConstraintFluidBoundary", "ThermalBoundaryType", Of(kNames2)},
    {"Fem::ConstraintFluidBoundary", "TurbulenceSpecification", Of(kNames3)},
    {"Fem::ConstraintHeatflux", "ConstraintType", Of(kNames4)},
    {"Fem::ConstraintTemperature", "ConstraintType", Of(kNames5)},
    {"Fem::ConstraintTransform", "TransformType", Of(kNames6)},
    {"Fem::FemMeshShapeNetgenObject", "Fineness", Of(kNames7)},
    {"Fem::FemPostPipeline", "Mode", Of(kNames8)},
    {"Fem::FemMeshObjectPython", "HighOrderOptimize", Of(kGmshOptimizations)},
    {"PartDesign::Pad", "Type", Of(kNames9)},
    {"PartDesign::Plane", "ResizeMode", Of(kNames10)},
    {"PartDesign::Pocket", "Type", Of(kNames11)},
};

}  // namespace

// Finds the names by a linear search over the small table, after the one property that is decided
// without its type. The caller has to hold a stored index against the count of the result before
// using it, as nothing here sees the index.
Names KnownEnumerationNames(const std::string& type, const std::string& property) {
  // The type is not looked at: any type with a property of this name gets the attachment list,
  // where index 0 is "Deactivated" and 5 is "FlatFace".
  if (property == "MapMode") return Of(kMapModes);
  for (const Enumeration& enumeration : kEnumerations) {
    // Both comparisons are of the text, exact and case-sensitive. "PartDesign::Pad" with "Type"
    // passes over the ten rows before its own and returns the five names of kNames9; "type" would
    // match nothing.
    if (type == enumeration.type && property == enumeration.property) return enumeration.names;
  }
  // An enumeration that is not listed raises no error; it gets a value-initialised Names, which
  // the caller must tell apart from a list that was found.
  return {};
}

}  // namespace qor::embedded::detail
