// Runs one job per thread, all at once, and times them from a common start to the last finish.
// Beside the throughput, each row reports the processor time its threads spent per item
// (cpu_ns_per_item, from each thread's own clock): on a machine whose processors are busy with
// other work the threads may not all run at once, and the throughput then says more about the
// machine than about the code, while a cost per item that grows with the threads shows what
// they wait for or share.
//
// Each thread is held on a processor of its own, the allowed ones (taskset) taken in turn: left to
// the scheduler, threads woken at once by the start are placed beside the one that woke them and
// spread over the free processors only some milliseconds later, which in a run of 20 ms showed as
// 8 threads making 4.8 times one thread's calls with the same processor time per call.
//
// A job is a class made, run and destroyed on its own thread: its constructor prepares (a document
// of its own, say), Run() is what is timed, its destructor gives everything back. Only Run() is in
// the timing, so the threads' start and end, the preparation and the release are not. Register
// with UseRealTime(): the benchmark's own thread only waits.
#pragma once

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace qor::bench {

// state.range(0) is the number of threads; each job's Run() does itemsPerJob items, so that the
// run's items_per_second is the threads' throughput together.
inline std::int64_t ThreadCpuNanoseconds() noexcept {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// The processors this process may run on, in order (all of them if the set cannot be read).
inline std::vector<int> AllowedProcessors() {
  std::vector<int> processors;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) processors.push_back(cpu);
    }
  }
  return processors;
}

// Holds the calling thread on the given processor; a refusal leaves it where the scheduler puts it.
inline void HoldOnProcessor(int cpu) noexcept {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

template <class Job>
void RunJobsInParallel(benchmark::State& state, std::int64_t itemsPerJob) {
  const int threads = static_cast<int>(state.range(0));
  const std::vector<int> processors = AllowedProcessors();
  std::atomic<std::int64_t> cpuNanoseconds{0};
  for (auto _ : state) {
    state.PauseTiming();
    // Three meetings of every thread and this one: the jobs are made, they may start, they ran.
    std::barrier meeting(threads + 1);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
      const int cpu = processors.empty() ? -1 : processors[static_cast<std::size_t>(t) % processors.size()];
      workers.emplace_back([&meeting, &cpuNanoseconds, cpu] {
        if (cpu >= 0) HoldOnProcessor(cpu);
        std::optional<Job> job(std::in_place);
        meeting.arrive_and_wait();
        meeting.arrive_and_wait();
        const std::int64_t start = ThreadCpuNanoseconds();
        job->Run();
        cpuNanoseconds.fetch_add(ThreadCpuNanoseconds() - start);
        meeting.arrive_and_wait();
      });
    }
    meeting.arrive_and_wait();
    state.ResumeTiming();
    meeting.arrive_and_wait();
    meeting.arrive_and_wait();
    state.PauseTiming();
    for (std::thread& worker : workers) worker.join();
    state.ResumeTiming();
  }
  const std::int64_t items = state.iterations() * threads * itemsPerJob;
  state.SetItemsProcessed(items);
  state.counters["cpu_ns_per_item"] = static_cast<double>(cpuNanoseconds.load()) / static_cast<double>(items);
}

// The thread counts of the parallel rows.
inline void ParallelThreadCounts(benchmark::internal::Benchmark* benchmark) {
  for (const int threads : {1, 4, 8, 16}) benchmark->Arg(threads);
  benchmark->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace qor::bench
