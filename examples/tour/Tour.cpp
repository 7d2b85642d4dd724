// The tour: a small application on the embedded platform that builds a part and uses the
// library's services on it, saying what it does before each step.
#include <stdlib.h>

#include <cstdlib>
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
  // The tour's files (the event log, the picture of the model) go where the user's VRN_ODT_OUT
  // says, or else to a folder of their own under the system's temporary folder.
  const char* chosen = std::getenv("VRN_ODT_OUT");
  std::string folder = chosen ? chosen : "";
  if (folder.empty()) {
    const char* temporary = std::getenv("TMPDIR");
    std::string folderTemplate = std::string(temporary && *temporary ? temporary : "/tmp") + "/qor-tour-XXXXXX";
    if (!mkdtemp(folderTemplate.data())) {
      std::cerr << "cannot create a folder for the tour's files under " << folderTemplate << "\n";
      return 1;
    }
    folder = folderTemplate;
    setenv("VRN_ODT_OUT", folder.c_str(), 1);
  }
  out << "The tour's files go to " << folder << (chosen && *chosen ? " (your VRN_ODT_OUT)" : "") << ".\n";

  tour::Section(out, "The model");
  const tour::Model model = tour::BuildModel();
  tour::Show(out, "Part1 holds a sketch, a pad, a hole, a pattern of holes and a shape-modeler surface.");

  tour::TourScalars(out, model);
  tour::TourFeatures(out, model);
  tour::TourLifecycle(out, model.part);
  tour::TourNavigation(out, model.part, model.pad);
  tour::TourValues(out, model.part);

  tour::Section(out, "A picture of the model");
  const std::string picture = folder + "/Part1.dot";
  std::ofstream(picture) << qor::embedded::DescribeAsGraphviz(
      model.part, qor::embedded::ReadRefusedLinks(qor::embedded::EventLogPath()));
  tour::Show(out, "Part1 as a Graphviz graph: " + picture);
  tour::Show(out, "render it with: dot -Tsvg " + picture + " -o Part1.svg   (Debian's graphviz)");

  const ZYMRuntimeCounts counts = qor::embedded::Counts();
  out << "\nDone. Platform objects alive while the model is held: " << counts.liveObjects << ".\n";
  out << "(Objects alive: platform objects not yet destroyed, here the model's documents, features and lists; each "
         "goes with the last handle on it.)\n";
  return 0;
}
