// How the list, count and tree services grow with the size of what they work on: each is run at
// two sizes ten times apart, and should cost about ten times more at the larger.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchModel.h"
#include "QOREmbeddedNavigation.h"
#include "QORUtNavigationServices.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "ZYMISpecAttrAccess.h"

namespace qor::bench {
namespace {

ZYMListValZYMBaseUnknown_var ListOf(const std::vector<ZYMISpecObject_var>& features) {
  ZYMListValZYMBaseUnknown_var list;
  list.Reserve(static_cast<int>(features.size()));
  for (const ZYMISpecObject_var& feature : features) list.Append(ZYMBaseUnknown_var(feature.get()));
  return list;
}

// The whole-list write of n features into a feature list that holds n other features of the same
// part. Iterations write the two lists in turn, so each finds the other in place.
void SetFeatureArr(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const embedded::Document document = embedded::CreateDocument("BenchPart");
  const ZYMISpecObject_var owner = CreateBenchFeatures(document, 1)[0];
  const ZYMListValZYMBaseUnknown_var first = ListOf(CreateBenchFeatures(document, count));
  const ZYMListValZYMBaseUnknown_var second = ListOf(CreateBenchFeatures(document, count));
  const ZYMUnicodeString name(kFeatureListAttribute);

  ZYMListValZYMBaseUnknown_var read;
  if (QORUtSpecAccess::SetFeatureArr(owner, name, first) != S_OK ||
      QORUtSpecAccess::SetFeatureArr(owner, name, second) != S_OK ||
      QORUtSpecAccess::GetFeatureArr(owner, name, read) != S_OK || read != second) {
    state.SkipWithError("SetFeatureArr does not store the list");
    return;
  }
  read.RemoveAll(1);
  bool writeFirst = true;
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    HRESULT result = QORUtSpecAccess::SetFeatureArr(owner, name, writeFirst ? first : second);
    benchmark::DoNotOptimize(result);
    writeFirst = !writeFirst;
  }
  allocations.Report(state);
}

// The fatherless count over a part of n features, a third of them referred to: in each run of
// three features, the first refers to the second.
void FatherlessCount(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const embedded::Document document = embedded::CreateDocument("BenchPart");
  const std::vector<ZYMISpecObject_var> features = CreateBenchFeatures(document, count);
  int referred = 0;
  for (int i = 1; i < count; i += 3) {
    ZYMISpecAttrAccess_var(features[static_cast<std::size_t>(i - 1)].get())
        ->SetSpecObject(kFeatureAttribute, features[static_cast<std::size_t>(i)], 0, false);
    ++referred;
  }
  // The part itself is a member that nothing refers to; its feature set is referred to by the part.
  const int expected = count - referred + 1;
  if (QORUtSpecManagement::GetFatherlessFeatureCount(document.container, nullptr) != expected) {
    state.SkipWithError("GetFatherlessFeatureCount does not give the expected count");
    return;
  }
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    int fatherless = QORUtSpecManagement::GetFatherlessFeatureCount(document.container, nullptr);
    benchmark::DoNotOptimize(fatherless);
  }
  allocations.Report(state);
}

// The tree nodes of one feature shown by n controllers, each showing the tree of the same part
// (the part, its feature set and five features in it).
void TreeNodes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const embedded::Document document = embedded::CreateDocument("BenchPart");
  const std::vector<ZYMISpecObject_var> features = CreateBenchFeatures(document, 5);
  const auto featureSet =
      ZYMISpecObject_var::Adopt(ZYMISpecAttrAccess_var(document.part.get())->GetSpecObject("FeatureSets", 1));
  const ZYMISpecAttrAccess_var setAttributes(featureSet.get());
  for (const ZYMISpecObject_var& feature : features) setAttributes->SetSpecObject("Features", feature, 0, false);

  std::vector<std::unique_ptr<embedded::ScopedNavigRegistration>> shown;
  shown.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const ZYMVar<ZYMNavigController> controller = embedded::CreateNavigController(document.part);
    shown.push_back(std::make_unique<embedded::ScopedNavigRegistration>(controller));
  }

  const ZYMBaseUnknown_var object(features[2].get());
  ZYMListValZYMBaseUnknown_var nodes;
  if (QORUtNavigationServices::GetAllTreeNodesForObject(object, nodes) != S_OK || nodes.Size() != count) {
    state.SkipWithError("GetAllTreeNodesForObject does not find one node per controller");
    return;
  }
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    HRESULT result = QORUtNavigationServices::GetAllTreeNodesForObject(object, nodes);
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
  nodes.RemoveAll(1);
}

