// The process's live implementation objects, and the audit counts computed from them.
//
// An object enters the list when it is constructed and leaves it when it is destroyed, on
// whatever thread that happens. The reference count is then each object's own: AddRef and Release
// touch nothing else, and the count of references is the sum of the live objects' counts, taken
// when it is asked for.
//
// The list is kept in shards, one per thread record, so that threads that make and destroy
// objects never wait for each other: each shard has a lock of its own, which another thread takes
// only to destroy an object of that shard or to count. A shard holds its objects in blocks of
// slots; every block has a number, unique in the process, so an object's place (32 bits, in the
// object) names its block and its slot, and the block names its shard. An object that leaves
// swaps the shard's last object into its slot, so nothing is searched. Shards and blocks are never
// freed: a thread that ends hands its record, shard and objects included, to the next new thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "ZYMObjectImpl.h"
#include "ZYMThreadRecord.h"

using zym_detail::LiveShard;
using zym_detail::LiveSlotBlock;

namespace zym_detail {

inline constexpr unsigned kSlotBits = 13;
inline constexpr std::size_t kBlockSlots = std::size_t{1} << kSlotBits;
// Places are 32 bits: the block's number, then the slot.
inline constexpr std::size_t kMaxBlocks = std::size_t{1} << (32 - kSlotBits);

struct LiveSlotBlock {
  LiveShard* shard;
  std::uint32_t number;
  ZYMObjectCore* slots[kBlockSlots];
};

}  // namespace zym_detail

namespace {

// Every block ever made, by number: written once when the block is made, read by any thread that
// destroys one of its objects.
constinit std::atomic<LiveSlotBlock*> g_blocks[zym_detail::kMaxBlocks] = {};
constinit std::atomic<std::size_t> g_blocksMade{0};

LiveSlotBlock* BlockOf(std::uint32_t place) noexcept {
  return g_blocks[place >> zym_detail::kSlotBits].load(std::memory_order_acquire);
}

ZYMObjectCore*& SlotAt(LiveShard& shard, std::size_t index) noexcept {
  return shard.blocks[index >> zym_detail::kSlotBits]->slots[index & (zym_detail::kBlockSlots - 1)];
}

// Gives the shard room for one more object (under its lock). Throws std::bad_alloc, changing
// nothing, when there is no memory or every place is taken.
void MakeRoom(LiveShard& shard) {
  if (shard.count < shard.blocks.size() * zym_detail::kBlockSlots) return;
  shard.blocks.reserve(shard.blocks.size() + 1);
  const std::size_t number = g_blocksMade.fetch_add(1, std::memory_order_relaxed);
  if (number >= zym_detail::kMaxBlocks) throw std::bad_alloc();
  auto* block = new LiveSlotBlock{&shard, static_cast<std::uint32_t>(number), {}};
  g_blocks[number].store(block, std::memory_order_release);
  shard.blocks.push_back(block);
}

}  // namespace

void ZYMObjectCore::Enlist() {
  LiveShard& shard = zym_detail::CurrentThreadRecord().live;
  std::lock_guard<std::mutex> lock(shard.lock);
  MakeRoom(shard);
  const std::size_t index = shard.count++;
  SlotAt(shard, index) = this;
  const LiveSlotBlock* block = shard.blocks[index >> zym_detail::kSlotBits];
  place_.store(static_cast<std::uint32_t>((std::size_t{block->number} << zym_detail::kSlotBits) |
                                          (index & (zym_detail::kBlockSlots - 1))),
               std::memory_order_relaxed);
}

void ZYMObjectCore::Delist() noexcept {
  // The place may change meanwhile (another object of the shard leaving moves this one), but
  // every place it ever had is in the same shard, whose lock then settles it.
  LiveShard& shard = *BlockOf(place_.load(std::memory_order_relaxed))->shard;
  std::lock_guard<std::mutex> lock(shard.lock);
  const std::uint32_t place = place_.load(std::memory_order_relaxed);
  ZYMObjectCore* last = SlotAt(shard, --shard.count);
  BlockOf(place)->slots[place & (zym_detail::kBlockSlots - 1)] = last;
  last->place_.store(place, std::memory_order_relaxed);
}

// Each shard is counted under its own lock; a record's shard is only ever added to, so every
// object is counted once, in the shard it was made in.
ZYMRuntimeCounts ZYMGetRuntimeCounts() noexcept {
  ZYMRuntimeCounts counts{0, 0};
  zym_detail::ForEachThreadRecord(
      [](zym_detail::ThreadRecord& record, void* context) {
        auto& sum = *static_cast<ZYMRuntimeCounts*>(context);
        LiveShard& shard = record.live;
        std::lock_guard<std::mutex> lock(shard.lock);
        sum.liveObjects += static_cast<long long>(shard.count);
        for (std::size_t i = 0; i < shard.count; ++i) sum.references += SlotAt(shard, i)->RefCount();
      },
      &counts);
  return counts;
}
