// Debug switches: named switches set in code, before or after their switch objects exist.
#include <string>
#include <thread>
#include <vector>

#include "QORAppUtilities.h"
#include "TestSupport.h"

namespace {

using namespace qor::embedded;

// Every test uses names of its own: the registry lives as long as the process.
class DebugSwitchTest : public ::testing::Test {
 protected:
  // Works only while a test is running, since the name of the running test is part of the result:
  // Name("off") in the first test gives "DebugSwitchTest.NewSwitchHoldsItsDefaultAtOnce.off".
  std::string Name(const char* suffix) const {
    return std::string("DebugSwitchTest.") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
           suffix;
  }
  // The switches are locals of the test bodies, so they are gone by now and the balance covers
  // their whole life.
  void TearDown() override { EXPECT_TRUE(audit_.Balanced()); }
  qor::test::ReferenceAudit audit_;
};

TEST_F(DebugSwitchTest, NewSwitchHoldsItsDefaultAtOnce) {
  const QORUtDebugVariableBool off(Name("off").c_str(), false, __FILE__, __LINE__);
  const QORUtDebugVariableBool on(Name("on").c_str(), true, __FILE__, __LINE__);
  EXPECT_FALSE(off);
  EXPECT_TRUE(on);
  EXPECT_EQ(off.GetName(), Name("off"));
  EXPECT_TRUE(GetDebugSwitch(Name("on")));
}

TEST_F(DebugSwitchTest, ValueSetByNameBeforeConstructionWinsOverTheDefault) {
  for (const bool value : {true, false}) {
    SCOPED_TRACE(value);
    const std::string name = Name(value ? "set on" : "set off");
    SetDebugSwitch(name, value);
    // The default is the opposite of the value set before, so the default alone cannot satisfy the
    // check below.
    const QORUtDebugVariableBool debugSwitch(name.c_str(), !value, __FILE__, __LINE__);
    EXPECT_EQ(static_cast<bool>(debugSwitch), value);
  }
}

TEST_F(DebugSwitchTest, ValueSetByNameAfterConstructionIsSeenByTheSwitch) {
  const std::string name = Name("switch");
  const QORUtDebugVariableBool debugSwitch(name.c_str(), false, __FILE__, __LINE__);
  SetDebugSwitch(name, true);
  EXPECT_TRUE(debugSwitch);
  SetDebugSwitch(name, false);
  EXPECT_FALSE(debugSwitch);
  EXPECT_FALSE(GetDebugSwitch(name));
}

TEST_F(DebugSwitchTest, SwitchesOfOneNameShareTheValue) {
  const std::string name = Name("shared");
  const QORUtDebugVariableBool first(name.c_str(), false, __FILE__, __LINE__);
  const QORUtDebugVariableBool second(name.c_str(), false, __FILE__, __LINE__);
  SetDebugSwitch(name, true);
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

TEST_F(DebugSwitchTest, ValueSetByNameOutlivesItsSwitchObjects) {
  const std::string name = Name("kept");
  {
    const QORUtDebugVariableBool debugSwitch(name.c_str(), false, __FILE__, __LINE__);
    SetDebugSwitch(name, true);
  }
  EXPECT_TRUE(GetDebugSwitch(name));
  const QORUtDebugVariableBool again(name.c_str(), false, __FILE__, __LINE__);
  // The second switch asks for false, so true can only be the value kept under the name after the
  // first object was destroyed.
  EXPECT_TRUE(again);
}

TEST_F(DebugSwitchTest, NameNeverSetOrRegisteredReadsFalse) {
  EXPECT_FALSE(GetDebugSwitch(Name("unknown")));
  EXPECT_FALSE(GetDebugSwitch(""));
}

TEST_F(DebugSwitchTest, ThreadsRegisterSetAndReadAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  const std::string common = Name("common");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // No other thread uses this name, so the value read back below is predictable even while the
      // others run.
      const std::string own = Name("own") + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        // From the second round on the name is already known, so the default of false meets a
        // value set earlier.
        const QORUtDebugVariableBool mine(own.c_str(), false, __FILE__, __LINE__);
        const QORUtDebugVariableBool shared(common.c_str(), false, __FILE__, __LINE__);
        SetDebugSwitch(own, round % 2 == 0);
        // Even rounds set true and odd rounds false, so the switch has to follow a change in each
        // round.
        EXPECT_EQ(static_cast<bool>(mine), round % 2 == 0);
        (void)static_cast<bool>(shared);
        // Every thread writes the same value here, so the result after the join does not depend on
        // who came last.
        SetDebugSwitch(common, true);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(GetDebugSwitch(common));
  // The last round is 199, an odd one, so each thread left its own switch false.
  for (int t = 0; t < kThreads; ++t) EXPECT_FALSE(GetDebugSwitch(Name("own") + std::to_string(t)));
}

}  // namespace
