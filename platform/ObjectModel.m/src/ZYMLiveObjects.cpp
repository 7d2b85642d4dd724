// The process's live implementation objects, and the audit counts computed from them.
//
// An object enters the list when it is constructed and leaves it when it is destroyed, on
// whatever thread that happens; it keeps its own place in the list, so that leaving swaps the
// last entry into that place instead of searching. The reference count is then each object's own:
// AddRef and Release touch nothing else, and the count of references is the sum of the live
// objects' counts, taken when it is asked for.
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "ZYMObjectImpl.h"

namespace {

struct LiveObjects {
  std::mutex lock;
  std::vector<ZYMObjectCore*> objects;
};

LiveObjects& Live() {
  // Never destroyed: objects released by static destructors and at thread exit still leave it.
  static auto* live = new LiveObjects();
  return *live;
}

}  // namespace

void ZYMObjectCore::Enlist() {
  LiveObjects& live = Live();
  std::lock_guard<std::mutex> lock(live.lock);
  // A place must fit in the object's 32 bits.
  if (live.objects.size() >= UINT32_MAX) throw std::bad_alloc();
  place_ = static_cast<std::uint32_t>(live.objects.size());
  live.objects.push_back(this);
}

void ZYMObjectCore::Delist() noexcept {
  LiveObjects& live = Live();
  std::lock_guard<std::mutex> lock(live.lock);
  ZYMObjectCore* last = live.objects.back();
  live.objects[place_] = last;
  last->place_ = place_;
  live.objects.pop_back();
}

ZYMRuntimeCounts ZYMGetRuntimeCounts() noexcept {
  LiveObjects& live = Live();
  std::lock_guard<std::mutex> lock(live.lock);
  ZYMRuntimeCounts counts{static_cast<long long>(live.objects.size()), 0};
  for (const ZYMObjectCore* object : live.objects) counts.references += object->RefCount();
  return counts;
}
