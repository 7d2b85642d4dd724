// libFuzzer harness: random sequences of the library's public services over a random small model
// on the embedded platform, with random arguments (null and foreign objects, empty handles, odd
// names and indexes, unbound out-handlers) and, now and then, a platform operation that fails.
//
// After each input the model is freed, and every object and reference it made must be gone: a
// reference lost or given back twice stops the fuzzer, as does a service that raises where it
// may not, or answers a code that no platform operation or service defines. Address and undefined-behaviour sanitizers
// catch the rest.
//
// Input, read from the front, a missing byte reading as 0:
//   model:  count (mod 5), then per extra feature: type, document, attribute, target
//   fault:  flags (bit 7 arms a fault: bit 0 answers a code instead of raising, bit 1 keeps
//           failing from then on), then the operation number, when armed
//   steps:  row, argument mask, interface flag, then one choice byte per argument the mask names
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "QOREmbeddedFaults.h"
#include "ServiceModel.h"
#include "ServiceTable.h"

namespace {

using qor::test::Inputs;
using qor::test::Outcome;
using qor::test::ServiceCall;
using qor::test::ServiceCalls;
using qor::test::ServiceModel;

constexpr HRESULT kInjectedCode = static_cast<HRESULT>(0x80040F0D);
constexpr int kMostSteps = 128;

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return next_ >= size_; }
  std::uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }
  int Int() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
    return static_cast<int>(value);
  }
  std::string Text(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length && !Empty(); ++i) text += static_cast<char>(Byte());
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "[service fuzzer] %s\n", what.c_str());
  std::abort();
}

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {
      "Count",
      "Flag",
      "Length",
      "Label",
      "Ints",
      "Reals",
      "Names",
      "Bytes",
      "Profile",
      "Inputs",
      "Children",
      "Tool",
      "Tools",
      "Ref",
      "Refs",
      "",
      "Missing",
      "\"quoted\"",
      "back\\slash",
      "line\nfeed",
      "Co\xFFunt",
      "\xC0\xAF",
      "RelPad",
      "PRTSketch",
      qor::test::kServiceCatalog,
      "ZYMISpecObject",
      std::string(4096, 'n'),
  };
  return names;
}

