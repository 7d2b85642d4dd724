// The OCAF model of the creation and file rows: labels with an integer, a real and a reference.
#pragma once

#include <TDF_Label.hxx>
#include <TDF_Reference.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>

namespace qor::bench {

// count labels under root, each with an integer, a real and a reference to the label made before
// it (the first to itself).
inline void MakeLabels(const TDF_Label& root, int count) {
  TDF_Label previous;
  for (int i = 0; i < count; ++i) {
    const TDF_Label label = root.NewChild();
    TDataStd_Integer::Set(label, i);
    TDataStd_Real::Set(label, 0.5 * i);
    TDF_Reference::Set(label, previous.IsNull() ? label : previous);
    previous = label;
  }
}

}  // namespace qor::bench
