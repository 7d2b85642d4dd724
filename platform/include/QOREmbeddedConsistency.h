// The consistency check of an embedded document: every structure that the modeler keeps in two
// places, or promises about its features, is held against the other side.
//
//   std::vector<std::string> broken = qor::embedded::CheckConsistency(document);
//   EXPECT_TRUE(broken.empty()) << broken.front();
//
// What it checks, for every member of the document: each feature link (feature, component and
// attribute-reference values) has its count in the target's reverse index and every reverse-index
// entry has its links; every owned element has exactly one father, which holds it as often as the
// element counts, and ownership has no cycle; attribute names are unique within each feature and
// each name finds its attribute; each value is stored in its kind's shape; every kept notice names
// an element its holder owns, and each kept flag has its notice; pointing records are known at both
// ends; each member knows its document and its place in it; UUIDs are unique.
//
// The cost is linear in the size of the model (features, attributes, values and links), and no
// walk recurses, so it runs on any model that fits in memory. It reads the model without counting
// platform operations and without changing anything.
#pragma once

#include <string>
#include <vector>

#include "QOREmbeddedModel.h"

namespace qor::embedded {

// Every broken invariant of the document, one readable line each; empty when the document is consistent.
std::vector<std::string> CheckConsistency(const Document& document);

}  // namespace qor::embedded
