// Makes one call many times, for counting the instructions of a call under callgrind, which do
// not depend on the machine's load: count-instructions.sh runs it at two counts and divides the
// difference.
//
//   qor_call_cost CALL COUNT      CALL: one of the names that `qor_call_cost --list` prints
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "BenchModel.h"
#include "QORAppUtilities.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "ZYMISpecAttrAccess.h"

namespace {

using qor::bench::kFeatureAttribute;
using qor::bench::kIntegerAttribute;

// One feature whose integer and feature reference hold values, as in the overhead benchmarks.
struct CallModel {
  CallModel() {
    made = qor::bench::CreateBenchFeatures(document, 2);
    attributes = ZYMISpecAttrAccess_var(made[0].get());
    attributes->SetInteger(kIntegerAttribute, 42, 0);
    attributes->SetSpecObject(kFeatureAttribute, made[1], 0, false);
  }
  qor::embedded::Document document = qor::embedded::CreateDocument("CallCostPart");
  std::vector<ZYMISpecObject_var> made;
  ZYMISpecAttrAccess_var attributes;
  const ZYMUnicodeString integerName{kIntegerAttribute};
  const ZYMUnicodeString featureName{kFeatureAttribute};
  ZYMBaseUnknown_var read;
  ZYMISpecObject_var readDirect;
  int value = 0;
};

struct Call {
  std::string_view name;
  void (*make)(CallModel& model, int count);
};

const Call kCalls[] = {
    {"GetInt/library",
     [](CallModel& m, int count) {
       for (int i = 0; i < count; ++i) QORUtSpecAccess::GetInt(m.made[0].get(), m.integerName, &m.value);
     }},
    {"GetInt/direct",
     [](CallModel& m, int count) {
       ZYMISpecAttrAccess* attributes = m.attributes.get();
       for (int i = 0; i < count; ++i) m.value = attributes->GetInteger(m.integerName.ConvertToChar(), 0);
     }},
    {"SetInt/library",
     [](CallModel& m, int count) {
       for (int i = 0; i < count; ++i) QORUtSpecAccess::SetInt(m.made[0].get(), m.integerName, i);
     }},
    {"SetInt/direct",
     [](CallModel& m, int count) {
       ZYMISpecAttrAccess* attributes = m.attributes.get();
       for (int i = 0; i < count; ++i) attributes->SetInteger(m.integerName.ConvertToChar(), i, 0);
     }},
    {"GetFeature/library",
     [](CallModel& m, int count) {
       const QORUtHandlerOut out(m.read);
       for (int i = 0; i < count; ++i) QORUtSpecAccess::GetFeature(m.made[0].get(), m.featureName, out);
     }},
    {"GetFeature/direct",
     [](CallModel& m, int count) {
       ZYMISpecAttrAccess* attributes = m.attributes.get();
       for (int i = 0; i < count; ++i) {
         m.readDirect = ZYMISpecObject_var::Adopt(attributes->GetSpecObject(m.featureName.ConvertToChar(), 0));
       }
     }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Call& call : kCalls) std::printf("%.*s\n", static_cast<int>(call.name.size()), call.name.data());
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CALL COUNT | --list\n", argv[0]);
    return 2;
  }
  // The read-guard gate closed, as in the benchmarks.
  qor::embedded::OverrideDebuggerPresent(0);
  qor::embedded::SetTestMode(false);
  const int count = std::atoi(argv[2]);
  for (const Call& call : kCalls) {
    if (call.name != argv[1]) continue;
    CallModel model;
    call.make(model, count);
    return 0;
  }
  std::fprintf(stderr, "unknown call: %s\n", argv[1]);
  return 2;
}
