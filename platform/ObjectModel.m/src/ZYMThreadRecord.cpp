// The threads' records: made on a thread's first need, handed back when the thread ends, taken
// over by the next new thread.
#include "ZYMThreadRecord.h"

#include <mutex>
#include <utility>
#include <vector>

using zym_detail::ThreadRecord;

constinit thread_local ThreadRecord* zym_detail::t_threadRecord [[gnu::tls_model("initial-exec")]] = nullptr;

namespace {

// Every thread record ever made (the operation count sums them all), and the records of threads
// that have ended, which new threads take over.
struct RecordRegistry {
  std::mutex lock;
  std::vector<ThreadRecord*> all;
  std::vector<ThreadRecord*> idle;
};

RecordRegistry& Records() {
  static RecordRegistry* registry = new RecordRegistry();  // lives until the process ends
  return *registry;
}

// Set once this thread has handed its record back: whatever it counts afterwards (while its other
// thread-lived objects are destroyed) goes to a record that no other thread will take.
constinit thread_local bool t_recordHandedBack [[gnu::tls_model("initial-exec")]] = false;

// Hands the thread's record back when the thread ends.
struct RecordHandBack {
  RecordHandBack() = default;
  RecordHandBack(const RecordHandBack&) = delete;
  RecordHandBack& operator=(const RecordHandBack&) = delete;
  ~RecordHandBack() {
    ThreadRecord* record = std::exchange(zym_detail::t_threadRecord, nullptr);
    t_recordHandedBack = true;
    if (!record) return;
    RecordRegistry& registry = Records();
    std::lock_guard<std::mutex> lock(registry.lock);
    registry.idle.push_back(record);
  }
};

}  // namespace

ThreadRecord* zym_detail::AttachThreadRecord() noexcept {
  RecordRegistry& registry = Records();
  ThreadRecord* record = nullptr;
  {
    std::lock_guard<std::mutex> lock(registry.lock);
    if (!t_recordHandedBack && !registry.idle.empty()) {
      record = registry.idle.back();
      registry.idle.pop_back();
    } else {
      record = new ThreadRecord();
      registry.all.push_back(record);
    }
  }
  t_threadRecord = record;
  if (!t_recordHandedBack) {
    static thread_local RecordHandBack handBack;
    (void)handBack;
  }
  return record;
}

long long zym_detail::SumOfThreadOperations() noexcept {
  long long sum = 0;
  RecordRegistry& registry = Records();
  std::lock_guard<std::mutex> lock(registry.lock);
  for (const ThreadRecord* record : registry.all) sum += record->operations.load(std::memory_order_acquire);
  return sum;
}

void zym_detail::ForEachThreadRecord(void (*visit)(ThreadRecord&, void*), void* context) noexcept {
  RecordRegistry& registry = Records();
  std::lock_guard<std::mutex> lock(registry.lock);
  for (ThreadRecord* record : registry.all) visit(*record, context);
}
