// diff: the differences between two model files, one per line, or as JSON.
#include <iostream>
#include <string>

#include "Commands.h"
#include "ModelJson.h"
#include "QOREmbeddedModelFiles.h"

namespace qor::model_tool {

// Compares two model texts and reports where they differ. The arguments are parsed first, then
// both inputs are read and handed to the comparison, which returns one flat list of differences.
// That list feeds everything after it: the JSON array or the text lines, and the exit status, so
// output and status agree.
const char* const kDiffHelp = R"help(usage: qor-model diff A B [--json]

Compares two model files (one of them may be "-", standard input) and prints each difference on
a line of its own, in a stable order: the features of A in their order, each with its own
differences and then those of its attributes, then the features only in B.
  FEATURE[/ATTRIBUTE[/POSITION]]: KIND: IN A -> IN B
Values are JSON; "(none)" stands for what a model does not hold. Features are matched by alias,
then by UUID; links compare by the features they designate. The kinds: feature (only in one),
type, name, alias, father, upToDate, pointedBy, attribute (only in one), attributeType, value,
link, element (of a list, by position), part.

--json  the differences as one JSON array of objects {"kind", "feature", "attribute", "element",
        "a", "b"} ("a" or "b" left out where that model holds nothing)

Exit status: 0 when the models are the same, 1 when they differ, 2 on an error.
)help";

int Diff(const Arguments& arguments) {
  const CommandLine line = ParseCommandLine(arguments, "diff", {"--json"}, {}, 2, 2);
  if (!line.ok) return kUsageStatus;
  const std::string& a = line.operands[0];
  const std::string& b = line.operands[1];
  // Standard input is one stream, so it cannot supply two separate texts.
  if (a == "-" && b == "-") {
    std::cerr << "qor-model diff: standard input can be only one of A and B\n";
    return kUsageStatus;
  }
  const std::vector<qor::embedded::ModelDifference> differences =
      qor::embedded::CompareModelTexts(ReadInput(a), ReadInput(b), InputName(a), InputName(b));
  std::string out;
  if (line.Has("--json")) {
    // The ordered type keeps the keys as inserted, where the plain json type would sort them by
    // name.
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const auto& difference : differences) {
      nlohmann::ordered_json entry = {{"kind", qor::embedded::DifferenceKindName(difference.kind)},
                                      {"feature", difference.feature}};
      if (!difference.attribute.empty()) entry["attribute"] = difference.attribute;
      // Position 0 is a real element and a negative number means none, hence the test on the sign.
      if (difference.element >= 0) entry["element"] = difference.element;
      // The value is JSON text and is parsed so that it nests as a value: the text 3 becomes the
      // number 3, not a string. Empty text is not JSON and would make parse throw, so it is tested
      // first.
      if (!difference.first.empty()) entry["a"] = nlohmann::ordered_json::parse(difference.first);
      if (!difference.second.empty()) entry["b"] = nlohmann::ordered_json::parse(difference.second);
      json.push_back(std::move(entry));
    }
    out = json.dump(2) + "\n";
  } else {
    for (const auto& difference : differences) out += difference.Text() + "\n";
  }
  // Equal models still reach this call: out is then empty, or "[]" and a line break with --json.
  WriteOutput("-", out);
  return differences.empty() ? 0 : 1;
}

}  // namespace qor::model_tool
