// The attributes of a feature as off-host tools and tests see them.
#include <vector>

#include "Feature.h"
#include "QOREmbeddedModel.h"

namespace qor::embedded {

std::vector<AttributeSchema> ListAttributes(ZYMBaseUnknown* feature) {
  std::vector<AttributeSchema> attributes;
  const detail::Feature* embedded = detail::Feature::From(feature);
  if (!embedded) return attributes;
  attributes.reserve(embedded->Attributes().size());
  for (const detail::Attribute& attribute : embedded->Attributes()) attributes.push_back(attribute.Schema());
  return attributes;
}

}  // namespace qor::embedded
