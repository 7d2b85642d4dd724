// The unknown-attribute warning. Only a lookup that missed comes here, so a feature whose names
// are all right pays nothing for it.
#include "UnknownAttributeWarning.h"

#include <mutex>
#include <set>
#include <string>

#include "AppUtilities.m/src/QOREnvironmentSetting.h"
#include "AppUtilities.m/src/QOROneLineText.h"
#include "AppUtilities.m/src/QORReportChannels.h"
#include "Feature.h"
#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "QOREmbeddedPlatform.h"

namespace qor::embedded {
namespace detail {
namespace {

constinit EnvironmentSetting<bool> g_warnUnknownAttributes("QOR_WARN_UNKNOWN_ATTRIBUTES", false, &ParseSwitchValue,
                                                           "0 or 1");

// The names reported so far, each after its feature's type and a NUL.
class ReportedNames {
 public:
  // True the first time type and name come together.
  bool FirstTime(const std::string& type, const char* name) {
    std::string key = type;
    key += '\0';
    key += name;
    std::lock_guard<std::mutex> lock(mutex_);
    return names_.insert(std::move(key)).second;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> names_;
};

ReportedNames& Reported() {
  static auto* reported = new ReportedNames();  // never destroyed: lookups may run in static destructors
  return *reported;
}

}  // namespace

void NoteUnknownAttribute(const Feature& feature, const char* name) {
  if (!name || !g_warnUnknownAttributes.Get()) return;
  const std::string& type = feature.StartupOf().spec.type;
  if (!Reported().FirstTime(type, name)) return;
  std::string text = "[QOR platform] unknown attribute \"";
  AppendOnOneLine(text, name);
  text += "\" asked of ";
  AppendOnOneLine(text, feature.AliasText());
  text += " (type ";
  AppendOnOneLine(text, type);
  text += "): reads answer zero, writes are refused\n";
  // The debug output's own channel, not QORUtOutputDebugString: the warning is no operation of the
  // platform that fault injection would count.
  DebugOutputChannel().Deliver([&text] { os::WriteToStandardError(text); }, text);
}

}  // namespace detail

void SetWarnUnknownAttributes(bool on) { detail::g_warnUnknownAttributes.Set(on); }

}  // namespace qor::embedded
