// The controllers of the embedded navigation trees and their navigation containers.
#pragma once

#include <utility>
#include <vector>

#include "NavigElement.h"
#include "ZYMNavigationInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded::navigation {

// The container of one controller's tree. Its reference list starts with the root object.
class NavigContainer final : public ZYMImplementation<ZYMINavigContainer> {
 public:
  explicit NavigContainer(ZYMBaseUnknown* root);
  ZYMListValZYMBaseUnknown_var* GetReferenceList() override;
  void AddReference(ZYMBaseUnknown* object) { references_.Append(ZYMBaseUnknown_var(object)); }

 private:
  ZYMListValZYMBaseUnknown_var references_;
};

class NavigController final : public ZYMImplementation<ZYMNavigController> {
 public:
  // The controller behind a pointer, or null when it is not one of this framework's.
  static NavigController* From(ZYMNavigController* controller);

  explicit NavigController(ZYMBaseUnknown* root);

  ZYMListValZYMBaseUnknown_var* GetAssociatedElements(const ZYMBaseUnknown_var& object) override;
  ZYMINavigContainer* GetContainer() override;

  NavigElement& Root() const { return *root_; }
  NavigContainer& Container() const { return *container_; }
  // Lists element among those associated with object, after the tree's nodes.
  void AddAssociatedElement(ZYMBaseUnknown* object, ZYMBaseUnknown* element);
  // The tree's nodes that show object, in tree order.
  std::vector<ZYMVar<NavigElement>> NodesShowing(ZYMBaseUnknown* object) const;

 private:
  struct ExtraElement {
    ZYMBaseUnknown_var object;
    ZYMBaseUnknown_var element;
  };

  ZYMVar<NavigElement> root_;
  ZYMVar<NavigContainer> container_;
  std::vector<ExtraElement> extraElements_;
};

}  // namespace qor::embedded::navigation