const std::vector<int>& Indexes() {
  static const std::vector<int> indexes = {-1, 0, 1, 2, 3, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
  return indexes;
}

// Extra features of random types in either document, linked at random; the modeler refuses
// what it must (an owner cycle, a second father), and a refusal is part of the model.
void GrowModel(ServiceModel& model, ByteReader& bytes, std::vector<ZYMBaseUnknown_var>& extras) {
  static const char* const kTypes[] = {"RelPad", "RelShape", "PRTSketch", "RelBody", "MechanicalFeature"};
  static const char* const kAttributes[] = {"Inputs", "Children", "Profile", "Refs"};
  const int count = bytes.Byte() % 5;
  for (int i = 0; i < count; ++i) {
    const char* type = kTypes[bytes.Byte() % std::size(kTypes)];
    const qor::embedded::Document& document = bytes.Byte() % 2 ? model.other : model.part;
    ZYMISpecObject_var feature = qor::embedded::CreateFeature(document, type, "", qor::test::kServiceCatalog);
    const char* attribute = kAttributes[bytes.Byte() % std::size(kAttributes)];
    std::vector<ZYMBaseUnknown*> pool = model.Objects();
    ZYMISpecObject_var target(pool[bytes.Byte() % pool.size()]);
    ZYMISpecAttrAccess_var access(feature);
    if (std::string(attribute) == "Refs") {
      (void)access->SetAttributeReference(attribute, target, "Count", 0);
    } else {
      (void)access->SetSpecObject(attribute, target, 0, false);
    }
    extras.emplace_back(feature);
  }
}

void ChooseInputs(ServiceModel& model, const std::vector<ZYMBaseUnknown*>& pool, ByteReader& bytes, Inputs& in) {
  const std::uint8_t mask = bytes.Byte();
  const std::uint8_t more = bytes.Byte();
  auto pick = [&]() -> ZYMBaseUnknown* {
    const std::size_t choice = bytes.Byte() % (pool.size() + 1);
    return choice < pool.size() ? pool[choice] : nullptr;
  };
  if (mask & 0x01) in.subject = pick();
  if (mask & 0x02) in.value = ZYMBaseUnknown_var(pick());
  if (mask & 0x04) {
    const std::uint8_t choice = bytes.Byte();
    in.text = choice < Names().size() ? Names()[choice] : bytes.Text(choice % 24);
  }
  if (mask & 0x08) {
    const std::uint8_t choice = bytes.Byte();
    in.index = choice < Indexes().size() ? Indexes()[choice] : bytes.Int();
  }
  if (mask & 0x10) in.out = static_cast<Inputs::OutForm>(bytes.Byte() % 4);
  if (mask & 0x20) in.nullOutPointer = true;
  if (mask & 0x40) {
    switch (bytes.Byte() % 3) {
      case 0:
        in.container = model.part.container;
        break;
      case 1:
        in.container = model.other.container;
        break;
      default:
        in.container = ZYMIContainer_var();
        break;
    }
  }
  if (mask & 0x80) {
    ZYMListValZYMBaseUnknown_var list;
    for (int n = bytes.Byte() % 4; n > 0; --n) list.Append(ZYMBaseUnknown_var(pick()));
    in.list = list;
  }
  if (more & 0x01) {
    static const IID kInterfaces[] = {IID_ZYMIPrtPart, IID_ZYMISpecObject, IID_ZYMIContainer, IID{}};
    in.interfaceId = kInterfaces[bytes.Byte() % std::size(kInterfaces)];
  }
}

// Runs one step; a service that raises where it may not, or answers a code nobody defines, ends
// the fuzzing.
void RunStep(const ServiceCall& call, ServiceModel& model, const Inputs& in) {
  try {
    // On a model that earlier steps changed, with any object in any argument, a service may
    // take another of its branches, so any code it can pass on is possible: a known one, or
    // the one injected.
    const Outcome outcome = call.run(model, in);
    const bool known = outcome.kind != Outcome::Kind::kCode || qor::test::IsKnownResultCode(outcome.code) ||
                       outcome.code == kInjectedCode;
    if (outcome.kind != call.rule.expected.kind || !known) {
      Fail(call.service + " answered " + outcome.Text() + ", which no service defines");
    }
  } catch (const ZYMError::ThrowSmartPtr& error) {
    const std::string id = error->GetId();
    if (qor::embedded::FaultsInjected() > 0 && id == "ZYMInjectedFault") return;
    if (id == "ZYMErrorNullVar" && call.rule.raisesOnEmptyContainer && in.container && !*in.container) return;
    Fail(call.service + " raised " + id + ": " + error->GetMessage());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qor::test::ServiceEnvironment environment;
  std::error_code ignored;
  std::filesystem::remove(environment.EventLog().DefaultLog(), ignored);  // the log would only grow

  ByteReader bytes(data, size);
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  {
    ServiceModel model;
    std::vector<ZYMBaseUnknown_var> extras;
    GrowModel(model, bytes, extras);
    std::vector<ZYMBaseUnknown*> pool = model.Objects();
    for (const ZYMBaseUnknown_var& extra : extras) pool.push_back(extra);

    qor::embedded::FaultPlan plan;
    if (const std::uint8_t flags = bytes.Byte(); flags & 0x80) {
      plan.failAt = 1 + bytes.Byte();
      plan.kind = flags & 0x01 ? qor::embedded::FaultKind::kFailureCode : qor::embedded::FaultKind::kThrow;
      plan.fromThenOn = (flags & 0x02) != 0;
      plan.code = kInjectedCode;
    }
    qor::embedded::InjectFault(plan);
    const std::vector<ServiceCall>& calls = ServiceCalls();
    for (int step = 0; step < kMostSteps && !bytes.Empty(); ++step) {
      const ServiceCall& call = calls[bytes.Byte() % calls.size()];
      Inputs in;
      ChooseInputs(model, pool, bytes, in);
      RunStep(call, model, in);
    }
    qor::embedded::ClearFault();
  }
  const ZYMRuntimeCounts after = ZYMGetRuntimeCounts();
  if (!(after == before)) {
    Fail("references not given back: live objects " + std::to_string(before.liveObjects) + " -> " +
         std::to_string(after.liveObjects) + ", references " + std::to_string(before.references) + " -> " +
         std::to_string(after.references));
  }
  return 0;
}
