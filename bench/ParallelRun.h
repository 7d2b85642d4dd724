// Runs one job per thread, all at once, and times them from a common start to the last finish.
// Beside the throughput, each row reports the processor time its threads spent per item
// (cpu_ns_per_item, from each thread's own clock): on a machine whose processors are busy with
// other work the threads may not all run at once, and the throughput then says more about the
// machine than about the code, while a cost per item that grows with the threads shows what
// they wait for or share.
//
// A job is a class made, run and destroyed on its own thread: its constructor prepares (a document
// of its own, say), Run() is what is timed, its destructor gives everything back. Only Run() is in
// the timing, so the threads' start and end, the preparation and the release are not. Register
// with UseRealTime(): the benchmark's own thread only waits.
#pragma once

#include <benchmark/benchmark.h>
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

template <class Job>
void RunJobsInParallel(benchmark::State& state, std::int64_t itemsPerJob) {
  const int threads = static_cast<int>(state.range(0));
  std::atomic<std::int64_t> cpuNanoseconds{0};
  for (auto _ : state) {
    state.PauseTiming();
    // Three meetings of every thread and this one: the jobs are made, they may start, they ran.
    std::barrier meeting(threads + 1);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&meeting, &cpuNanoseconds] {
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
