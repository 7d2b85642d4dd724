// The same operations on Open CASCADE's application framework (OCAF), run in the same process as
// ours so that bench/compare.py can set each beside its counterpart:
//
//   OCAF/NamedData/GetInteger, SetInteger    GetInt/library, SetInt/library
//   OCAF/Reference/Get                       GetFeature/library
//   OCAF/ReferenceList/Rewrite/n             SetFeatureArr/n
//   OCAF/Create/100000                       Create/100000 (and the bytes per label and per feature)
//   OCAF/Parallel/Create/T                   Parallel/Create/T: one TDF_Data per thread
//   OCAF/Parallel/ReadWrite/T                Parallel/ReadWrite/T: one TDF_Data per thread
//
// Each OCAF operation starts, as ours does, from the object and a name built beforehand: it finds
// the attribute on the label (FindAttribute, where ours casts) and then reads or writes. The data
// framework runs without an open transaction, so no undo record is kept (ours keeps none either).
#include <benchmark/benchmark.h>

#include <TCollection_ExtendedString.hxx>
#include <TDF_Data.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelList.hxx>
#include <TDF_Reference.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_NamedData.hxx>
#include <TDataStd_Real.hxx>
#include <TDataStd_ReferenceList.hxx>
#include <vector>

#include "AllocationCounter.h"
#include "BenchModel.h"
#include "MemoryProbe.h"
#include "OcafLabels.h"
#include "ParallelRun.h"

namespace qor::bench {
namespace {

// A label whose named data holds an integer under each name of the bench type's schema, as our
// feature holds its eight attributes.
struct NamedModel {
  NamedModel() {
    for (const std::string_view name : kSchemaNames) {
      TDataStd_NamedData::Set(label)->SetInteger(TCollection_ExtendedString(std::string(name).c_str()), 0);
    }
    TDataStd_NamedData::Set(label)->SetInteger(key, kStoredInteger);
  }
  Handle(TDF_Data) data = new TDF_Data();
  TDF_Label label = data->Root().NewChild();
  const TCollection_ExtendedString key{kIntegerAttribute};
};

void NamedGetInteger(benchmark::State& state) {
  const NamedModel model;
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    Handle(TDataStd_NamedData) named;
    model.label.FindAttribute(TDataStd_NamedData::GetID(), named);
    int value = named->GetInteger(model.key);
    benchmark::DoNotOptimize(value);
  }
  allocations.Report(state);
}

void NamedSetInteger(benchmark::State& state) {
  const NamedModel model;
  int value = 0;
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    Handle(TDataStd_NamedData) named;
    model.label.FindAttribute(TDataStd_NamedData::GetID(), named);
    named->SetInteger(model.key, ++value);
  }
  allocations.Report(state);
}

void ReferenceGet(benchmark::State& state) {
  const Handle(TDF_Data) data = new TDF_Data();
  const TDF_Label label = data->Root().NewChild();
  TDF_Reference::Set(label, data->Root().NewChild());
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    Handle(TDF_Reference) reference;
    label.FindAttribute(TDF_Reference::GetID(), reference);
    TDF_Label target = reference->Get();
    benchmark::DoNotOptimize(target);
  }
  allocations.Report(state);
}

std::vector<TDF_Label> NewLabels(const TDF_Label& father, int count) {
  std::vector<TDF_Label> labels;
  labels.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) labels.push_back(father.NewChild());
  return labels;
}

// The list holds n labels; each iteration clears it and appends n others, the two sets in turn.
void ReferenceListRewrite(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Handle(TDF_Data) data = new TDF_Data();
  const TDF_Label owner = data->Root().NewChild();
  const std::vector<TDF_Label> sets[2] = {NewLabels(data->Root(), count), NewLabels(data->Root(), count)};
  Handle(TDataStd_ReferenceList) made = TDataStd_ReferenceList::Set(owner);
  for (const TDF_Label& label : sets[1]) made->Append(label);
  int next = 0;
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    Handle(TDataStd_ReferenceList) list;
    owner.FindAttribute(TDataStd_ReferenceList::GetID(), list);
    list->Clear();
    for (const TDF_Label& label : sets[next]) list->Append(label);
    next = 1 - next;
  }
  allocations.Report(state);
}

constexpr int kLabels = 100000;

void MakeAndKeep(int count) {
  auto* data = new Handle(TDF_Data)(new TDF_Data());  // kept: the child exits
  MakeLabels((*data)->Root(), count);
}
const MemoryProbe kProbe("OCAF/Create/100000", kLabels, &MakeAndKeep);

void Create(benchmark::State& state) {
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    {
      const Handle(TDF_Data) data = new TDF_Data();
      MakeLabels(data->Root(), kLabels);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  allocations.Report(state);
  ReportBytesPerObject(state, "OCAF/Create/100000");
}

// One TDF_Data per thread, made and released outside the timing, as ours makes one document per
// thread: each thread makes the labels of Create, or reads and writes as the scalar rows do.
constexpr int kLabelsPerThread = 100000;
constexpr int kCallsPerThread = 3 * 200000;

class CreateJob {
 public:
  void Run() { MakeLabels(data_->Root(), kLabelsPerThread); }

 private:
  Handle(TDF_Data) data_ = new TDF_Data();
};

class ReadWriteJob {
 public:
  ReadWriteJob() { TDF_Reference::Set(named_.label, named_.data->Root().NewChild()); }
  void Run() {
    int value = 0;
    for (int i = 0; i < kCallsPerThread / 3; ++i) {
      Handle(TDataStd_NamedData) named;
      named_.label.FindAttribute(TDataStd_NamedData::GetID(), named);
      value = named->GetInteger(named_.key);
      named_.label.FindAttribute(TDataStd_NamedData::GetID(), named);
      named->SetInteger(named_.key, value + 1);
      Handle(TDF_Reference) reference;
      named_.label.FindAttribute(TDF_Reference::GetID(), reference);
      TDF_Label target = reference->Get();
      benchmark::DoNotOptimize(target);
    }
    benchmark::DoNotOptimize(value);
  }

 private:
  NamedModel named_;
};

void ParallelCreate(benchmark::State& state) { RunJobsInParallel<CreateJob>(state, kLabelsPerThread); }
void ParallelReadWrite(benchmark::State& state) { RunJobsInParallel<ReadWriteJob>(state, kCallsPerThread); }

BENCHMARK(ParallelCreate)->Name("OCAF/Parallel/Create")->Apply(ParallelThreadCounts);
BENCHMARK(ParallelReadWrite)->Name("OCAF/Parallel/ReadWrite")->Apply(ParallelThreadCounts);

BENCHMARK(NamedGetInteger)->Name("OCAF/NamedData/GetInteger");
BENCHMARK(NamedSetInteger)->Name("OCAF/NamedData/SetInteger");
BENCHMARK(ReferenceGet)->Name("OCAF/Reference/Get");
BENCHMARK(ReferenceListRewrite)
    ->Name("OCAF/ReferenceList/Rewrite")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Create)->Name("OCAF/Create/100000")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor::bench
