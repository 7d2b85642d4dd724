// Bad input: one table of the arguments a caller can get wrong (null feature pointers, empty
// handles, objects that are not features, out-handlers that are not bound, null out pointers,
// indexes at the ends of int, names that are empty, huge, not UTF-8 or full of quotes, backslashes
// and line feeds), each run against every service that takes such an argument. Every run must end
// with a result the service defines (the one it names for that argument, where it names one) or
// the exception it documents, and leave no reference behind; a refused call must leave the model
// exactly as it was, and no call may leave it broken (the consistency check). A refused store of a
// feature of another model must still write exactly one event line that is one valid JSON object,
// whatever the name holds.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ServiceModel.h"
#include "ServiceTable.h"

namespace {

using qor::test::Inputs;
using qor::test::Outcome;
using qor::test::Rule;
using qor::test::ServiceCall;
using qor::test::ServiceCalls;
using qor::test::ServiceEnvironment;
using qor::test::ServiceModel;

// What a bad input must give for a row: a rule's own answer, when it names one.
using Expectation = std::function<std::optional<Outcome>(const Rule&)>;

struct BadInput {
  std::string label;
  Inputs::Slot slot;
  std::function<void(ServiceModel&, Inputs&)> apply;
  Expectation expectation = [](const Rule&) { return std::nullopt; };
  std::optional<std::string> text = std::nullopt;  // the name given, for the event line
};

std::string Text(std::size_t bytes, char fill) { return std::string(bytes, fill); }

std::vector<BadInput> BadInputs() {
  std::vector<BadInput> inputs = {
      {"null object", Inputs::kSubject, [](ServiceModel&, Inputs& in) { in.subject = nullptr; },
       [](const Rule& r) { return r.nullSubject; }},
      {"object that offers nothing", Inputs::kSubject, [](ServiceModel& m, Inputs& in) { in.subject = m.plain.get(); },
       [](const Rule& r) { return r.otherSubject ? r.otherSubject : r.nullSubject; }},
      {"linkable object that is no feature", Inputs::kSubject,
       [](ServiceModel& m, Inputs& in) { in.subject = m.tool.get(); },
       [](const Rule& r) { return r.otherSubject ? r.otherSubject : r.nullSubject; }},
      {"document container", Inputs::kSubject,
       [](ServiceModel& m, Inputs& in) { in.subject = m.part.container.get(); }},
      {"feature of another document", Inputs::kSubject,
       [](ServiceModel& m, Inputs& in) { in.subject = m.foreign.get(); }},

      {"empty value handle", Inputs::kValue, [](ServiceModel&, Inputs& in) { in.value = ZYMBaseUnknown_var(); },
       [](const Rule& r) { return r.emptyValue; }},
      {"value that offers nothing", Inputs::kValue, [](ServiceModel& m, Inputs& in) { in.value = m.plain; }},
      {"value that is a linkable object", Inputs::kValue,
       [](ServiceModel& m, Inputs& in) { in.value = ZYMBaseUnknown_var(m.tool); }},
      {"value that is a container", Inputs::kValue,
       [](ServiceModel& m, Inputs& in) { in.value = ZYMBaseUnknown_var(m.part.container); }},
      {"value that is the feature itself", Inputs::kValue,
       [](ServiceModel& m, Inputs& in) { in.value = ZYMBaseUnknown_var(m.pad); }},

      {"index -1", Inputs::kIndex, [](ServiceModel&, Inputs& in) { in.index = -1; },
       [](const Rule& r) { return r.badIndex; }},
      {"index 0", Inputs::kIndex, [](ServiceModel&, Inputs& in) { in.index = 0; },
       [](const Rule& r) { return r.badIndex; }},
      {"index INT_MIN", Inputs::kIndex, [](ServiceModel&, Inputs& in) { in.index = INT_MIN; },
       [](const Rule& r) { return r.badIndex; }},
      {"index INT_MAX", Inputs::kIndex, [](ServiceModel&, Inputs& in) { in.index = INT_MAX; },
       [](const Rule& r) -> std::optional<Outcome> {
         if (r.badIndex) return r.badIndex;
         // INT_MAX + 1 does not exist: such an index is refused before the platform is asked.
         if (r.indexPlusOne) return Outcome::Code(E_INVALIDARG);
         return std::nullopt;
       }},

      {"unbound out-handler", Inputs::kOut, [](ServiceModel&, Inputs& in) { in.out = Inputs::OutForm::kUnbound; },
       [](const Rule& r) { return r.unboundOut; }},
      {"out-handler without assignment", Inputs::kOut,
       [](ServiceModel&, Inputs& in) { in.out = Inputs::OutForm::kTargetOnly; },
       [](const Rule& r) { return r.unboundOut; }},
      {"out-handler without target", Inputs::kOut,
       [](ServiceModel&, Inputs& in) { in.out = Inputs::OutForm::kAssignmentOnly; },
       [](const Rule& r) { return r.unboundOut; }},
      {"null out pointer", Inputs::kOutPointer, [](ServiceModel&, Inputs& in) { in.nullOutPointer = true; },
       [](const Rule& r) { return r.nullOutPointer; }},

      {"empty container handle", Inputs::kContainer,
       [](ServiceModel&, Inputs& in) { in.container = ZYMIContainer_var(); },
       [](const Rule& r) { return r.emptyContainer; }},
      {"container of another document", Inputs::kContainer,
       [](ServiceModel& m, Inputs& in) { in.container = m.other.container; }},
      {"list of an empty handle and an object that offers nothing", Inputs::kList,
       [](ServiceModel& m, Inputs& in) {
         in.list = ZYMListValZYMBaseUnknown_var{ZYMBaseUnknown_var(), m.plain};
       }},
      {"empty list", Inputs::kList, [](ServiceModel&, Inputs& in) { in.list = ZYMListValZYMBaseUnknown_var(); }},
      {"list of one linkable object twice", Inputs::kList,
       [](ServiceModel& m, Inputs& in) {
         in.list = ZYMListValZYMBaseUnknown_var{ZYMBaseUnknown_var(m.tool), ZYMBaseUnknown_var(m.tool)};
       }},
      {"interface nobody offers", Inputs::kInterface, [](ServiceModel&, Inputs& in) { in.interfaceId = IID{}; },
       [](const Rule& r) { return r.unknownInterface; }},
  };
  const std::vector<std::pair<std::string, std::string>> names = {
      {"empty name", ""},
      {"1 MiB name", Text(std::size_t{1} << 20, 'n')},
      {"name with a byte that is never UTF-8", "Co\xFFunt"},
      {"name with a lone continuation byte",
       "\x80"
       "Count"},
      {"name with an overlong slash", "Co\xC0\xAFunt"},
      {"name cut inside a character", "Count\xE2\x82"},
      {"name with a surrogate", "Co\xED\xA0\x80unt"},
      {"name with quotes", "\"Count\""},
      {"name with backslashes", "C:\\Count\\"},
      {"name with line feeds", "Count\n{\"error\":\"forged\"}\n"},
      {"name with control characters", std::string("Co\x01\x1F\tunt\r", 9)},
      {"name that is an attribute of another kind", "Profile"},
      {"name that is an integer attribute", "Count"},
  };
  for (const auto& [label, text] : names) {
    inputs.push_back({label, Inputs::kText, [text](ServiceModel&, Inputs& in) { in.text = text; },
                      [](const Rule&) { return std::nullopt; }, text});
  }
  return inputs;
}

bool IsValidUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

class BadInputTable : public ::testing::TestWithParam<std::size_t> {
 protected:
  const ServiceCall& Call() const { return ServiceCalls()[GetParam()]; }
  ServiceEnvironment environment_;
};

TEST_P(BadInputTable, EveryBadArgumentGivesADefinedResultAndLeavesNothingBehind) {
  const ServiceCall& call = Call();
  const Rule& rule = call.rule;
  SCOPED_TRACE(call.service);

  // Which arguments the service takes.
  unsigned takes = 0;
  const auto clean = qor::test::RunOnFreshModel(
      call, [&](ServiceModel&, Inputs&) {}, qor::embedded::FaultPlan{});
  ASSERT_TRUE(clean.outcome.has_value()) << "raised " << clean.raised << " with the model's own arguments";
  {
    ServiceModel model;
    Inputs probe;
    (void)call.run(model, probe);
    takes = probe.Used();
  }

  int tried = 0;
  for (const BadInput& bad : BadInputs()) {
    if ((takes & bad.slot) == 0) continue;
    SCOPED_TRACE(bad.label);
    ++tried;
    const std::size_t linesBefore = environment_.EventLog().DefaultLogLines().size();
    const auto run = qor::test::RunOnFreshModel(call, bad.apply, qor::embedded::FaultPlan{}, /*readState=*/true);
    // Nothing half done: a refused call leaves the model as it was, and no call leaves it broken.
    EXPECT_EQ(run.brokenAfter, "");
    const bool refused = !run.outcome || (run.outcome->kind == Outcome::Kind::kCode && ZYMFailed(run.outcome->code));
    if (refused) {
      EXPECT_EQ(*run.stateAfter, *run.stateBefore)
          << "refused (" << (run.outcome ? run.outcome->Text() : run.raised) << "), yet the model changed:\n"
          << qor::test::SnapshotDifference(*run.stateBefore, *run.stateAfter);
    }

    if (rule.keepsCounts) {
      EXPECT_TRUE(run.CallBalanced()) << run.Counts(run.callBefore, run.callAfter);
    }
    EXPECT_TRUE(run.ModelFreed()) << "the model was not freed, " << run.Counts(run.modelBefore, run.modelAfter);
    if (bad.slot == Inputs::kContainer && rule.raisesOnEmptyContainer && bad.label == "empty container handle") {
      EXPECT_EQ(run.raised, "ZYMErrorNullVar") << "the documented error of a call through an empty handle";
      continue;
    }
    ASSERT_TRUE(run.outcome.has_value()) << "raised " << run.raised;
    EXPECT_TRUE(qor::test::IsDefinedOutcome(rule, *run.outcome)) << run.outcome->Text() << " is not defined";
    if (const std::optional<Outcome> expected = bad.expectation(rule)) {
      EXPECT_EQ(run.outcome->Text(), expected->Text());
    }

    if (rule.logsRefusal && bad.text) {
      const std::vector<std::string> lines = environment_.EventLog().DefaultLogLines();
      ASSERT_EQ(lines.size(), linesBefore + 1) << "one refusal, one event line";
      const nlohmann::json event = nlohmann::json::parse(lines.back(), nullptr, false);
      ASSERT_FALSE(event.is_discarded()) << "the event line is not one JSON object";
      ASSERT_TRUE(event.is_object() && event.size() == 1 && event.contains("error") && event["error"].is_string());
      if (IsValidUtf8(*bad.text)) {
        EXPECT_EQ(event["error"].get<std::string>(),
                  "Setting a feature from a different model into the attribute " + *bad.text + " of Pad");
      }
    }
  }
  std::printf("[bad input] %s: %d bad inputs tried\n", call.service.c_str(), tried);
  RecordProperty("bad_inputs_tried", tried);
}

INSTANTIATE_TEST_SUITE_P(EveryService, BadInputTable, ::testing::Range<std::size_t>(0, ServiceCalls().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return qor::test::ServiceTestName(ServiceCalls()[info.param].service);
                         });

}  // namespace
