// The list of live objects behind the audit counts: an object enters it when made and leaves it
// when destroyed, on whichever thread; the counts are its size and the sum of the listed objects'
// own reference counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstddef>
#include <deque>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "ZYMObjectImpl.h"

extern const IID IID_ILiveProbe;

namespace {

class ILiveProbe : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ILiveProbe);

 public:
  virtual int Serial() = 0;
};

}  // namespace

ZYM_DEFINE_INTERFACE(ILiveProbe, ZYMBaseUnknown, "Tests", {0x3c1d9e27, 0x51a4, 0x4f0b, {9, 1, 8, 2, 7, 3, 6, 4}})

namespace {

class LiveProbe final : public ZYMImplementation<ILiveProbe> {
 public:
  explicit LiveProbe(int serial) : ZYMImplementation(ZYMImplementationMeta("LiveProbe")), serial_(serial) {}
  int Serial() override { return serial_; }

 private:
  int serial_;
};

ZYMBaseUnknown_var MakeProbe(int serial) { return ZYMBaseUnknown_var(ZYMCreate<LiveProbe>(serial)->Identity()); }

ZYMRuntimeCounts Plus(ZYMRuntimeCounts counts, long long objects, long long references) {
  return {counts.liveObjects + objects, counts.references + references};
}

// Releases the handles in a random order, checking the counts after each.
void ReleaseShuffled(std::vector<ZYMBaseUnknown_var>& handles, ZYMRuntimeCounts& expected, unsigned seed) {
  std::shuffle(handles.begin(), handles.end(), std::mt19937(seed));
  while (!handles.empty()) {
    const bool last = ZYMGetRefCount(handles.back()) == 1;
    handles.pop_back();
    expected = Plus(expected, last ? -1 : 0, -1);
    ASSERT_EQ(ZYMGetRuntimeCounts(), expected);
  }
}

// Each object leaves from wherever it sits in the list; the one swapped into its place must stay
// findable, so every later count is exact.
TEST(ObjectModelLiveObjects, ObjectsLeaveInAnyOrderAndTheCountsFollowEachStep) {
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  std::vector<ZYMBaseUnknown_var> objects;
  for (int i = 0; i < 200; ++i) objects.push_back(MakeProbe(i));
  std::vector<ZYMBaseUnknown_var> second(objects.begin(), objects.begin() + 50);
  ZYMRuntimeCounts expected = Plus(before, 200, 250);
  ASSERT_EQ(ZYMGetRuntimeCounts(), expected);
  ReleaseShuffled(objects, expected, 17);
  EXPECT_EQ(ZYMGetRuntimeCounts(), Plus(before, 50, 50));
  ReleaseShuffled(second, expected, 29);
  EXPECT_EQ(ZYMGetRuntimeCounts(), before);
}

// Released when the thread that filled it ends.
thread_local std::vector<ZYMBaseUnknown_var> t_keptUntilThreadExit;

// Producers make objects that consumers release, the main thread's objects are released by the
// workers, other threads make, cast and release objects of their own all the while, and each
// producer keeps some until its thread ends. With every worker paused, and after they end, the
// counts are exact.
TEST(ObjectModelLiveObjects, CountsStayExactWhileThreadsReleaseWhatOtherThreadsMade) {
  constexpr int kProducers = 3;
  constexpr int kConsumers = 3;
  constexpr int kChurners = 2;
  constexpr int kMadeEach = 400;
  constexpr int kKeptEach = 10;
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();

  std::mutex queueLock;
  std::deque<ZYMBaseUnknown_var> queue;
  for (int i = 0; i < 100; ++i) queue.push_back(MakeProbe(-i));  // made here, released there
  const int total = 100 + kProducers * kMadeEach;
  std::atomic<int> consumed{0};
  std::barrier paused(kProducers + kConsumers + kChurners + 1);

  std::vector<std::thread> workers;
  for (int p = 0; p < kProducers; ++p) {
    workers.emplace_back([&, p] {
      for (int i = 0; i < kMadeEach; ++i) {
        ZYMBaseUnknown_var made = MakeProbe(p * kMadeEach + i);
        std::lock_guard<std::mutex> lock(queueLock);
        queue.push_back(std::move(made));
      }
      for (int i = 0; i < kKeptEach; ++i) t_keptUntilThreadExit.push_back(MakeProbe(i));
      paused.arrive_and_wait();
      paused.arrive_and_wait();
    });
  }
  for (int c = 0; c < kConsumers; ++c) {
    workers.emplace_back([&] {
      while (consumed.load() < total) {
        ZYMBaseUnknown_var taken;
        {
          std::lock_guard<std::mutex> lock(queueLock);
          if (queue.empty()) continue;
          taken = std::move(queue.front());
          queue.pop_front();
        }
        ZYMVar<ILiveProbe> probe(taken);  // a cast, then both references go here
        consumed.fetch_add(1);
      }
      paused.arrive_and_wait();
      paused.arrive_and_wait();
    });
  }
  for (int k = 0; k < kChurners; ++k) {
    workers.emplace_back([&] {
      while (consumed.load() < total) {
        ZYMBaseUnknown_var own = MakeProbe(0);
        ZYMVar<ILiveProbe> probe(own);
        ZYMBaseUnknown_var copy = own;
      }
      paused.arrive_and_wait();
      paused.arrive_and_wait();
    });
  }

  paused.arrive_and_wait();
  EXPECT_EQ(ZYMGetRuntimeCounts(), Plus(before, kProducers * kKeptEach, kProducers * kKeptEach))
      << "with the workers paused, only what the producers keep is alive";
  paused.arrive_and_wait();
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(ZYMGetRuntimeCounts(), before) << "what the producers kept went when their threads ended";
}

// The list is kept per thread in blocks of slots: an object that leaves takes the place of its
// shard's last one, which may sit in another block. Objects made on a thread that has ended, and
// on the thread that took its share of the list over, are released from two other threads in a
// random order, across many blocks; the counts are exact at checkpoints and at the end.
TEST(ObjectModelLiveObjects, ObjectsOfEndedThreadsLeaveFromOtherThreadsAcrossManyBlocks) {
  constexpr int kMany = 3 * 8192 + 77;  // more than one block of the list holds
  constexpr int kLater = 500;
  const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
  std::vector<ZYMBaseUnknown_var> made;
  std::thread([&made] {
    for (int i = 0; i < kMany; ++i) made.push_back(MakeProbe(i));
  }).join();
  // Started after the first ended: it takes over the first one's share of the list.
  std::thread([&made] {
    for (int i = 0; i < kLater; ++i) made.push_back(MakeProbe(-i));
  }).join();
  ASSERT_EQ(ZYMGetRuntimeCounts(), Plus(before, kMany + kLater, kMany + kLater));

  // Here, in a random order, with a checkpoint now and then: every object found in its place.
  std::shuffle(made.begin(), made.end(), std::mt19937(5));
  const std::size_t half = made.size() / 2;
  for (std::size_t released = 0; made.size() > half; ++released) {
    made.pop_back();
    if (released % 997 == 0) {
      ASSERT_EQ(ZYMGetRuntimeCounts(),
                Plus(before, static_cast<long long>(made.size()), static_cast<long long>(made.size())));
    }
  }
  // The rest from two threads at once, while a third makes and drops objects of its own.
  std::vector<ZYMBaseUnknown_var> second(std::make_move_iterator(made.begin() + static_cast<std::ptrdiff_t>(half / 2)),
                                         std::make_move_iterator(made.end()));
  made.resize(half / 2);
  std::atomic<bool> releasing{true};
  std::thread churner([&releasing] {
    while (releasing.load()) ZYMBaseUnknown_var own = MakeProbe(0);
  });
  std::thread first([&made] {
    while (!made.empty()) made.pop_back();
  });
  while (!second.empty()) second.pop_back();
  first.join();
  releasing.store(false);
  churner.join();
  EXPECT_EQ(ZYMGetRuntimeCounts(), before);
}

}  // namespace
