// Records the platform's assertion reports while it lives, and restores the defaults afterwards.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "QOREmbeddedPlatform.h"

namespace qor::test {

class ReportRecorder {
 public:
  ReportRecorder() {
    // The lambda holds this object's address, which is why copying is deleted.
    qor::embedded::SetAssertionSink([this](const qor::embedded::AssertionReport& report) {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.push_back(report);
    });
  }
  // Runs before the members are destroyed, so the sink is replaced while mutex_ and reports_ still
  // exist.
  ~ReportRecorder() { qor::embedded::SetAssertionSink({}); }
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;

  std::vector<qor::embedded::AssertionReport> Reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made under the lock, so callers can iterate it while new reports arrive.
    return reports_;
  }
  std::size_t Count() const { return Reports().size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<qor::embedded::AssertionReport> reports_;
};

}  // namespace qor::test
