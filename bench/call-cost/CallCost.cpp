// Makes one call many times, for counting the instructions of a call under callgrind, which do
// not depend on the machine's load: count-instructions.sh runs it at two counts and divides the
// difference.
//
//   qor_call_cost CALL COUNT      CALL: one of the names that `qor_call_cost --list` (or
//                                 `--list-writes`) prints
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "BenchModel.h"
#include "QORAppUtilities.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"

namespace {

using qor::bench::ScalarModel;

// Where the direct read puts what it reads, so that the read is not optimised away.
volatile int g_readSink = 0;

struct Call {
  std::string_view name;
  void (*make)(const ScalarModel& model, int count);
};

// The calls of the overhead benchmarks, library service and platform operation alike.
const Call kCalls[] = {
    {"GetInt/library",
     [](const ScalarModel& m, int count) {
       int value = 0;
       for (int i = 0; i < count; ++i) QORUtSpecAccess::GetInt(m.feature, m.integerName, &value);
     }},
    {"GetInt/direct",
     [](const ScalarModel& m, int count) {
       ZYMISpecAttrAccess* attributes = m.attributes.get();
       for (int i = 0; i < count; ++i) g_readSink = attributes->GetInteger(m.integerName.ConvertToChar(), 0);
     }},
    {"SetInt/library",
     [](const ScalarModel& m, int count) {
       for (int i = 0; i < count; ++i) QORUtSpecAccess::SetInt(m.feature, m.integerName, i);
     }},
    {"SetInt/direct",
     [](const ScalarModel& m, int count) {
       ZYMISpecAttrAccess* attributes = m.attributes.get();
       for (int i = 0; i < count; ++i) attributes->SetInteger(m.integerName.ConvertToChar(), i, 0);
     }},
    {"GetFeature/library",
     [](const ScalarModel& m, int count) {
       ZYMBaseUnknown_var read;
       const QORUtHandlerOut out(read);
       for (int i = 0; i < count; ++i) QORUtSpecAccess::GetFeature(m.feature, m.featureName, out);
     }},
    {"GetFeature/direct",
     [](const ScalarModel& m, int count) {
       ZYMISpecAttrAccess* attributes = m.attributes.get();
       ZYMISpecObject_var read;
       for (int i = 0; i < count; ++i) {
         read = ZYMISpecObject_var::Adopt(attributes->GetSpecObject(m.featureName.ConvertToChar(), 0));
       }
     }},
    // One whole-list write of 1000 features of the same part per call (the same features in the
    // other order each time): instructions per call / 1000 are the write's cost per element.
    {"SetFeatureArr/1000",
     [](const ScalarModel& m, int count) {
       ZYMListValZYMBaseUnknown_var forward;
       for (const ZYMISpecObject_var& feature : qor::bench::CreateBenchFeatures(m.document, 1000)) {
         forward.Append(ZYMBaseUnknown_var(feature.get()));
       }
       ZYMListValZYMBaseUnknown_var backward;
       for (int position = forward.Size(); position >= 1; --position) backward.Append(forward[position]);
       const ZYMUnicodeString name(qor::bench::kFeatureListAttribute);
       for (int i = 0; i < count; ++i) QORUtSpecAccess::SetFeatureArr(m.feature, name, i % 2 ? backward : forward);
     }},
};

// The whole-list write of the SetFeatureArr/n benchmark: n features written into a feature list
// that holds n other features of the same part, the two lists in turn. Listed apart from the
// calls above (their counts run to 21 000 calls): count-cache-misses.sh runs these at one and
// three calls and divides the difference by 2 n, for what each element costs and misses.
template <int kElements>
void WriteListOf(const ScalarModel& m, int count) {
  ZYMListValZYMBaseUnknown_var lists[2];
  for (ZYMListValZYMBaseUnknown_var& list : lists) {
    for (const ZYMISpecObject_var& feature : qor::bench::CreateBenchFeatures(m.document, kElements)) {
      list.Append(ZYMBaseUnknown_var(feature.get()));
    }
  }
  const ZYMUnicodeString name(qor::bench::kFeatureListAttribute);
  QORUtSpecAccess::SetFeatureArr(m.feature, name, lists[1]);
  for (int i = 0; i < count; ++i) QORUtSpecAccess::SetFeatureArr(m.feature, name, lists[i % 2]);
}

const Call kListWrites[] = {
    {"ListWrite/1000", WriteListOf<1000>},
    {"ListWrite/10000", WriteListOf<10000>},
    {"ListWrite/100000", WriteListOf<100000>},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--list") == 0 || std::strcmp(argv[1], "--list-writes") == 0)) {
    const bool writes = std::strcmp(argv[1], "--list-writes") == 0;
    for (const Call& call : writes ? std::span<const Call>(kListWrites) : std::span<const Call>(kCalls)) {
      std::printf("%.*s\n", static_cast<int>(call.name.size()), call.name.data());
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CALL COUNT | --list | --list-writes\n", argv[0]);
    return 2;
  }
  // The read-guard gate closed, as in the benchmarks.
  qor::embedded::OverrideDebuggerPresent(0);
  qor::embedded::SetTestMode(false);
  const int count = std::atoi(argv[2]);
  for (const std::span<const Call> calls : {std::span<const Call>(kCalls), std::span<const Call>(kListWrites)}) {
    for (const Call& call : calls) {
      if (call.name != argv[1]) continue;
      const ScalarModel model;
      call.make(model, count);
      return 0;
    }
  }
  std::fprintf(stderr, "unknown call: %s\n", argv[1]);
  return 2;
}
