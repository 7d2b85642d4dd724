// The leak report. Live objects are kept in a table from their construction to their
// destruction; when the process ends, after every static destructor has given its references
// back, the objects still in the table are printed on standard error:
//
//   [QOR leak report] 1 object still alive, holding 1 reference:
//     Body: 1 object, 1 reference (Body.1)
//
// one line per class (the start-up's type for a feature), with the aliases of the first objects
// made. Nothing is printed when every object was given back.
#include "ZYMLeakReport.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "AppUtilities.m/src/QOREnvironmentSetting.h"
#include "OperatingSystem.m/src/QORSystemCalls.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

constinit std::atomic<int> zym_detail::g_leakReportState{0};

namespace {

constexpr std::size_t kAliasesShown = 3;

// Each live object with the order of its birth, so that the report names the first ones made.
struct LiveObjects {
  std::mutex lock;
  std::unordered_map<const ZYMObjectCore*, std::uint64_t> born;
  std::uint64_t births = 0;
};

LiveObjects& Live() {
  static auto* live = new LiveObjects();  // never destroyed: the report runs after every static destructor
  return *live;
}

constinit qor::embedded::detail::EnvironmentSetting<bool> g_leakReportSetting("QOR_LEAK_REPORT", false,
                                                                              &qor::embedded::detail::ParseSwitchValue,
                                                                              "0 or 1");

std::string Plural(long long count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The alias of a feature (or of any object that offers aliases), or empty.
std::string AliasOf(const ZYMObjectCore* object) {
  auto* aliased = dynamic_cast<ZYMIAlias*>(const_cast<ZYMObjectCore*>(object));
  if (!aliased) return {};
  try {
    return aliased->GetAlias().Str();
  } catch (...) {
    return {};  // an alias that cannot be read is left out of the report, which goes on
  }
}

struct ClassSummary {
  long long objects = 0;
  long long references = 0;
  std::vector<std::pair<std::uint64_t, const ZYMObjectCore*>> members;  // by birth
};

std::string ReportText() {
  LiveObjects& live = Live();
  std::map<std::string, ClassSummary> classes;
  long long objects = 0;
  long long references = 0;
  {
    std::lock_guard<std::mutex> lock(live.lock);
    for (const auto& [object, birth] : live.born) {
      ClassSummary& summary = classes[object->ClassMeta() ? object->ClassMeta()->GetClassName() : "?"];
      ++summary.objects;
      summary.references += object->RefCount();
      summary.members.emplace_back(birth, object);
    }
  }
  if (classes.empty()) return {};
  for (const auto& [name, summary] : classes) {
    objects += summary.objects;
    references += summary.references;
  }
  std::string text = "[QOR leak report] " + Plural(objects, "object") + " still alive, holding " +
                     Plural(references, "reference") + ":\n";
  for (auto& [name, summary] : classes) {
    text += "  " + name + ": " + Plural(summary.objects, "object") + ", " + Plural(summary.references, "reference");
    std::sort(summary.members.begin(), summary.members.end());
    std::vector<std::string> aliases;
    for (const auto& [birth, object] : summary.members) {
      if (aliases.size() == kAliasesShown) break;
      if (std::string alias = AliasOf(object); !alias.empty()) aliases.push_back(std::move(alias));
    }
    if (!aliases.empty()) {
      text += " (";
      for (std::size_t i = 0; i < aliases.size(); ++i) text += (i ? ", " : "") + aliases[i];
      if (summary.objects > static_cast<long long>(aliases.size())) text += ", ...";
      text += ")";
    }
    text += '\n';
  }
  return text;
}

// Runs when the platform's library is finalised, after the static destructors of the program and
// of every library, so that what they give back is not reported.
[[gnu::destructor]] void PrintLeakReport() {
  if (zym_detail::g_leakReportState.load(std::memory_order_relaxed) != 2) return;
  const std::string text = ReportText();
  if (!text.empty()) qor::embedded::os::WriteToStandardError(text);
}

}  // namespace

bool zym_detail::DecideLeakReport() noexcept {
  static const bool on = [] {
    try {
      return g_leakReportSetting.Get();
    } catch (...) {
      return false;
    }
  }();
  g_leakReportState.store(on ? 2 : 1, std::memory_order_relaxed);
  return on;
}

void zym_detail::RecordBirth(const ZYMObjectCore* object) noexcept {
  LiveObjects& live = Live();
  std::lock_guard<std::mutex> lock(live.lock);
  try {
    live.born.emplace(object, live.births++);
  } catch (...) {
    // Without memory for the table the object goes unrecorded; the program goes on.
  }
}

void zym_detail::RecordDeath(const ZYMObjectCore* object) noexcept {
  LiveObjects& live = Live();
  std::lock_guard<std::mutex> lock(live.lock);
  live.born.erase(object);
}
