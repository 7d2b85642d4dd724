// The tour: a small application on the embedded platform that builds a part and uses the
// library's services on it, saying what it does before each step.
#include <iostream>

#include "QOREmbeddedPlatform.h"
#include "TourModel.h"
#include "TourOutput.h"
#include "TourFeatures.h"
#include "TourNavigation.h"
#include "TourScalars.h"
#include "TourValues.h"

int main() {
  std::ostream& out = std::cout;
  out << "QORUtSpecUtilities tour: a part built on the embedded platform, worked on through the library.\n";

  tour::Section(out, "The model");
  const tour::Model model = tour::BuildModel();
  tour::Show(out, "Part1 holds a sketch, a pad, a hole, a pattern of holes and a shape-modeler surface.");

  tour::TourScalars(out, model);
  tour::TourFeatures(out, model);
  tour::TourNavigation(out, model.part, model.pad);
  tour::TourValues(out, model.part);

  const ZYMRuntimeCounts counts = qor::embedded::Counts();
  out << "\nDone. Platform objects alive while the model is held: " << counts.liveObjects << ".\n";
  return 0;
}
