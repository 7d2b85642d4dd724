// Fault injection: every public service is run on a fresh model once for each platform operation
// it makes, with that operation failing in one of four ways: it raises a platform error, or it
// answers a failure code where it returns one, either only that once or from then on. Each run
// must hand the caller what the service promises (the platform error, except from Update; a
// result the service may answer, the failure itself where the service passes platform codes on),
// and the model must be freed completely once its last handle goes, so no run may leak a
// reference or give one back twice.
//
// Each run also checks the data: the model, read back after the call, holds either exactly what
// the fault-free run made (and the caller was told of success) or exactly what it held before
// (and the caller was told of a failure, or the error reached it). Nothing half done, and never
// success over a change that was not made. One exception, the only one: when every operation fails
// from some point on, the service's own restore fails too, so the model may be left part-written;
// the caller must then be told of the failure and the model must stay consistent. Such runs are
// counted and shown ("part-written, failure told"). And Update raises to the caller an error of
// leaving its compatibility context after the feature was brought up to date: the model then holds
// the complete change with the error told (rule `raisesAfterCompleting`, counted and shown too).
//
// The table runs n = 1, 2, ... until a run makes no operation fail because it made no n-th
// operation, so it covers whatever operations the platform counts (see QOREmbeddedFaults.h).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "QOREmbeddedFaults.h"
#include "QOREmbeddedTestHooks.h"
#include "ServiceModel.h"
#include "ServiceTable.h"
#include "TestSupport.h"
#include "ZYMError.h"

