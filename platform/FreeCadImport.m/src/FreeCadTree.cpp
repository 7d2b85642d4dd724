// The fathers of the imported objects (FreeCadObjects.h).
#include <cstdint>
#include <vector>

#include "FreeCadObjects.h"

namespace qor::embedded::detail {

void DecideFathers(std::vector<ImportedObject>& objects) {
  const int count = static_cast<int>(objects.size());
  // First claims, in the file's order of objects and properties.
  for (int owner = 0; owner < count; ++owner) {
    auto& attributes = objects[static_cast<std::size_t>(owner)].attributes;
    for (int a = 0; a < static_cast<int>(attributes.size()); ++a) {
      if (!attributes[static_cast<std::size_t>(a)].owning) continue;
      for (int target : attributes[static_cast<std::size_t>(a)].value.targets) {
        ImportedObject& child = objects[static_cast<std::size_t>(target)];
        if (target == owner || child.father >= 0) continue;
        child.father = owner;
        child.fatherAttribute = a;
      }
    }
  }
  // A cycle of claims loses the claim of the object where the walk meets itself: one pass, each
  // object walked once (0: not seen, 1: on the current walk, 2: ends at a root).
  std::vector<std::uint8_t> state(objects.size(), 0);
  std::vector<int> walk;
  for (int start = 0; start < count; ++start) {
    walk.clear();
    for (int at = start; at >= 0 && state[static_cast<std::size_t>(at)] != 2;) {
      ImportedObject& object = objects[static_cast<std::size_t>(at)];
      if (state[static_cast<std::size_t>(at)] == 1) {
        object.father = -1;
        object.fatherAttribute = -1;
        break;
      }
      state[static_cast<std::size_t>(at)] = 1;
      walk.push_back(at);
      at = object.father;
    }
    for (int at : walk) state[static_cast<std::size_t>(at)] = 2;
  }
  // An owning attribute owns its elements only when every one has it as father (a component
  // attribute owns every element it holds); else it stays a plain link and its elements lose it.
  for (int owner = 0; owner < count; ++owner) {
    auto& attributes = objects[static_cast<std::size_t>(owner)].attributes;
    for (int a = 0; a < static_cast<int>(attributes.size()); ++a) {
      ImportedAttribute& attribute = attributes[static_cast<std::size_t>(a)];
      if (!attribute.owning) continue;
      bool owns = true;
      for (int target : attribute.value.targets) {
        const ImportedObject& child = objects[static_cast<std::size_t>(target)];
        owns = owns && child.father == owner && child.fatherAttribute == a;
      }
      if (owns) {
        (attribute.schema.type == tk_list ? attribute.schema.elementType : attribute.schema.type) = tk_component;
        continue;
      }
      attribute.owning = false;
      for (int target : attribute.value.targets) {
        ImportedObject& child = objects[static_cast<std::size_t>(target)];
        if (child.father == owner && child.fatherAttribute == a) child.father = child.fatherAttribute = -1;
      }
    }
  }
}

}  // namespace qor::embedded::detail
