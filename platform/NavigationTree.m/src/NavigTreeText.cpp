// The text rendering of a controller's tree: the nodes in view, one line each.
#include <string>

#include "NavigController.h"
#include "QOREmbeddedNavigation.h"

namespace qor::embedded {

std::string RenderNavigTree(ZYMNavigController* controller) {
  const navigation::NavigController* embedded = navigation::NavigController::From(controller);
  if (!embedded) return {};
  std::string text;
  embedded->Root().Walk([&text](const navigation::NavigElement& node, int depth) {
    text.append(static_cast<std::size_t>(depth) * 4, ' ');
    if (node.Children().empty()) {
      text += "    ";
    } else {
      text += node.IsExpanded() ? "[-] " : "[+] ";
    }
    text += node.Text();
    if (node.IsSelected()) text += " *selected*";
    text += '\n';
    return node.IsExpanded();  // the children of a collapsed node are out of view
  });
  return text;
}

}  // namespace qor::embedded
