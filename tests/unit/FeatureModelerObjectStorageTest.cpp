// The storage beside and inside an object: where each trailing array starts, how large a block is,
// that an element finds its head back, and that a slot makes, reads and ends the value it is given.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FeatureModeler.m/src/ObjectStorage.h"

namespace {

using qor::embedded::detail::TrailingArrays;
using qor::embedded::detail::ValueSlot;

struct OneByteHead {
  char tag;
};
struct WordHead {
  void* owner;
  int count;
};
struct alignas(64) LineSized {
  int value = 0;
};

// Counts the objects alive, so that a test sees each one made and ended once.
struct Counted {
  static inline int alive = 0;
  explicit Counted(int v) : value(v) { ++alive; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --alive; }
  int value;
};

TEST(TrailingArraysTest, EachArrayStartsAtItsAlignmentAfterThoseBefore) {
  using Block = TrailingArrays<OneByteHead, double, char, std::int16_t>;
  static_assert(Block::kAlignment == alignof(double));
  static_assert(Block::kFirstStart == alignof(double));  // the head's one byte, rounded up
  struct Case {
    Block::Counts counts;
    std::size_t chars, shorts, size;
  };
  const Case cases[] = {
      {{2, 3, 1}, 24, 28, 32},  // 8 + 2*8 = 24; chars 24..27; shorts at 28, end 30 -> 32
      {{1, 1, 1}, 16, 18, 24},  // the char ends at 17, the short starts at 18
      {{0, 0, 0}, 8, 8, 8},     // every array empty: each starts where the last one would have
      {{0, 5, 0}, 8, 14, 16},   // an empty array takes no room, but its start is still aligned
      {{3, 0, 4}, 32, 32, 40},  // an empty middle array: the next starts where it would have
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.counts[0] << "," << c.counts[1] << "," << c.counts[2]);
    EXPECT_EQ(Block::StartOf<0>(c.counts), 8u);
    EXPECT_EQ(Block::StartOf<1>(c.counts), c.chars);
    EXPECT_EQ(Block::StartOf<2>(c.counts), c.shorts);
    EXPECT_EQ(Block::SizeOf(c.counts), c.size);
    EXPECT_EQ(Block::SizeOf(c.counts) % Block::kAlignment, 0u);
  }
  // A head that fills its alignment leaves no gap before the first array.
  using Packed = TrailingArrays<WordHead, std::uint64_t>;
  EXPECT_EQ(Packed::kFirstStart, sizeof(WordHead));
  EXPECT_EQ(Packed::SizeOf({3}), sizeof(WordHead) + 3 * sizeof(std::uint64_t));
}

TEST(TrailingArraysTest, ElementsMadeInABlockFindTheirHeadAndEndOnce) {
  using Block = TrailingArrays<WordHead, Counted, std::string>;
  const Block::Counts counts{4, 2};
  void* room = Block::Allocate(counts);
  WordHead* head = Block::MakeHead(room, nullptr, 4);
  for (std::size_t i = 0; i < counts[0]; ++i) Block::MakeElement<0>(room, counts, i, static_cast<int>(i * 10));
  for (std::size_t i = 0; i < counts[1]; ++i) Block::MakeElement<1>(room, counts, i, "text " + std::to_string(i));
  EXPECT_EQ(Counted::alive, 4);

  Counted* counted = Block::Start<0>(head, counts);
  std::string* texts = Block::Start<1>(head, counts);
  for (std::size_t i = 0; i < counts[0]; ++i) {
    EXPECT_EQ(counted[i].value, static_cast<int>(i * 10));
    EXPECT_EQ(Block::HeadOf(&counted[i], i), head) << i;
    const Counted* constant = &counted[i];
    EXPECT_EQ(Block::HeadOf(constant, i), head) << i;
  }
  EXPECT_EQ(texts[1], "text 1");
  // The arrays lie inside the block, one after the other, and do not overlap the head.
  const auto* bytes = static_cast<const std::byte*>(room);
  EXPECT_GE(reinterpret_cast<const std::byte*>(counted), bytes + sizeof(WordHead));
  EXPECT_GE(reinterpret_cast<const std::byte*>(texts), reinterpret_cast<const std::byte*>(counted + counts[0]));
  EXPECT_LE(reinterpret_cast<const std::byte*>(texts + counts[1]), bytes + Block::SizeOf(counts));

  for (std::size_t i = 0; i < counts[0]; ++i) counted[i].~Counted();
  for (std::size_t i = 0; i < counts[1]; ++i) texts[i].~basic_string();
  Block::Free(room);
  EXPECT_EQ(Counted::alive, 0);
}

TEST(TrailingArraysTest, AnOverAlignedArrayGetsAnAlignedBlock) {
  using Block = TrailingArrays<OneByteHead, LineSized>;
  static_assert(Block::kAlignment == 64);
  const Block::Counts counts{2};
  EXPECT_EQ(Block::StartOf<0>(counts), 64u);
  EXPECT_EQ(Block::SizeOf(counts), 192u);
  void* room = Block::Allocate(counts);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % 64, 0u);
  OneByteHead* head = Block::MakeHead(room, 'h');
  Block::MakeElement<0>(room, counts, 0);
  Block::MakeElement<0>(room, counts, 1)->value = 7;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Block::Start<0>(head, counts)) % 64, 0u);
  EXPECT_EQ(Block::Start<0>(head, counts)[1].value, 7);
  EXPECT_EQ(Block::HeadOf(&Block::Start<0>(head, counts)[1], 1)->tag, 'h');
  Block::Free(room);
}

TEST(ValueSlotTest, HoldsOneValueOfTheTypeItWasMadeWith) {
  ValueSlot<8, 8> slot;
  static_assert(sizeof(ValueSlot<8, 8>) == 8);
  static_assert(alignof(ValueSlot<8, 8>) == 8);
  static_assert(ValueSlot<8, 8>::kFits<double>);
  static_assert(ValueSlot<8, 8>::kFits<void*>);
  static_assert(!ValueSlot<8, 8>::kFits<std::string>);
  static_assert(!ValueSlot<8, 4>::kFits<double>);
  slot.Make<double>(0.5);
  EXPECT_EQ(slot.As<double>(), 0.5);
  slot.As<double>() = 2.0;
  const ValueSlot<8, 8>& readOnly = slot;
  EXPECT_EQ(readOnly.As<double>(), 2.0);
  slot.End<double>();

  slot.Make<Counted*>(new Counted(3));
  EXPECT_EQ(slot.As<Counted*>()->value, 3);
  delete slot.As<Counted*>();
  slot.End<Counted*>();
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
