// Runs one job per thread, all at once, and times them from a common start to the last finish.
//
// A job is a class made, run and destroyed on its own thread: its constructor prepares (a document
// of its own, say), Run() is what is timed, its destructor gives everything back. Only Run() is in
// the timing, so the threads' start and end, the preparation and the release are not. Register
// with UseRealTime(): the benchmark's own thread only waits.
#pragma once

#include <benchmark/benchmark.h>

#include <barrier>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace qor::bench {

// state.range(0) is the number of threads; each job's Run() does itemsPerJob items, so that the
// run's items_per_second is the threads' throughput together.
template <class Job>
void RunJobsInParallel(benchmark::State& state, std::int64_t itemsPerJob) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Three meetings of every thread and this one: the jobs are made, they may start, they ran.
    std::barrier meeting(threads + 1);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&meeting] {
        std::optional<Job> job(std::in_place);
        meeting.arrive_and_wait();
        meeting.arrive_and_wait();
        job->Run();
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
  state.SetItemsProcessed(state.iterations() * threads * itemsPerJob);
}

// The thread counts of the parallel rows.
inline void ParallelThreadCounts(benchmark::internal::Benchmark* benchmark) {
  for (const int threads : {1, 4, 8, 16}) benchmark->Arg(threads);
  benchmark->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace qor::bench