BENCHMARK(SetFeatureArr)->Name("SetFeatureArr")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FatherlessCount)->Name("FatherlessCount")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TreeNodes)->Name("TreeNodes")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// --- The list rewrites and edits that make one change per element: each must grow linearly. ---

ZYMListValZYMBaseUnknown_var Reversed(const ZYMListValZYMBaseUnknown_var& list) {
  ZYMListValZYMBaseUnknown_var reversed;
  reversed.Reserve(list.Size());
  for (int position = list.Size(); position >= 1; --position) reversed.Append(list[position]);
  return reversed;
}

// A list attribute added to one bench feature, holding `elements`; iterations rewrite it with the
// same elements in the other order, so that every element stays (an owning list keeps them all).
template <class Rewrite>
void RewriteInTurn(benchmark::State& state, const ZYMListValZYMBaseUnknown_var& forward, Rewrite rewrite) {
  const ZYMListValZYMBaseUnknown_var backward = Reversed(forward);
  if (ZYMFailed(rewrite(forward)) || ZYMFailed(rewrite(backward))) {
    state.SkipWithError("the rewrite fails");
    return;
  }
  bool writeForward = true;
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    HRESULT result = rewrite(writeForward ? forward : backward);
    benchmark::DoNotOptimize(result);
    writeForward = !writeForward;
  }
  allocations.Report(state);
}

// The whole-list write of n features into a list that owns them.
void ComponentListRewrite(benchmark::State& state) {
  const embedded::Document document = embedded::CreateDocument("BenchPart");
  const ZYMISpecObject_var owner = CreateBenchFeatures(document, 1)[0];
  embedded::AddAttribute(owner, {.name = "Owned", .type = tk_list, .elementType = tk_component});
  const ZYMUnicodeString name("Owned");
  RewriteInTurn(
      state, ListOf(CreateBenchFeatures(document, static_cast<int>(state.range(0)))),
      [&](const ZYMListValZYMBaseUnknown_var& list) { return QORUtSpecAccess::SetFeatureArr(owner, name, list); });
}

// The whole-list write of n mechanical features into a shape-modeler feature's list.
void ShapeModelerListRewrite(benchmark::State& state) {
  embedded::DefineStartup({.type = "MechanicalFeature"});
  embedded::DefineStartup({.type = "BenchPiece", .catalog = kBenchCatalog, .supertype = "MechanicalFeature"});
  embedded::DefineStartup({.type = "BenchSurface",
                           .catalog = kBenchCatalog,
                           .attributes = {{"Pieces", tk_list, tk_specobject}},
                           .shapeModeler = true});
  const embedded::Document document = embedded::CreateDocument("BenchPart");
  const ZYMISpecObject_var owner = embedded::CreateFeature(document, "BenchSurface", "", kBenchCatalog);
  std::vector<ZYMISpecObject_var> pieces;
  for (int i = 0; i < state.range(0); ++i)
    pieces.push_back(embedded::CreateFeature(document, "BenchPiece", "", kBenchCatalog));
  const ZYMUnicodeString name("Pieces");
  RewriteInTurn(state, ListOf(pieces), [&](const ZYMListValZYMBaseUnknown_var& list) {
    return QORUtSpecAccess::SetFeatureArr(owner, name, list);
  });
}

