// The model the tour works on: its start-ups, and one part document with a few features.
#pragma once

#include "QOREmbeddedModel.h"

namespace tour {

struct Model {
  qor::embedded::Document part;  // "Part1"
  ZYMISpecObject_var sketch;     // a sketch, later the pad's profile
  ZYMISpecObject_var pad;        // a mechanical feature
  ZYMISpecObject_var hole;       // a feature that vets its own attributes
  ZYMISpecObject_var pattern;    // holds a list of features
  ZYMISpecObject_var surface;    // a shape-modeler feature
};

// Defines the tour's start-ups (and the extension that lets holes vet their attributes) and
// builds the part.
Model BuildModel();

}  // namespace tour
