// FreeCAD documents as documents of the embedded platform.
//
//   using namespace qor::embedded;
//   Document box = ImportFreeCad("box.FCStd");        // raises ModelFileError on failure
//   Document job = ImportFreeCad("boxtest.fcstd");    // any number of imports live side by side
//   SaveDocument(box, "box.json");
//
// A .FCStd file is a zip archive holding Document.xml. Each object becomes a feature of the
// document: its FreeCAD type is the start-up type (catalog "FreeCAD", a start-up with no attribute
// of its own, so that every document's objects of a type share it), its Name the feature's name,
// its Label the alias. Each property becomes an attribute added to that feature alone, so a
// feature has exactly the properties its object has in the file. Each feature's father is the
// object FreeCAD shows it under; the part's feature set owns every object without one.
// docs/REAL-MODELS.md gives every mapping (values, renames, enumerations, maps, expressions,
// proxies, placements, result lists kept in the archive) and the reasons.
//
// The import is all or nothing: the archive (each entry read is checked against its CRC-32) and
// the XML are read and checked before anything is defined or made, so a refused file defines no
// start-up and makes no document.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"

namespace qor::embedded {

// What an import read and kept, for its summary and for checking it.
struct FreeCadImportReport {
  long long objects = 0;                           // objects of Document.xml
  long long properties = 0;                        // their properties
  long long attributes = 0;                        // attributes made (a property may make more than one, see the docs)
  long long links = 0;                             // link values of the document, the part's and its set's too
  long long skipped = 0;                           // properties not imported
  std::map<std::string, long long> skippedByKind;  // why, with their counts
  // With FreeCadImportOptions::expectations: the expectation list that `qor-model check --expect`
  // reads, as JSON text: every imported value as the file writes it, links by Name.
  std::string expectations;
};

// What an import makes besides the document.
struct FreeCadImportOptions {
  bool expectations = false;  // fill FreeCadImportReport::expectations
};

// The document of the FreeCAD file at path. Raises ModelFileError naming the file, the place (the
// archive's entry, the object and property) and what is wrong in words; nothing is then made.
Document ImportFreeCad(const std::string& path, FreeCadImportReport* report = nullptr,
                       const FreeCadImportOptions& options = {});

// The same from the bytes of a .FCStd file held in memory; fileName names it in errors.
Document ImportFreeCadBytes(std::string_view bytes, const std::string& fileName, FreeCadImportReport* report = nullptr,
                            const FreeCadImportOptions& options = {});

// One line for people: "imported FILE: objects N, properties N, attributes N, links N, skipped N".
std::string DescribeImport(const std::string& fileName, const FreeCadImportReport& report);

}  // namespace qor::embedded
