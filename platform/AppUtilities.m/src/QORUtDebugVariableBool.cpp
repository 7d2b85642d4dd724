// Debug switches: a process-wide registry of named boolean switches.
//
// A switch is known by its name. Its value is set by name (SetDebugSwitch, or the environment
// variable QOR_DEBUG_SWITCHES="name=1;other=0", read once when the registry is first used) or, as
// long as nobody set it by name, by the default of the latest QORUtDebugVariableBool constructed
// with that name. Switch objects of the same name share the value. Records are never removed, so
// a value set by name survives its switch objects and is kept by the next one constructed.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "QORAppUtilities.h"
#include "QOREmbeddedPlatform.h"
#include "QOREnvironmentSetting.h"

namespace {

struct SwitchRecord {
  explicit SwitchRecord(std::string switchName) : name(std::move(switchName)) {}
  const std::string name;
  std::atomic<bool> value{false};
  bool setByName = false;  // guarded by the registry's lock
};

class SwitchRegistry {
 public:
  static SwitchRegistry& Get() {
    static auto* registry = new SwitchRegistry();  // never destroyed: switches outlive statics
    return *registry;
  }

  SwitchRecord& Register(std::string_view name, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    SwitchRecord& record = FindOrAdd(name);
    if (!record.setByName) record.value.store(defaultValue, std::memory_order_relaxed);
    return record;
  }

  void Set(std::string_view name, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    SwitchRecord& record = FindOrAdd(name);
    record.setByName = true;
    record.value.store(value, std::memory_order_relaxed);
  }

  bool Read(std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = records_.find(name);
    return found != records_.end() && found->second->value.load(std::memory_order_relaxed);
  }

 private:
  SwitchRegistry() { ApplyEnvironment(); }

  SwitchRecord& FindOrAdd(std::string_view name) {
    auto found = records_.find(name);
    if (found == records_.end()) {
      auto record = std::make_unique<SwitchRecord>(std::string(name));
      found = records_.emplace(record->name, std::move(record)).first;
    }
    return *found->second;
  }

  // QOR_DEBUG_SWITCHES holds entries "name=value" separated by ';'. Blanks around an entry are
  // ignored, blanks inside a name are kept ("Enable ::Describe=1"); the value is the text after
  // the last '=' and reads as in ParseSwitchValue. A malformed entry is skipped with a warning.
  void ApplyEnvironment() {
    using qor::embedded::detail::ParseSwitchValue;
    constexpr const char* kVariable = "QOR_DEBUG_SWITCHES";
    const std::optional<std::string> text = qor::embedded::detail::ReadEnvironment(kVariable);
    if (!text) return;
    std::string_view rest = *text;
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      const std::string_view entry = Trim(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (entry.empty()) continue;
      const std::size_t equals = entry.rfind('=');
      const std::string_view name =
          equals == std::string_view::npos ? std::string_view() : Trim(entry.substr(0, equals));
      const std::optional<bool> value =
          equals == std::string_view::npos ? std::nullopt : ParseSwitchValue(entry.substr(equals + 1));
      if (name.empty() || !value) {
        qor::embedded::detail::WarnIgnoredVariable(kVariable, entry, "entries name=0 or name=1");
        continue;
      }
      SwitchRecord& record = FindOrAdd(name);
      record.setByName = true;
      record.value.store(*value, std::memory_order_relaxed);
    }
  }

  static std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
  }

  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<SwitchRecord>, std::less<>> records_;
};

}  // namespace

// A switch object's view of its record. The record outlives every switch object.
struct QORUtDebugVariableBool::Slot {
  SwitchRecord* record;
};

QORUtDebugVariableBool::QORUtDebugVariableBool(const char* name, bool defaultValue, const char* file, int line)
    : slot_(new Slot{&SwitchRegistry::Get().Register(name ? name : "", defaultValue)}) {
  // Where the switch is declared is not needed to look it up; a host would list it.
  (void)file;
  (void)line;
}

QORUtDebugVariableBool::~QORUtDebugVariableBool() { delete slot_; }

QORUtDebugVariableBool::operator bool() const noexcept { return slot_->record->value.load(std::memory_order_relaxed); }

const char* QORUtDebugVariableBool::GetName() const noexcept { return slot_->record->name.c_str(); }

namespace qor::embedded {

void SetDebugSwitch(const std::string& name, bool value) { SwitchRegistry::Get().Set(name, value); }

bool GetDebugSwitch(const std::string& name) { return SwitchRegistry::Get().Read(name); }

}  // namespace qor::embedded
