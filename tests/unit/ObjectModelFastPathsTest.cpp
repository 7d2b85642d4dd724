// What the runtime's fast paths must keep: audit counts that stay exact while several threads
// make, cast and release objects, extension answers that a thread remembers only
// until the registry changes, casts that ask OffersInterface only about conditional interfaces
// (found by the IID object's address or by value alike), and the fault seam's operation count
// across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QOREmbeddedFaults.h"
#include "TestSupport.h"
#include "ZYMObjectImpl.h"

extern const IID IID_IFastProbe;
extern const IID IID_IFastTint;

namespace {

class IFastProbe : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(IFastProbe);

 public:
  virtual int Reading() = 0;
};
class IFastTint : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(IFastTint);

 public:
  virtual int Tint() = 0;
};

}  // namespace

ZYM_DEFINE_INTERFACE(IFastProbe, ZYMBaseUnknown, "Tests", {0x5a6b7c8d, 0x0001, 0x4000, {8, 7, 6, 5, 4, 3, 2, 1}})
ZYM_DEFINE_INTERFACE(IFastTint, ZYMBaseUnknown, "Tests", {0x5a6b7c8d, 0x0002, 0x4000, {8, 7, 6, 5, 4, 3, 2, 1}})

namespace {

class Probe : public ZYMImplementation<IFastProbe> {
 public:
  Probe() : ZYMImplementation(ZYMImplementationMeta("FastPathProbe")) {}
  int Reading() override { return 7; }
};

class TintExtension : public ZYMExtension<IFastTint> {
 public:
  explicit TintExtension(ZYMBaseUnknown* probe) : ZYMExtension(probe, ZYMImplementationMeta("FastPathTint")) {}
  int Tint() override { return 3; }
};

ZYMBaseUnknown* MakeTint(ZYMBaseUnknown* probe) { return static_cast<IFastTint*>(new TintExtension(probe)); }

// Lists both interfaces; only the tint depends on the lamp's state.
class Lamp : public ZYMImplementation<IFastProbe, ZYMConditional<IFastTint>> {
 public:
  Lamp() : ZYMImplementation(ZYMImplementationMeta("FastPathLamp")) {}
  int Reading() override { return 1; }
  int Tint() override { return 2; }
  bool lit = false;
  mutable int asked = 0;

 protected:
  bool OffersInterface(const IID& iid) const override {
    ++asked;
    return iid != IID_IFastTint || lit;
  }
};

TEST(ObjectModelFastPaths, AuditCountsStayExactWhileThreadsShareCreateAndReleaseObjects) {
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  std::vector<ZYMVar<Probe>> shared;
  for (int i = 0; i < 8; ++i) shared.push_back(ZYMCreate<Probe>());
  // References taken here and given back by the threads, and objects made there and kept here.
  std::vector<ZYMBaseUnknown_var> handedOver;
  for (int i = 0; i < 4; ++i) handedOver.emplace_back(shared[static_cast<std::size_t>(i)]->Identity());
  std::vector<ZYMBaseUnknown_var> keptFromThreads(8);

  // Two waves of threads: the second takes over the thread records that the first handed back.
  for (int wave = 0; wave < 2; ++wave) {
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
      ZYMBaseUnknown_var given = wave == 0 ? std::move(handedOver[static_cast<std::size_t>(w)]) : ZYMBaseUnknown_var();
      workers.emplace_back([&shared, &keptFromThreads, given = std::move(given), slot = wave * 4 + w]() mutable {
        for (int round = 0; round < 2000; ++round) {
          for (const ZYMVar<Probe>& object : shared) {
            ZYMVar<IFastProbe> probe(object->Identity());
            ZYMBaseUnknown_var copy(probe);
          }
          auto own = ZYMCreate<Probe>();
          ZYMVar<IFastProbe> cast(own->Identity());
        }
        given.Reset();  // a reference taken by another thread, given back here
        keptFromThreads[static_cast<std::size_t>(slot)] = ZYMBaseUnknown_var(ZYMCreate<Probe>()->Identity());
      });
    }
    for (std::thread& worker : workers) worker.join();
  }

