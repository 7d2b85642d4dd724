// One object's properties as attributes: the conversions of docs/REAL-MODELS.md.
#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>

#include "FreeCadArchive.h"
#include "FreeCadEnumerations.h"
#include "FreeCadObjects.h"

namespace qor::embedded::detail {

class PropertyConverter {
 public:
  // names: every object's Name and index, for links. The archive gives lists kept in files.
  PropertyConverter(const std::string& fileName, const FreeCadArchive& archive,
                    const std::unordered_map<std::string, int>& names)
      : fileName_(fileName), archive_(archive), names_(names) {}

  // Converts every property of the object's ObjectData entry. Raises ModelFileError for text that
  // is not UTF-8 or a property given twice.
  void Convert(ImportedObject& object, pugi::xml_node list);

  long long properties = 0;
  long long skipped = 0;
  std::map<std::string, long long> skippedByKind;

 private:
  // False (after counting why) when the property is not imported.
  bool ConvertOne(ImportedObject& object, const std::string& name, const std::string& type, pugi::xml_node value,
                  std::vector<ImportedAttribute>& made);
  bool Skip(const std::string& why);
  std::string Where(const ImportedObject& object, const std::string& property) const;
  void RequireUtf8(const ImportedObject& object, const std::string& property, const char* text) const;
  bool Enumeration(const ImportedObject& object, const std::string& name, int index, pugi::xml_node fileNames,
                   Names knownNames, std::vector<ImportedAttribute>& made) const;
  // Entries of two texts each (a map's key and value, an expression's path and text): the first
  // texts in the attribute name, the second in name + secondSuffix.
  void Pairs(const ImportedObject& object, const std::string& name,
             pugi::xml_object_range<pugi::xml_named_node_iterator> entries, std::pair<const char*, const char*> fields,
             const char* secondSuffix, std::vector<ImportedAttribute>& made) const;
  // A list of reals kept in the archive's entry (none when the name is empty), perElement reals
  // to each of the list's elements; element is the property's element in the file.
  bool ArchiveReals(const std::string& name, const char* element, const char* entry, std::size_t perElement,
                    std::vector<ImportedAttribute>& made);
  // A link or a list of links (Link, LinkList), or the same with sub-element names (LinkSub,
  // LinkSubList), which go in name + ".Sub", element for element.
  bool Links(const ImportedObject& object, const std::string& name, pugi::xml_node value,
             std::vector<ImportedAttribute>& made);
  bool Target(const char* name, int& index) const;
  bool ReadArchiveReals(const std::string& entry, std::size_t perElement, std::vector<double>& values);

  const std::string& fileName_;
  const FreeCadArchive& archive_;
  const std::unordered_map<std::string, int>& names_;
};

}  // namespace qor::embedded::detail
