// The report channels of the application utilities: assertion reports, the system log, the debug
// output and profiler comments. Each goes to a sink that a test or host installs, or else to its
// default output.
//
// Delivery to a sink happens under the channel's lock, so reports from several threads reach the
// sink one at a time and whole, and once Install returns the previous sink is never called again.
// The lock is recursive and the running sink is held by a shared pointer, so a sink may report
// again, or replace itself, from inside its own call. A sink must not wait for another thread
// that reports on the same channel (or on a channel whose sink waits for this one).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "QOREmbeddedPlatform.h"

namespace qor::embedded::detail {

template <class Signature>
class ReportChannel {
 public:
  using Sink = std::function<Signature>;

  // Installs sink; an empty function removes the installed one.
  void Install(Sink sink) {
    std::shared_ptr<const Sink> next =
        sink ? std::make_shared<const Sink>(std::move(sink)) : std::shared_ptr<const Sink>();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    current_.swap(next);
    installed_.store(current_ != nullptr, std::memory_order_release);
  }  // the previous sink is destroyed here, after the lock is released

  bool HasSink() const noexcept { return installed_.load(std::memory_order_acquire); }

  // Hands the report to the installed sink, or runs fallback when there is none.
  template <class Fallback, class... Params>
  void Deliver(Fallback&& fallback, Params&&... params) {
    if (HasSink()) {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      if (const std::shared_ptr<const Sink> sink = current_) {
        (*sink)(std::forward<Params>(params)...);
        return;
      }
    }
    std::forward<Fallback>(fallback)();
  }

 private:
  std::recursive_mutex mutex_;
  std::shared_ptr<const Sink> current_;
  std::atomic<bool> installed_{false};
};

// The channels live until the process ends, so reports made by static destructors still work.
ReportChannel<void(const AssertionReport&)>& AssertionChannel();
ReportChannel<void(const std::string& report)>& SystemLogChannel();
ReportChannel<void(const std::string& text)>& DebugOutputChannel();
ReportChannel<void(const std::string& comment, bool open)>& ProfilerChannel();

}  // namespace qor::embedded::detail
