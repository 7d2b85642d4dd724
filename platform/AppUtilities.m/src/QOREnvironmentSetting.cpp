// Reading and parsing the environment variables of the embedded platform.
#include "QOREnvironmentSetting.h"

#include <cctype>
#include <charconv>

#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QOROneLineText.h"

namespace qor::embedded::detail {
namespace {

// Turns the text of an environment variable into a typed value, or into nothing when the text
// cannot be used. EnvironmentSetting calls ReadEnvironment first, hands any text to one of the
// parsers, and calls WarnIgnoredVariable if the parser returns nothing, keeping its default. The
// functions share no state.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only text is lowered, so word must already be in lower case: "ON" matches "on", but nothing
    // could match a word written "On".
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ReadEnvironment(const char* variable) {
  const char* value = os::GetEnvironment(variable);
  // An empty variable counts as unset, so the setting keeps its default without a warning.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::optional<bool> ParseSwitchValue(std::string_view text) {
  text = TrimBlanks(text);
  for (std::string_view word : {"1", "true", "on", "yes"}) {
    if (EqualsIgnoringCase(text, word)) return true;
  }
  for (std::string_view word : {"0", "false", "off", "no"}) {
    if (EqualsIgnoringCase(text, word)) return false;
  }
  return std::nullopt;
}

std::optional<int> ParseInteger(std::string_view text) {
  text = TrimBlanks(text);
  // std::from_chars accepts a minus sign but no plus, so "+5" is cut to "5" first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Stopping before the end rejects "12x"; a number too large for int sets error.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

void WarnIgnoredVariable(const char* variable, std::string_view value, const char* expected) {
  std::string line = "[QOR platform] ignoring ";
  line += variable ? variable : "";
  line += "=\"";
  AppendOnOneLine(line, value);
  line += "\": expected ";
  line += expected ? expected : "another value";
  line += '\n';
  os::WriteToStandardError(line);
}

}  // namespace qor::embedded::detail