  // The threads have ended: what they made and handed over still counts, what they let go does not.
  const ZYMRuntimeCounts during = ZYMGetRuntimeCounts();
  EXPECT_EQ(during.liveObjects, before.liveObjects + 8 + 8);
  EXPECT_EQ(during.references, before.references + 8 + 8);
  for (const ZYMVar<Probe>& object : shared) EXPECT_EQ(ZYMGetRefCount(object->Identity()), 1u);
  shared.clear();
  keptFromThreads.clear();
  EXPECT_EQ(ZYMGetRuntimeCounts(), before);
}

TEST(ObjectModelFastPaths, ARegistrationAfterAMissIsSeenByEveryThread) {
  qor::test::ReferenceAudit audit;
  {
    auto probe = ZYMCreate<Probe>();
    std::atomic<int> step{0};
    bool missedThere = false;
    bool foundThere = false;
    std::thread other([&] {
      missedThere = !ZYMVar<IFastTint>(probe->Identity());  // the thread remembers the miss
      step = 1;
      while (step.load() != 2) std::this_thread::yield();
      foundThere = !!ZYMVar<IFastTint>(probe->Identity());
    });
    while (step.load() != 1) std::this_thread::yield();
    EXPECT_TRUE(!ZYMVar<IFastTint>(probe->Identity()));
    ZYMRegisterExtension("FastPathProbe", IID_IFastTint, &MakeTint);
    step = 2;
    other.join();
    EXPECT_TRUE(missedThere);
    EXPECT_TRUE(foundThere);
    ZYMVar<IFastTint> tint(probe->Identity());
    ASSERT_TRUE(!!tint);
    EXPECT_EQ(tint->Tint(), 3);

    ZYMUnregisterExtension("FastPathProbe", IID_IFastTint);
    EXPECT_TRUE(!ZYMVar<IFastTint>(ZYMCreate<Probe>()->Identity()));
    EXPECT_TRUE(!ZYMVar<IFastTint>(probe->Identity())) << "an extension made before is no longer reached";
  }
  EXPECT_TRUE(audit.Balanced());
}

// A final class with two interfaces, for the exact type test.
class Dimmer final : public ZYMImplementation<IFastProbe, IFastTint> {
 public:
  Dimmer() : ZYMImplementation(ZYMImplementationMeta("FastPathDimmer")) {}
  int Reading() override { return 4; }
  int Tint() override { return 5; }
};

TEST(ObjectModelFastPaths, TheExactTypeTestFindsTheObjectFromEveryInterfaceAndNothingElse) {
  auto dimmer = ZYMCreate<Dimmer>();
  ZYMVar<IFastTint> tint(dimmer->Identity());
  ASSERT_TRUE(!!tint);
  EXPECT_EQ(ZYMExactImplementation<Dimmer>(dimmer->Identity()), dimmer.get());
  EXPECT_EQ(ZYMExactImplementation<Dimmer>(tint.get()), dimmer.get()) << "the second interface's pointer";
  auto lamp = ZYMCreate<Lamp>();
  EXPECT_EQ(ZYMExactImplementation<Dimmer>(lamp->Identity()), nullptr);
  EXPECT_EQ(ZYMExactImplementation<Dimmer>(nullptr), nullptr);
}

