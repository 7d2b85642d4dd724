// The controller list: entries in registration order, each holding its controller alive.
#include "ControllerRegistry.h"

#include <algorithm>
#include <iterator>

#include "QOREmbeddedFaults.h"

ZYMListPtrZYMBaseUnknown* ZYMNavigController::GetControllerList() {
  qor::embedded::FaultPoint(false);
  return qor::embedded::navigation::ControllerRegistry::Instance().List();
}

namespace qor::embedded::navigation {

ControllerRegistry& ControllerRegistry::Instance() {
  // Never destroyed: controllers left registered at exit would otherwise be released after the
  // modules they show are gone.
  static ControllerRegistry* const registry = new ControllerRegistry();
  return *registry;
}

void ControllerRegistry::Register(ZYMNavigController* controller) {
  if (!controller) return;
  entries_.push_back(ZYMVar<ZYMNavigController>::Retain(controller));
  present_ = true;
  Republish();
}

void ControllerRegistry::Unregister(ZYMNavigController* controller) {
  if (!controller) return;
  // The entries go out of the list before their references are dropped, so that a controller
  // that dies here is no longer listed.
  std::vector<ZYMVar<ZYMNavigController>> removed;
  auto kept = std::stable_partition(
      entries_.begin(), entries_.end(),
      [controller](const ZYMVar<ZYMNavigController>& entry) { return entry.get() != controller; });
  std::move(kept, entries_.end(), std::back_inserter(removed));
  entries_.erase(kept, entries_.end());
  Republish();
}

void ControllerRegistry::AddNullEntry() {
  entries_.emplace_back();
  present_ = true;
  Republish();
}

void ControllerRegistry::Clear() {
  std::vector<ZYMVar<ZYMNavigController>> removed = std::move(entries_);
  entries_.clear();
  present_ = false;
  Republish();
}

std::vector<ZYMVar<NavigController>> ControllerRegistry::EmbeddedControllers() const {
  std::vector<ZYMVar<NavigController>> controllers;
  for (const ZYMVar<ZYMNavigController>& entry : entries_) {
    NavigController* controller = NavigController::From(entry.get());
    if (!controller) continue;
    const bool seen =
        std::any_of(controllers.begin(), controllers.end(),
                    [controller](const ZYMVar<NavigController>& known) { return known.get() == controller; });
    if (seen) continue;
    controllers.push_back(ZYMVar<NavigController>::Retain(controller));
  }
  return controllers;
}

void ControllerRegistry::Republish() {
  list_.RemoveAll(1);
  for (const ZYMVar<ZYMNavigController>& entry : entries_) list_.Append(entry.get());
}

}  // namespace qor::embedded::navigation
