// Storage beside and inside an object, with the layout arithmetic and the casts it needs in this
// one place:
//
// - TrailingArrays<Head, T...>: one allocation that holds a head followed by an array of each T,
//   in order (the attribute block: its head, then its attributes). It computes the block's size,
//   where each array starts (each at its type's alignment), and finds the head back from an
//   element of the first array, whose start does not depend on any count.
// - ValueSlot<Size, Align>: room inside an object for one value of one of several types, which
//   the object tracks itself (the attribute's slot: an inline value or its block's pointer).
//
// Everything else reaches such storage through these, so that no other code computes an address.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qor::embedded::detail {

template <class Head, class... Arrays>
class TrailingArrays {
  static_assert(sizeof...(Arrays) > 0, "a block holds at least one array beside its head");

 public:
  // The number of elements of each array, in the order of the arrays.
  using Counts = std::array<std::size_t, sizeof...(Arrays)>;
  template <std::size_t I>
  using ArrayType = std::tuple_element_t<I, std::tuple<Arrays...>>;

  static constexpr std::size_t kAlignment = std::max({alignof(Head), alignof(Arrays)...});

  // Where array I starts, in bytes from the head: after the head and the arrays before it, rounded
  // up to the alignment of its type. Counts of array I and after do not matter.
  template <std::size_t I>
  static constexpr std::size_t StartOf(const Counts& counts) noexcept {
    static_assert(I < sizeof...(Arrays));
    constexpr std::array<std::size_t, sizeof...(Arrays)> sizes{sizeof(Arrays)...};
    constexpr std::array<std::size_t, sizeof...(Arrays)> alignments{alignof(Arrays)...};
    std::size_t end = sizeof(Head);
    for (std::size_t j = 0; j < I; ++j) end = RoundUp(end, alignments[j]) + sizes[j] * counts[j];
    return RoundUp(end, alignments[I]);
  }
  // The first array's start, which no count moves: an element finds the head through it.
  static constexpr std::size_t kFirstStart = StartOf<0>(Counts{});

  // The bytes of a block: up to the end of the last array, rounded up to the block's alignment so
  // that blocks may sit one after the other.
  static constexpr std::size_t SizeOf(const Counts& counts) noexcept {
    constexpr std::size_t last = sizeof...(Arrays) - 1;
    return RoundUp(StartOf<last>(counts) + sizeof(ArrayType<last>) * counts[last], kAlignment);
  }

  // Raw room for a block of counts; nothing is made in it yet. Give it back with Free.
  static void* Allocate(const Counts& counts) {
    if constexpr (kAlignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
      return ::operator new(SizeOf(counts), std::align_val_t(kAlignment));
    } else {
      return ::operator new(SizeOf(counts));
    }
  }
  // Gives back a block's room; the caller has ended every object in it.
  static void Free(void* block) noexcept {
    if constexpr (kAlignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
      ::operator delete(block, std::align_val_t(kAlignment));
    } else {
      ::operator delete(block);
    }
  }

  // Makes the head at the start of a block's room.
  template <class... Args>
  static Head* MakeHead(void* block, Args&&... args) {
    return ::new (block) Head{std::forward<Args>(args)...};
  }
  // Makes element index of array I of the block whose head is at block.
  template <std::size_t I, class... Args>
  static ArrayType<I>* MakeElement(void* block, const Counts& counts, std::size_t index, Args&&... args) {
    return ::new (static_cast<void*>(BytesOf(block) + StartOf<I>(counts) + sizeof(ArrayType<I>) * index))
        ArrayType<I>(std::forward<Args>(args)...);
  }

  // The first element of array I of a block whose elements are made.
  template <std::size_t I>
  static ArrayType<I>* Start(Head* head, const Counts& counts) noexcept {
    return std::launder(reinterpret_cast<ArrayType<I>*>(BytesOf(head) + StartOf<I>(counts)));
  }
  // The head of the block whose first array holds element at index.
  static Head* HeadOf(ArrayType<0>* element, std::size_t index) noexcept {
    return std::launder(reinterpret_cast<Head*>(BytesOf(element) - sizeof(ArrayType<0>) * index - kFirstStart));
  }
  static const Head* HeadOf(const ArrayType<0>* element, std::size_t index) noexcept {
    return HeadOf(const_cast<ArrayType<0>*>(element), index);
  }

 private:
  static constexpr std::size_t RoundUp(std::size_t value, std::size_t alignment) noexcept {
    return (value + alignment - 1) / alignment * alignment;
  }
  static std::byte* BytesOf(void* place) noexcept { return static_cast<std::byte*>(place); }
};

// Room for one value of a type that fits Size bytes at Align. The slot does not know which type it
// holds: its owner makes, reads and ends the value with the same type each time.
template <std::size_t Size, std::size_t Align>
class ValueSlot {
 public:
  template <class T>
  static constexpr bool kFits = sizeof(T) <= Size && alignof(T) <= Align;

  template <class T, class... Args>
  T& Make(Args&&... args) {
    static_assert(kFits<T>);
    return *::new (static_cast<void*>(bytes_)) T(std::forward<Args>(args)...);
  }
  template <class T>
  T& As() noexcept {
    static_assert(kFits<T>);
    return *std::launder(reinterpret_cast<T*>(bytes_));
  }
  template <class T>
  const T& As() const noexcept {
    static_assert(kFits<T>);
    return *std::launder(reinterpret_cast<const T*>(bytes_));
  }
  template <class T>
  void End() noexcept {
    As<T>().~T();
  }

 private:
  alignas(Align) std::byte bytes_[Size];
};

}  // namespace qor::embedded::detail
