// The process's report channels and the functions that install their sinks.
#include "QORReportChannels.h"

namespace qor::embedded {
namespace detail {

// Creates each report channel on the first call and returns the same object afterwards, so
// reporting code and the sink setters meet there whatever the order of static initialisation. The
// setters move the caller's function into the channel, where Deliver finds it.
ReportChannel<void(const AssertionReport&)>& AssertionChannel() {
  static auto* channel = new ReportChannel<void(const AssertionReport&)>();  // never destroyed
  return *channel;
}

ReportChannel<void(const std::string& report)>& SystemLogChannel() {
  static auto* channel = new ReportChannel<void(const std::string&)>();  // never destroyed
  return *channel;
}

ReportChannel<void(const std::string& text)>& DebugOutputChannel() {
  static auto* channel = new ReportChannel<void(const std::string&)>();  // never destroyed
  return *channel;
}

ReportChannel<void(const std::string& comment, bool open)>& ProfilerChannel() {
  static auto* channel = new ReportChannel<void(const std::string&, bool)>();  // never destroyed
  return *channel;
}

}  // namespace detail

// An empty sink removes the installed one, and reports go back to the fallback passed to Deliver.
void SetAssertionSink(std::function<void(const AssertionReport&)> sink) {
  detail::AssertionChannel().Install(std::move(sink));
}

void SetSystemLogSink(std::function<void(const std::string& report)> sink) {
  detail::SystemLogChannel().Install(std::move(sink));
}

void SetDebugOutputSink(std::function<void(const std::string& text)> sink) {
  detail::DebugOutputChannel().Install(std::move(sink));
}

void SetProfilerSink(std::function<void(const std::string& comment, bool open)> sink) {
  // Waits while another thread is delivering to the profiler sink, because Install takes the lock
  // held during that call.
  detail::ProfilerChannel().Install(std::move(sink));
}

}  // namespace qor::embedded
