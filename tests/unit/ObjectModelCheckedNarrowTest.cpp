// The platform's checked narrowing: a value that fits comes through unchanged, one that does not
// is refused with the reason given, whatever the signs of the two types.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "ObjectModel.m/src/CheckedNarrow.h"

namespace {

using qor::embedded::CheckedNarrow;

TEST(CheckedNarrowTest, FitsAtTheBoundsAndIsRefusedPastThem) {
  constexpr std::size_t kMax32 = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(CheckedNarrow<std::uint32_t>(std::size_t{0}, "place"), 0u);
  EXPECT_EQ(CheckedNarrow<std::uint32_t>(kMax32, "place"), std::numeric_limits<std::uint32_t>::max());
  EXPECT_THROW((void)CheckedNarrow<std::uint32_t>(kMax32 + 1, "place"), std::length_error);
  EXPECT_THROW((void)CheckedNarrow<std::uint32_t>(-1, "place"), std::length_error);
  EXPECT_THROW((void)CheckedNarrow<std::uint8_t>(256, "place"), std::length_error);
  EXPECT_EQ(CheckedNarrow<std::uint8_t>(255, "place"), 255);
  EXPECT_EQ(CheckedNarrow<int>(std::size_t{std::numeric_limits<int>::max()}, "place"), std::numeric_limits<int>::max());
  try {
    (void)CheckedNarrow<std::uint16_t>(70000, "a block holds fewer than 2^16 attributes");
    ADD_FAILURE() << "not refused";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(), "a block holds fewer than 2^16 attributes");
  }
}

}  // namespace
