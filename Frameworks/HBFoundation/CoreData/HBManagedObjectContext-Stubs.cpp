// HBManagedObjectContext: stub bodies of operations the ctx branch owns, declared for
// cross-store relationships; removed when their owner lands.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include <mutex>
#include <unordered_map>

namespace {

// Stand-in for the context's own field: the delegate of each context, held weakly.
std::unordered_map<const HBManagedObjectContext*, WeakRef<NSObject>>& delegates(std::unique_lock<std::mutex>& lock) {
  static std::mutex* mutex = new std::mutex();
  static auto* map = new std::unordered_map<const HBManagedObjectContext*, WeakRef<NSObject>>();
  lock = std::unique_lock(*mutex);
  return *map;
}

}  // namespace

// stub: owned by ctx
Id HBManagedObjectContext::crossStoreRelationshipDelegate() const {
  std::unique_lock<std::mutex> lock;
  auto& map = delegates(lock);
  const auto it = map.find(this);
  return it == map.end() ? Id() : Id(it->second.lock());
}
// stub: owned by ctx
void HBManagedObjectContext::setCrossStoreRelationshipDelegate(const Id& delegate) {
  std::unique_lock<std::mutex> lock;
  delegates(lock)[this] = delegate.get();
}
