// Duplicate removal of the platform lists: one pass that keeps the first of equal elements, with
// the equality of each element type (handles by object, strings by text, reals by value).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QOREmbeddedModel.h"
#include "TestSupport.h"
#include "ZYMLists.h"

namespace {

TEST(ObjectModelListDuplicates, EachElementTypeKeepsItsFirstEqualElementInOrder) {
  ZYMListValZYMUnicodeString texts{"b", "a", "b", "", "a", ""};
  texts.RemoveDuplicates();
  EXPECT_TRUE(texts == (ZYMListValZYMUnicodeString{"b", "a", ""}));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  ZYMRawColldouble reals{0.0, -0.0, 1.5, nan, 1.5, nan};
  reals.RemoveDuplicates();
  ASSERT_EQ(reals.Size(), 4);  // 0.0 and -0.0 are equal; a NaN equals nothing, so both stay
  EXPECT_EQ(reals[2], 1.5);
  EXPECT_TRUE(std::isnan(reals[3]) && std::isnan(reals[4]));
}

TEST(ObjectModelListDuplicates, HandlesKeepOneEntryPerObjectAndOneEmptyHandle) {
  qor::test::ReferenceAudit audit;
  {
    const qor::embedded::Document document = qor::embedded::CreateDocument("Lists");
    ZYMListValZYMBaseUnknown_var list;
    for (int round = 0; round < 3; ++round) {
      list.Append(ZYMBaseUnknown_var(document.part.get()));
      list.Append(ZYMBaseUnknown_var(document.container.get()));
      list.Append(ZYMBaseUnknown_var());
    }
    list.RemoveDuplicates();
    ASSERT_EQ(list.Size(), 3);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(list[1], document.part.get()));
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(list[2], document.container.get()));
    EXPECT_FALSE(list[3]);
  }
  EXPECT_TRUE(audit.Balanced());
}

}  // namespace