namespace {

using qor::embedded::FaultKind;
using qor::embedded::FaultPlan;
using qor::test::Inputs;
using qor::test::Outcome;
using qor::test::ServiceCall;
using qor::test::ServiceCalls;
using qor::test::ServiceEnvironment;
using qor::test::ServiceModel;

// A code no platform operation answers by itself, so that a result equal to it was passed on.
constexpr HRESULT kInjectedCode = static_cast<HRESULT>(0x80040F0D);
constexpr long long kMostOperations = 100000;  // a run beyond this has lost its way

struct Plan {
  const char* name;
  FaultKind kind;
  bool fromThenOn;
};
constexpr Plan kPlans[] = {
    {"raises once", FaultKind::kThrow, false},
    {"raises from then on", FaultKind::kThrow, true},
    {"answers a failure once", FaultKind::kFailureCode, false},
    {"answers failures from then on", FaultKind::kFailureCode, true},
};

// Runs the service on a fresh model with its own arguments and the plan armed, reading the
// model's state before and after.
qor::test::ServiceRunResult RunService(const ServiceCall& call, const FaultPlan& plan) {
  return qor::test::RunOnFreshModel(
      call, [](ServiceModel&, Inputs&) {}, plan, /*readState=*/true);
}

// True when the caller was told the call succeeded: a success code, or, for a service without a
// result code, no error raised.
bool AnsweredSuccess(const qor::test::ServiceRunResult& run) {
  return run.outcome && (run.outcome->kind != Outcome::Kind::kCode || ZYMSucceeded(run.outcome->code));
}

// The data check of one faulted run: the model holds exactly what the fault-free run made, and
// success was answered; or exactly what it held before, and the caller was told of a failure.
// Empty when the run keeps that promise, else what went wrong.
std::string DataCheck(const qor::test::ServiceRunResult& clean, const qor::test::ServiceRunResult& run) {
  const bool unchanged = *run.stateAfter == *run.stateBefore;
  const bool complete = *run.stateAfter == *clean.stateAfter;
  const bool success = AnsweredSuccess(run);
  const std::string answer = run.outcome ? run.outcome->Text() : "raised " + run.raised;
  if (complete && unchanged) return {};  // the service changes nothing here
  if (complete) return success ? std::string() : "the change was made, yet the caller was told " + answer;
  if (unchanged) return success ? "nothing was changed, yet the caller was told " + answer : std::string();
  return "the model is neither as before nor as expected (" + answer + "); against the state before:\n" +
         qor::test::SnapshotDifference(*run.stateBefore, *run.stateAfter) + "  against the expected state:\n" +
         qor::test::SnapshotDifference(*clean.stateAfter, *run.stateAfter);
}

// True when the run left the model neither as before nor as the fault-free run made it.
bool PartWritten(const qor::test::ServiceRunResult& clean, const qor::test::ServiceRunResult& run) {
  return *run.stateAfter != *run.stateBefore && *run.stateAfter != *clean.stateAfter;
}

class FaultInjectionTable : public ::testing::TestWithParam<std::size_t> {
 protected:
  const ServiceCall& Call() const { return ServiceCalls()[GetParam()]; }
  ServiceEnvironment environment_;
};

TEST_P(FaultInjectionTable, EveryFailingOperationReachesTheCallerAsPromisedAndNothingLeaks) {
  const ServiceCall& call = Call();
  const qor::test::Rule& rule = call.rule;
  SCOPED_TRACE(call.service);

  // Without a fault the service answers what the model was built for.
  const auto clean = RunService(call, FaultPlan{});
  ASSERT_TRUE(clean.outcome.has_value()) << "raised " << clean.raised << " without any fault";
  EXPECT_EQ(clean.outcome->Text(), rule.expected.Text());
  if (rule.keepsCounts) {
    EXPECT_TRUE(clean.CallBalanced()) << clean.Counts(clean.callBefore, clean.callAfter);
  }
  EXPECT_TRUE(clean.ModelFreed()) << clean.Counts(clean.modelBefore, clean.modelAfter);
  EXPECT_EQ(clean.brokenAfter, "");
  // The expected state is what every fault-free run makes, or the data check would compare noise.
  const auto again = RunService(call, FaultPlan{});
  EXPECT_EQ(*again.stateAfter, *clean.stateAfter)
      << qor::test::SnapshotDifference(*clean.stateAfter, *again.stateAfter);

  std::ostringstream figures;
  figures << "[fault table] " << call.service << ": " << clean.operations << " operations;";
  long long faultRuns = 0;
  long long dataFaults = 0;
  long long partWrittenRuns = 0;        // faults from then on that left no way to restore, failure told
  long long raisedAfterCompleting = 0;  // complete change, error of a later step raised to the caller
  std::string firstDataFaults;          // the first few, in full
  for (const Plan& plan : kPlans) {
    long long runs = 0;
    for (long long n = 1;; ++n) {
      ASSERT_LE(n, kMostOperations) << plan.name << ": the service never stops making operations";
      const auto run =
          RunService(call, {.failAt = n, .kind = plan.kind, .fromThenOn = plan.fromThenOn, .code = kInjectedCode});
      // Done once no operation n took place; an operation n that answers no code fails nothing.
      if (run.faults == 0 && n > run.operations) break;
      if (run.faults == 0) continue;
      ++runs;
      const std::string where = std::string(plan.name) + " at operation " + std::to_string(n);
      // From then on the restore's own operations fail as well: part-written is then allowed, but
      // only with the failure told (and the model consistent, checked below).
      const bool restoreImpossible = plan.fromThenOn && PartWritten(clean, run) && !AnsweredSuccess(run);
      if (restoreImpossible) ++partWrittenRuns;
      const bool raisedOverCompleteChange = rule.raisesAfterCompleting && !run.outcome &&
                                            *run.stateAfter == *clean.stateAfter && *run.stateAfter != *run.stateBefore;
      if (raisedOverCompleteChange) ++raisedAfterCompleting;
      std::string fault = restoreImpossible || raisedOverCompleteChange ? std::string() : DataCheck(clean, run);
      if (!run.brokenAfter.empty()) fault += (fault.empty() ? "" : "; ") + run.brokenAfter;
      if (!fault.empty()) {
        if (++dataFaults <= 30) firstDataFaults += where + ": " + fault + "\n";
      }
      if (rule.keepsCounts) {
        EXPECT_TRUE(run.CallBalanced()) << where << ": " << run.Counts(run.callBefore, run.callAfter);
      }
      EXPECT_TRUE(run.ModelFreed()) << where << ": the model was not freed, "
                                    << run.Counts(run.modelBefore, run.modelAfter);
      if (plan.kind == FaultKind::kThrow) {
        if (run.outcome) {
          EXPECT_TRUE(rule.catchesPlatformErrors)
              << where << ": the platform error was swallowed, the service answered " << run.outcome->Text();
          if (rule.catchesPlatformErrors) {
            EXPECT_EQ(run.outcome->Text(), Outcome::Code(E_FAIL).Text()) << where << ": a caught error gives E_FAIL";
          }
        } else {
          EXPECT_TRUE(run.raisedPlatformError) << where << ": " << run.raised;
          EXPECT_EQ(run.raised, "ZYMInjectedFault") << where << ": another error than the platform's came out";
        }
        continue;
      }
      ASSERT_TRUE(run.outcome.has_value()) << where << ": no error was raised, yet " << run.raised << " came out";
      EXPECT_TRUE(qor::test::IsDefinedOutcome(rule, *run.outcome, kInjectedCode))
          << where << ": " << run.outcome->Text() << " is not a result of this service";
      if (rule.resultIgnoresFaults) {
        EXPECT_EQ(run.outcome->Text(), rule.expected.Text()) << where << ": the platform's answer is not looked at";
      }
      if (rule.failureReachesCaller && plan.fromThenOn) {
        EXPECT_LT(run.outcome->code, 0) << where << ": the failure was reported as success " << run.outcome->Text();
      }
    }
    faultRuns += runs;
    figures << " " << plan.name << ": " << runs << " runs;";
  }
  EXPECT_EQ(dataFaults, 0) << dataFaults << " faulted runs left the model wrong; the first:\n" << firstDataFaults;
  figures << " " << faultRuns << " fault points run; " << dataFaults << " data faults; " << partWrittenRuns
          << " part-written, failure told; " << raisedAfterCompleting << " complete, a later error raised\n";
  std::fputs(figures.str().c_str(), stdout);
  RecordProperty("operations", static_cast<int>(clean.operations));
  RecordProperty("fault_points_run", static_cast<int>(faultRuns));
  RecordProperty("part_written_failure_told", static_cast<int>(partWrittenRuns));
}

INSTANTIATE_TEST_SUITE_P(EveryService, FaultInjectionTable, ::testing::Range<std::size_t>(0, ServiceCalls().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return qor::test::ServiceTestName(ServiceCalls()[info.param].service);
                         });

// The data check itself: it accepts the two promised outcomes and names each way of breaking the
// promise, on states read from the embedded platform.
class DataCheckOfOneRun : public ::testing::Test {
 protected:
  // A run whose model went from `before` to `after` and answered `answer` (none: it raised).
  static qor::test::ServiceRunResult Run(const qor::test::ModelSnapshot& before, const qor::test::ModelSnapshot& after,
                                         std::optional<HRESULT> answer) {
    qor::test::ServiceRunResult run;
    run.stateBefore = before;
    run.stateAfter = after;
    if (answer) run.outcome = Outcome::Code(*answer);
    if (!answer) run.raised = "ZYMInjectedFault";
    return run;
  }
  ServiceEnvironment environment_;
};

TEST_F(DataCheckOfOneRun, AcceptsCompleteWithSuccessAndUnchangedWithFailureAndNamesEverythingElse) {
  ServiceModel model;
  const qor::test::ModelSnapshot before = model.Snapshot();
  ZYMISpecAttrAccess_var pad(model.pad);
  ASSERT_EQ(pad->SetInteger("Count", 7, 0), S_OK);
  const qor::test::ModelSnapshot half = model.Snapshot();
  ASSERT_EQ(pad->SetString("Label", "new", 0), S_OK);
  const qor::test::ModelSnapshot complete = model.Snapshot();
  const auto clean = Run(before, complete, S_OK);

  struct Case {
    const char* what;
    qor::test::ModelSnapshot after;
    std::optional<HRESULT> answer;
    const char* found;  // "" when the run keeps the promise
  };
  const Case cases[] = {
      {"complete, success", complete, S_OK, ""},
      {"complete, S_FALSE", complete, S_FALSE, ""},
      {"unchanged, failure code", before, E_FAIL, ""},
      {"unchanged, raised", before, std::nullopt, ""},
      {"half written, failure", half, E_FAIL, "neither as before nor as expected"},
      {"half written, success", half, S_OK, "neither as before nor as expected"},
      {"unchanged, success", before, S_OK, "nothing was changed, yet the caller was told code 0x00000000"},
      {"complete, raised", complete, std::nullopt, "the change was made, yet the caller was told raised"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string found = DataCheck(clean, Run(before, c.after, c.answer));
    if (*c.found == '\0') {
      EXPECT_EQ(found, "");
    } else {
      EXPECT_NE(found.find(c.found), std::string::npos) << found;
    }
  }
  // A half-written run shows the line that differs from both states.
  EXPECT_NE(DataCheck(clean, Run(before, half, E_FAIL)).find("RelPart/Pad .Label: set \"pad\""), std::string::npos);
}

TEST_F(DataCheckOfOneRun, ABrokenReverseIndexIsReportedWithTheReferrerItInvents) {
  ServiceModel model;
  EXPECT_EQ(model.Broken(model.State()), "");
  // The loose feature's reverse index now counts a link from the pad that the pad does not hold.
  const qor::embedded::hooks::DamageDone damage =
      qor::embedded::hooks::DamageModel(model.loose, qor::embedded::hooks::Damage::kExtraReverseCount, model.pad);
  ASSERT_EQ(damage.Result(), S_OK);
  const std::string broken = model.Broken(model.State());
  EXPECT_NE(broken.find("RelPart/Loose referred to by: RelPart/Pad"), std::string::npos) << broken;
}

// A model whose features refer to each other, own each other, link across two documents and hold
// external objects is freed whichever of its handles goes last.
class ModelRelease : public ::testing::Test {
 protected:
  ServiceEnvironment environment_;
};

TEST_F(ModelRelease, FeaturesThatReferToAndOwnEachOtherAreFreedByTheLastHandle) {
  enum class Order { kAsDeclared, kDocumentsFirst, kFeaturesFirst };
  for (Order order : {Order::kAsDeclared, Order::kDocumentsFirst, Order::kFeaturesFirst}) {
    SCOPED_TRACE(static_cast<int>(order));
    qor::test::ReferenceAudit audit;
    {
      std::optional<ServiceModel> model;
      model.emplace();
      // One more cycle through an attribute reference and across the documents.
      ASSERT_EQ(ZYMISpecAttrAccess_var(model->foreign)->SetAttributeReference("Ref", model->pad, "Count", 0), S_OK);
      ASSERT_EQ(ZYMISpecAttrAccess_var(model->pad)->SetSpecObject("Inputs", model->foreign, 0, false), S_OK);
      model->shown.reset();
      model->tree = nullptr;
      const ZYMRuntimeCounts built = ZYMGetRuntimeCounts();
      if (order == Order::kDocumentsFirst) {
        model->part = {};
        model->other = {};
        // The features still held keep themselves alive, not their documents and parts.
        EXPECT_LT(ZYMGetRuntimeCounts().liveObjects, built.liveObjects);
      } else if (order == Order::kFeaturesFirst) {
        for (ZYMISpecObject_var* feature : {&model->featureSet, &model->body, &model->pad, &model->sketch,
                                            &model->shape, &model->loose, &model->foreign}) {
          *feature = nullptr;
        }
        // The documents still hold every member.
        EXPECT_EQ(ZYMGetRuntimeCounts().liveObjects, built.liveObjects);
      }
      model.reset();
    }
    EXPECT_TRUE(audit.Balanced());
  }
}

}  // namespace