// The list write of n external objects.
void ExternalObjectListRewrite(benchmark::State& state) {
  const embedded::Document document = embedded::CreateDocument("BenchPart");
  const ZYMISpecObject_var owner = CreateBenchFeatures(document, 1)[0];
  embedded::AddAttribute(owner, {.name = "Links", .type = tk_list, .elementType = tk_external});
  ZYMListValZYMBaseUnknown_var objects;
  for (int i = 0; i < state.range(0); ++i) {
    objects.Append(ZYMBaseUnknown_var(embedded::CreateExternalObject("Link" + std::to_string(i)).get()));
  }
  const ZYMUnicodeString name("Links");
  RewriteInTurn(state, objects, [&](const ZYMListValZYMBaseUnknown_var& list) {
    return QORUtSpecAccess::SetExternalObjectArr(owner, name, list);
  });
}

// n features written into a list, then taken out one by one with RemoveFeature, in list order
// or from the last element to the first.
void RemoveFeatureLoop(benchmark::State& state, bool reverse) {
  const embedded::Document document = embedded::CreateDocument("BenchPart");
  const ZYMISpecObject_var owner = CreateBenchFeatures(document, 1)[0];
  const ZYMListValZYMBaseUnknown_var list = ListOf(CreateBenchFeatures(document, static_cast<int>(state.range(0))));
  const ZYMListValZYMBaseUnknown_var removals = reverse ? Reversed(list) : list;
  const ZYMUnicodeString name(kFeatureListAttribute);
  const AllocationsPerIteration allocations;
  for (auto _ : state) {
    HRESULT result = QORUtSpecAccess::SetFeatureArr(owner, name, list);
    for (const ZYMBaseUnknown_var& feature : removals) result |= QORUtSpecAccess::RemoveFeature(owner, name, feature);
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}
void RemoveFeatureLoopForward(benchmark::State& state) { RemoveFeatureLoop(state, false); }
void RemoveFeatureLoopReverse(benchmark::State& state) { RemoveFeatureLoop(state, true); }

// DeleteFeature of each of n features of the part's feature set, in the order they were made or
// in reverse. The features are made and appended outside the timing.
void DeleteFeatureSetMembers(benchmark::State& state, bool reverse) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto document = std::make_unique<embedded::Document>(embedded::CreateDocument("BenchPart"));
    std::vector<ZYMISpecObject_var> features = CreateBenchFeatures(*document, count);
    const ZYMISpecAttrAccess_var featureSet = ZYMISpecAttrAccess_var(
        ZYMISpecObject_var::Adopt(ZYMISpecAttrAccess_var(document->part.get())->GetSpecObject("FeatureSets", 1)).get());
    for (const ZYMISpecObject_var& feature : features) featureSet->SetSpecObject("Features", feature, 0, false);
    if (reverse) std::reverse(features.begin(), features.end());
    state.ResumeTiming();
    HRESULT result = S_OK;
    for (const ZYMISpecObject_var& feature : features) result |= QORUtSpecManagement::DeleteFeature(feature);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    std::unique_ptr<ZYMListValZYMBaseUnknown_var> left(featureSet->GetListSpecObject("Features", 0));
    if (left && left->Size() != 0) state.SkipWithError("DeleteFeature leaves features in the feature set");
    features.clear();
    document.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(ComponentListRewrite)->Name("ComponentListRewrite")->Arg(2000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShapeModelerListRewrite)
    ->Name("ShapeModelerListRewrite")
    ->Arg(2000)
    ->Arg(16000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ExternalObjectListRewrite)
    ->Name("ExternalObjectListRewrite")
    ->Arg(2000)
    ->Arg(16000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RemoveFeatureLoopForward)->Name("RemoveFeatureLoop")->Arg(2000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RemoveFeatureLoopReverse)
    ->Name("RemoveFeatureLoopReverse")
    ->Arg(2000)
    ->Arg(16000)
    ->Unit(benchmark::kMicrosecond);
// A fixed number of iterations: each also makes its n features outside the timing.
void DeleteFeatureSetForward(benchmark::State& state) { DeleteFeatureSetMembers(state, false); }
void DeleteFeatureSetReverse(benchmark::State& state) { DeleteFeatureSetMembers(state, true); }
BENCHMARK(DeleteFeatureSetForward)
    ->Name("DeleteFeatureSet/Forward")
    ->Arg(10000)
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DeleteFeatureSetForward)
    ->Name("DeleteFeatureSet/Forward")
    ->Arg(100000)
    ->Iterations(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DeleteFeatureSetReverse)
    ->Name("DeleteFeatureSet/Reverse")
    ->Arg(10000)
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DeleteFeatureSetReverse)
    ->Name("DeleteFeatureSet/Reverse")
    ->Arg(100000)
    ->Iterations(2)
    ->Unit(benchmark::kMicrosecond);

