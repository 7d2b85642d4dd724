// The controller list of the embedded navigation-tree framework.
#pragma once

#include <vector>

#include "NavigController.h"
#include "ZYMLists.h"
#include "ZYMNavigationInterfaces.h"

namespace qor::embedded::navigation {

// The list that ZYMNavigController::GetControllerList hands out, and the references that keep
// its controllers alive. The list object itself lives as long as the process, so a walk that is
// under way when the list is cleared reads an empty list, never freed memory.
class ControllerRegistry {
 public:
  static ControllerRegistry& Instance();

  // The list, or null while there is none.
  ZYMListPtrZYMBaseUnknown* List() noexcept { return present_ ? &list_ : nullptr; }
  void Register(ZYMNavigController* controller);
  void Unregister(ZYMNavigController* controller);
  void AddNullEntry();
  void Clear();
  // The registered controllers of this framework, in list order, each once.
  std::vector<ZYMVar<NavigController>> EmbeddedControllers() const;

 private:
  ControllerRegistry() = default;
  void Republish();

  std::vector<ZYMVar<ZYMNavigController>> entries_;  // null handles for null entries
  ZYMListPtrZYMBaseUnknown list_;
  bool present_ = false;
};

}  // namespace qor::embedded::navigation
