/*
 * Shows one feature in a tree view of the part: it prints the tree, expands, selects and updates
 * the feature's nodes, then prints the tree again. The view is created and registered here, and
 * the navigation services are given just the feature, so they depend on that registration to find
 * its nodes. The nodes are collected once at the start and asked at the end which requests reached
 * them.
 */
#include "TourNavigation.h"

#include <sstream>
#include <string>
#include <vector>

#include "QOREmbeddedNavigation.h"
#include "QORUtNavigationServices.h"
#include "TourOutput.h"

namespace tour {
namespace {

// The tree comes as one text of several lines; it is split so that each line gets the tour's
// indent.
void ShowTree(std::ostream& out, ZYMNavigController* tree) {
  std::istringstream lines(qor::embedded::RenderNavigTree(tree));
  for (std::string line; std::getline(lines, line);) Show(out, line);
}

// The name the tree shows for an object: its first identificator.
std::string NameOf(const ZYMBaseUnknown_var& object) {
  // Falls back to a plain phrase when there is no identificator, so that the sentences built from
  // the name still read well. Element 1 is the first.
  ZYMListValZYMUnicodeString identificators;
  QORUtNavigationServices::GetIdentificators(object, identificators);
  return identificators.Size() > 0 ? identificators[1].Str() : std::string("the feature");
}

// The separator depends on the text so far, not on the position: "" followed by "a" gives "a",
// without a comma.
std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
  return joined.empty() ? "nothing" : joined;
}

}  // namespace

void TourNavigation(std::ostream& out, const qor::embedded::Document& document, ZYMBaseUnknown* feature) {
  Section(out, "The navigation tree");
  // The tree view lives for this section: it is in the controller list while `shown` lives.
  const ZYMVar<ZYMNavigController> tree = qor::embedded::CreateNavigController(document.part);
  // Declared after the tree, so it is destroyed first: the view leaves the controller list before
  // its handle is released.
  const qor::embedded::ScopedNavigRegistration shown(tree);
  const ZYMBaseUnknown_var object(feature);
  const std::string name = NameOf(object);

  Step(out,
       "A tree view of the part: each node shows a feature, with the features it owns "
       "below it. A new view opens with only the part expanded.");
  ShowTree(out, tree);
  ZYMListValZYMBaseUnknown_var nodes;
  QORUtNavigationServices::GetAllTreeNodesForObject(object, nodes);
  Show(out, "GetAllTreeNodesForObject(" + name + ") finds " + std::to_string(nodes.Size()) + " tree node(s)");
  // The section goes on after this message: the steps still run and print their codes, and the
  // closing loop over the nodes has nothing to show.
  if (nodes.Size() == 0) {
    Show(out, name +
                  " is in no tree: no feature of the part owns it, so the steps below find "
                  "nothing to act on.");
  }

  Step(out, "Expand " + name +
                ": each node that shows it opens, and so do the nodes above it, "
                "so that its children come into view.");
  Show(out, "Expand(" + name + ") -> " + Code(QORUtNavigationServices::Expand(object)));

  Step(out, "Select it with mode 1: its nodes are marked selected.");
  Show(out, "Select(" + name + ", 1) -> " + Code(QORUtNavigationServices::Select(object, 1)));

  Step(out,
       "Update its tree nodes: each reads the feature's name and the features it owns "
       "again.");
  Show(out, "UpdateAllTreeNodesForObject(" + name + ") -> " +
                Code(QORUtNavigationServices::UpdateAllTreeNodesForObject(object)));

  Step(out, "The tree again, and what the feature's node was asked along the way.");
  ShowTree(out, tree);
  // Uses the nodes found before the expansion, so it reports on the same ones that the count above
  // announced.
  for (int position = 1; position <= nodes.Size(); ++position) {
    Show(out, "node " + std::to_string(position) + ": " + Joined(qor::embedded::ElementRequests(nodes[position])));
  }
}

}  // namespace tour
