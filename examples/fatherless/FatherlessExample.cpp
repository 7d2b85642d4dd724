// A small module that lists the features of a part that nothing refers to.
//
// Features that no other feature links to are often leftovers of an edit: this module counts
// them with QORUtSpecManagement::GetFatherlessFeatureCount and prints each one's name, received
// through a QORUtGatherFatherless callback.
#include <iostream>
#include <string>
#include <vector>

#include "QOREmbeddedModel.h"
#include "QORUtGatherFatherless.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"

namespace {

class NameCollector : public QORUtGatherFatherless {
 public:
  void Gather(const ZYMUnicodeString& displayName) override { names.push_back(displayName.Str()); }
  std::vector<std::string> names;
};

}  // namespace

int main() {
  using namespace qor::embedded;
  DefineStartup({.type = "Sketch", .catalog = "Demo", .supertype = "", .attributes = {}});
  DefineStartup({.type = "Pad", .catalog = "Demo", .supertype = "", .attributes = {{"Profile", tk_specobject}}});

  Document part = CreateDocument("Bracket");
  ZYMISpecObject_var used = CreateFeature(part, "Sketch", "UsedSketch", "Demo");
  ZYMISpecObject_var pad = CreateFeature(part, "Pad", "Pad.1", "Demo");
  ZYMISpecObject_var spare = CreateFeature(part, "Sketch", "SpareSketch", "Demo");
  QORUtSpecAccess::SetFeature(pad, "Profile", used);

  NameCollector collector;
  const int count = QORUtSpecManagement::GetFatherlessFeatureCount(part.container, &collector);
  std::cout << "Part "
            << "Bracket"
            << " has " << count << " features that nothing refers to:\n";
  for (const std::string& name : collector.names) std::cout << "  " << name << "\n";
  return count == static_cast<int>(collector.names.size()) ? 0 : 1;
}