// --- Reference lists and deep ownership chains --------------------------------------------------

// GetAllReference over one controller whose container lists n features of a part, each twice, so
// that half the list are duplicates to remove.
void AllReference(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const embedded::Document document = embedded::CreateDocument("BenchPart");
  const std::vector<ZYMISpecObject_var> features = CreateBenchFeatures(document, count);
  const ZYMVar<ZYMNavigController> controller = embedded::CreateNavigController(document.part);
  const embedded::ScopedNavigRegistration shown(controller);
  for (int round = 0; round < 2; ++round) {
    for (const ZYMISpecObject_var& feature : features) embedded::AddNavigReference(controller, feature);
  }
  ZYMListValZYMBaseUnknown_var references;
  if (QORUtNavigationServices::GetAllReference(references) != S_OK || references.Size() != count + 1) {
    state.SkipWithError("GetAllReference does not list each reference once");
    return;
  }
  for (auto _ : state) {
    HRESULT result = QORUtNavigationServices::GetAllReference(references);
    benchmark::DoNotOptimize(result);
  }
  references.RemoveAll(1);
}

// A chain of depth features below a holder in the part's feature set, each owning the next
// through a component list.
struct DeepChain {
  explicit DeepChain(int depth) {
    embedded::DefineStartup(
        {.type = "BenchLink", .catalog = kBenchCatalog, .attributes = {{"Next", tk_list, tk_component}}});
    auto link = [this] { return embedded::CreateFeature(document, "BenchLink", "", kBenchCatalog); };
    auto own = [](const ZYMISpecObject_var& owner, const ZYMISpecObject_var& element, const char* name) {
      return ZYMISpecAttrAccess_var(owner.get())->SetSpecObject(name, element, 0, false);
    };
    const auto featureSet =
        ZYMISpecObject_var::Adopt(ZYMISpecAttrAccess_var(document.part.get())->GetSpecObject("FeatureSets", 1));
    holder = link();
    own(featureSet, holder, "Features");
    top = link();
    for (int level = 1; level < depth; ++level) {
      ZYMISpecObject_var above = link();
      own(above, top, "Next");
      top = above;
    }
    own(holder, top, "Next");
  }

  embedded::Document document = embedded::CreateDocument("BenchPart");
  ZYMISpecObject_var holder;
  ZYMISpecObject_var top;
};

// The update of the one tree node that shows the top of a chain n deep: the node follows the
// whole chain below it.
void DeepChainTreeUpdate(benchmark::State& state) {
  const DeepChain chain(static_cast<int>(state.range(0)));
  const ZYMVar<ZYMNavigController> controller = embedded::CreateNavigController(chain.document.part);
  const embedded::ScopedNavigRegistration shown(controller);
  const ZYMBaseUnknown_var top(chain.top.get());
  for (auto _ : state) {
    HRESULT result = QORUtNavigationServices::UpdateAllTreeNodesForObject(top);
    benchmark::DoNotOptimize(result);
  }
}

// DeleteFeature of the top of a chain n deep, which removes the whole chain (the chain is built,
// and the document released, outside the timing).
void DeepChainDelete(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto chain = std::make_unique<DeepChain>(depth);
    state.ResumeTiming();
    HRESULT result = QORUtSpecManagement::DeleteFeature(chain->top);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    chain.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(AllReference)->Name("GetAllReference")->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeepChainTreeUpdate)->Name("DeepChainTreeUpdate")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeepChainDelete)->Name("DeepChainDelete")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qor::bench
