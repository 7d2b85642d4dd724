// The tour: a small application on the embedded platform that builds a part and uses the
// library's services on it, saying what it does before each step.
#include <stdlib.h>

#include <fstream>
#include <iostream>
#include <string>

#include "QOREmbeddedPlatform.h"
#include "TourFeatures.h"
#include "TourLifecycle.h"
#include "TourModel.h"
#include "TourNavigation.h"
#include "TourOutput.h"
#include "TourScalars.h"
#include "TourValues.h"

int main() {
  std::ostream& out = std::cout;
  out << "QORUtSpecUtilities tour: a part built on the embedded platform, worked on through the library.\n";
  // The tour's files (the event log, the picture of the model) go to a folder of its own.
  char folderTemplate[] = "/tmp/qor-tour-XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (!folder) {
    std::cerr << "cannot create a folder for the tour's files\n";
    return 1;
  }
  setenv("VRN_ODT_OUT", folder, 1);

  tour::Section(out, "The model");
  const tour::Model model = tour::BuildModel();
  tour::Show(out, "Part1 holds a sketch, a pad, a hole, a pattern of holes and a shape-modeler surface.");

  tour::TourScalars(out, model);
  tour::TourFeatures(out, model);
  tour::TourLifecycle(out, model.part);
  tour::TourNavigation(out, model.part, model.pad);
  tour::TourValues(out, model.part);

  tour::Section(out, "A picture of the model");
  const std::string picture = std::string(folder) + "/Part1.dot";
  std::ofstream(picture) << qor::embedded::DescribeAsGraphviz(model.part,
                                                              qor::embedded::ReadRefusedLinks(tour::EventLogFile()));
  tour::Show(out, "Part1 as a Graphviz graph: " + picture);
  tour::Show(out, "render it with: dot -Tsvg " + picture + " -o Part1.svg   (Debian's graphviz)");

  const ZYMRuntimeCounts counts = qor::embedded::Counts();
  out << "\nDone. Platform objects alive while the model is held: " << counts.liveObjects << ".\n";
  return 0;
}
