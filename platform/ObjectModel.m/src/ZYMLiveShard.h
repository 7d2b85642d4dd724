// A thread's share of the list of live implementation objects (see ZYMLiveObjects.cpp).
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

class ZYMObjectCore;

namespace zym_detail {

struct LiveSlotBlock;

// The objects made on one thread (and on the threads that took its record over), in blocks of
// slots that the shard keeps for good. The lock is the owning thread's almost always: another
// thread takes it only to destroy one of these objects or to count them.
struct LiveShard {
  std::mutex lock;
  std::vector<LiveSlotBlock*> blocks;
  std::size_t count = 0;  // the objects in the shard: the first count slots of its blocks
};

}  // namespace zym_detail