// A cast rules the root interface out by its first eight bytes, and confirms it by the rest.
TEST(ObjectModelFastPaths, TheRootInterfaceIsToldByItsWholeIid) {
  EXPECT_EQ(zym_detail::IidHead(IID_ZYMBaseUnknown), zym_detail::kBaseUnknownIidHead);
  auto lamp = ZYMCreate<Lamp>();
  void* out = nullptr;
  ASSERT_EQ(lamp->Identity()->QueryInterface(IID_ZYMBaseUnknown, &out), S_OK);
  EXPECT_EQ(out, lamp->Identity());
  static_cast<ZYMBaseUnknown*>(out)->Release();
  const IID sameHead = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x47}};
  out = &out;
  EXPECT_EQ(lamp->Identity()->QueryInterface(sameHead, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(ObjectModelFastPaths, OnlyConditionalInterfacesAreAskedAbout) {
  auto lamp = ZYMCreate<Lamp>();
  ZYMVar<IFastProbe> probe(lamp->Identity());
  ASSERT_TRUE(!!probe);
  ZYMBaseUnknown_var base(lamp->Identity());
  EXPECT_EQ(lamp->asked, 0) << "the probe is always offered";

  EXPECT_TRUE(!ZYMVar<IFastTint>(lamp->Identity()));
  EXPECT_EQ(lamp->asked, 1);
  lamp->lit = true;
  ZYMVar<IFastTint> tint(lamp->Identity());
  ASSERT_TRUE(!!tint);
  EXPECT_EQ(tint->Tint(), 2);
  EXPECT_EQ(lamp->asked, 2);
}

// Casts find a listed interface by the address of its IID object; a copy of the IID takes the
// comparison by value and must find the same interface, asking a conditional one only once.
TEST(ObjectModelFastPaths, ACopiedIidFindsWhatTheIidObjectFinds) {
  qor::test::ReferenceAudit audit;
  {
    auto lamp = ZYMCreate<Lamp>();
    const IID probeCopy = IID_IFastProbe;
    const IID tintCopy = IID_IFastTint;
    ASSERT_NE(&probeCopy, &IFastProbe::ClassId());
    void* out = nullptr;
    ASSERT_EQ(lamp->Identity()->QueryInterface(probeCopy, &out), S_OK);
    EXPECT_EQ(out, static_cast<IFastProbe*>(lamp.get()));
    static_cast<IFastProbe*>(out)->Release();

    EXPECT_EQ(lamp->Identity()->QueryInterface(tintCopy, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(lamp->asked, 1);
    lamp->lit = true;
    ASSERT_EQ(lamp->Identity()->QueryInterface(tintCopy, &out), S_OK);
    EXPECT_EQ(out, static_cast<IFastTint*>(lamp.get()));
    EXPECT_EQ(lamp->asked, 2);
    static_cast<IFastTint*>(out)->Release();

    EXPECT_EQ(lamp->Identity()->QueryInterface(IID_IFastProbe, nullptr), E_INVALIDARG);
    EXPECT_EQ(lamp->Identity()->QueryInterface(probeCopy, nullptr), E_INVALIDARG);
  }
  EXPECT_TRUE(audit.Balanced());
}

TEST(ObjectModelFastPaths, FaultSeamCountsEveryThreadsOperationsAndFailsTheExactOne) {
  qor::embedded::InjectFault({});
  std::thread([] {
    for (int i = 0; i < 10; ++i) qor::embedded::FaultPoint(false);
  }).join();
  for (int i = 0; i < 5; ++i) qor::embedded::FaultPoint(false);
  EXPECT_EQ(qor::embedded::OperationsCounted(), 15);

  qor::embedded::InjectFault({.failAt = 3, .kind = qor::embedded::FaultKind::kFailureCode, .code = E_FAIL});
  EXPECT_EQ(qor::embedded::FaultPoint(true), S_OK);
  EXPECT_EQ(qor::embedded::FaultPoint(true), S_OK);
  EXPECT_EQ(qor::embedded::FaultPoint(true), E_FAIL);
  EXPECT_EQ(qor::embedded::FaultPoint(true), S_OK);
  EXPECT_EQ(qor::embedded::FaultsInjected(), 1);
  qor::embedded::ClearFault();
  qor::embedded::FaultPoint(false);
  EXPECT_EQ(qor::embedded::OperationsCounted(), 5) << "disarmed operations still count";
}

}  // namespace
