// Process-wide settings of the application utilities that start from an environment variable of
// the embedded platform. The variable is read once, when the setting is first needed (read or
// written); afterwards the setting changes only in code, so a later change of the environment has
// no effect. A value the platform cannot use is ignored with one warning on standard error.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qor::embedded::detail {

// The value of the environment variable, or nothing when it is unset or empty.
std::optional<std::string> ReadEnvironment(const char* variable);

// "1", "true", "on", "yes" are true; "0", "false", "off", "no" are false (case-insensitive,
// surrounding blanks ignored); anything else is nothing.
std::optional<bool> ParseSwitchValue(std::string_view text);
// A decimal integer that fits in int (surrounding blanks ignored), or nothing.
std::optional<int> ParseInteger(std::string_view text);

// One line on standard error: the variable's value was not used, and what was expected instead.
void WarnIgnoredVariable(const char* variable, std::string_view value, const char* expected);

// A setting of type T (a type that std::atomic holds without a lock) that starts from an
// environment variable. Constant-initialised, so it is usable from static constructors of any
// module.
template <class T>
class EnvironmentSetting {
 public:
  using Parser = std::optional<T> (*)(std::string_view text);

  constexpr EnvironmentSetting(const char* variable, T defaultValue, Parser parse, const char* expected) noexcept
      : variable_(variable), parse_(parse), expected_(expected), value_(defaultValue) {}
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

  T Get() {
    InitializeFromEnvironment();
    return value_.load(std::memory_order_acquire);
  }
  void Set(T value) {
    // Read the environment first so that it cannot overwrite a value set in code later.
    InitializeFromEnvironment();
    value_.store(value, std::memory_order_release);
  }

 private:
  void InitializeFromEnvironment() {
    std::call_once(initialized_, [this] {
      const std::optional<std::string> text = ReadEnvironment(variable_);
      if (!text) return;
      if (const std::optional<T> parsed = parse_(*text)) {
        value_.store(*parsed, std::memory_order_release);
      } else {
        WarnIgnoredVariable(variable_, *text, expected_);
      }
    });
  }

  const char* variable_;
  Parser parse_;
  const char* expected_;
  std::atomic<T> value_;
  std::once_flag initialized_;
};

}  // namespace qor::embedded::detail
