// An application feature type that vets its own attributes.
//
// The feature type "Gauge" keeps its calibrated range in two attributes of access kind 1. Writes
// are correct only while the gauge is not sealed. The check is given to the type as an extension
// of its class: the platform's feature class does not derive from QORIUtSpecAccessCheck, the
// application registers the interface for "Gauge", and every Gauge answers a cast to it. The
// embedded platform's AccessCheckExtension answers "correct" for the checks the gauge does not vet.
//
// A refused write is reported as an assertion failure; the write still happens. This example
// prints the reports and shows the values.
#include <iostream>

#include "QOREmbeddedAccessCheck.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"

namespace {

class GaugeAccessCheck : public qor::embedded::AccessCheckExtension {
 public:
  explicit GaugeAccessCheck(ZYMBaseUnknown* gauge) : AccessCheckExtension(gauge, "GaugeAccessCheck") {}

  // Writes of the range (kind 1) are correct while the gauge is not sealed.
  bool CheckSetting1() override {
    bool sealed = false;
    QORUtSpecAccess::GetBool(Implementation(), "Sealed", &sealed);
    return !sealed;
  }
};

}  // namespace

int main() {
  using namespace qor::embedded;
  DefineStartup(
      {.type = "Gauge",
       .catalog = "Instruments",
       .supertype = "",
       .attributes = {{"Minimum", tk_double, tk_null, 1}, {"Maximum", tk_double, tk_null, 1}, {"Sealed", tk_long}}});
  RegisterAccessCheck<GaugeAccessCheck>("Gauge");
  SetAssertionSink([](const AssertionReport& report) {
    std::cout << "  refused: " << report.message << " (" << report.file << ":" << report.line << ")\n";
  });

  Document document = CreateDocument("Bench");
  ZYMISpecObject_var gauge = CreateFeature(document, "Gauge", "PressureGauge", "Instruments");

  std::cout << "Calibrating the open gauge:\n";
  QORUtSpecAccess::SetDouble(gauge, "Minimum", 0.0);
  QORUtSpecAccess::SetDouble(gauge, "Maximum", 16.0);

  std::cout << "Sealing it, then writing the maximum again:\n";
  QORUtSpecAccess::SetBool(gauge, "Sealed", true);
  const HRESULT written = QORUtSpecAccess::SetDouble(gauge, "Maximum", 25.0);

  double maximum = 0;
  QORUtSpecAccess::GetDouble(gauge, "Maximum", &maximum);
  std::cout << "The write returned " << (written == S_OK ? "S_OK" : "an error") << " and Maximum is now " << maximum
            << ": the check reports, it does not block.\n";
  SetAssertionSink({});
  UnregisterAccessCheck("Gauge");
  return maximum == 25.0 ? 0 : 1;
}
