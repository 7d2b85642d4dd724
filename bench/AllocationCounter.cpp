// The replaced global allocation functions: each allocation adds one to the count, then goes to
// malloc; each deallocation goes to free.
//
// The count is kept per thread, in a slot of its own cache line, so that threads allocating at
// once (the parallel rows) share nothing through it. A thread that ends gives its slot, count
// included, to the next new thread; the process's count is the sum of the slots.
#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

struct alignas(64) CountSlot {
  std::atomic<std::uint64_t> count{0};
};

constexpr std::size_t kSlots = 512;
CountSlot g_slots[kSlots];
std::atomic<std::size_t> g_slotsMade{0};
// The slots of threads that have ended, for new threads to take (a plain array: a vector would
// allocate from inside the allocation functions).
std::mutex g_idleLock;
std::size_t g_idle[kSlots];
std::size_t g_idleCount = 0;
// Allocations of threads without a slot: beyond kSlots threads at once, or after the thread gave
// its slot back.
std::atomic<std::uint64_t> g_unslotted{0};

constinit thread_local CountSlot* t_slot = nullptr;
constinit thread_local bool t_slotGivenBack = false;

struct SlotHandBack {
  ~SlotHandBack() {
    CountSlot* slot = t_slot;
    t_slot = nullptr;
    t_slotGivenBack = true;
    if (!slot) return;
    std::lock_guard<std::mutex> lock(g_idleLock);
    g_idle[g_idleCount++] = static_cast<std::size_t>(slot - g_slots);
  }
};

CountSlot* AttachSlot() {
  if (t_slotGivenBack) return nullptr;
  CountSlot* slot = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_idleLock);
    if (g_idleCount > 0) slot = &g_slots[g_idle[--g_idleCount]];
  }
  if (!slot) {
    const std::size_t made = g_slotsMade.fetch_add(1, std::memory_order_relaxed);
    if (made >= kSlots) return nullptr;
    slot = &g_slots[made];
  }
  t_slot = slot;
  static thread_local SlotHandBack handBack;
  (void)handBack;
  return slot;
}

void CountAllocation() {
  CountSlot* slot = t_slot;
  if (!slot) [[unlikely]]
    slot = AttachSlot();
  if (!slot) [[unlikely]] {
    g_unslotted.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Only this thread writes its slot.
  slot->count.store(slot->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
  CountAllocation();
  if (size == 0) size = 1;
  return std::malloc(size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  CountAllocation();
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  if (void* block = AllocateAligned(size, alignment)) return block;
  throw std::bad_alloc();
}

}  // namespace

namespace qor::bench {
std::uint64_t AllocationCount() noexcept {
  std::uint64_t sum = g_unslotted.load(std::memory_order_relaxed);
  const std::size_t made = std::min(g_slotsMade.load(std::memory_order_relaxed), kSlots);
  for (std::size_t i = 0; i < made; ++i) sum += g_slots[i].count.load(std::memory_order_relaxed);
  return sum;
}
}  // namespace qor::bench

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
// The nothrow forms hand malloc's null straight to the caller, since an exception could not leave
// a noexcept function.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAlignedOrThrow(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}

// free accepts blocks from malloc and from aligned_alloc alike, and ignores null, so each form of
// delete can disregard the size and alignment it is given.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
