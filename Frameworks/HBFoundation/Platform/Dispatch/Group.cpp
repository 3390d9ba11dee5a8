// Group: the atomic count, its waiters and notifications.
#include "HBFoundation/Platform/Dispatch/Group.h"

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"

namespace dispatch {

GroupRef Group::create() { return GroupRef::adopt(new Group); }

void Group::enter() {
  if (count_.fetch_add(1, std::memory_order_acq_rel) == 0) retain();  // until back to zero
}

void Group::leave() {
  const int64_t previous = count_.fetch_sub(1, std::memory_order_acq_rel);
  HB_DISPATCH_ASSERT(previous > 0, "Group::leave() without a matching enter()");
  if (previous != 1) return;
  std::vector<std::pair<QueueRef, Block>> due;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    due.swap(notifications_);
    emptied_.notify_all();  // under the lock, and the group lives on until release() below
  }
  for (auto& [queue, block] : due) queue->async(std::move(block));
  release();  // the count's reference: may destroy the group
}

void Group::async(const QueueRef& queue, Block block) {
  enter();
  queue->submit(std::move(block), this, false);
}

void Group::notify(const QueueRef& queue, Block block) {
  {
    std::lock_guard lock(mutex_);
    // A leave() that takes the count to zero takes this lock afterwards, so a notification
    // stored while the count reads above zero is always picked up.
    if (count_.load(std::memory_order_acquire) > 0) {
      notifications_.emplace_back(queue, std::move(block));
      return;
    }
  }
  queue->async(std::move(block));
}

bool Group::wait(Time deadline) {
  std::unique_lock lock(mutex_);
  const uint64_t generation = generation_;
  return waitUntil(lock, emptied_, deadline, *this, [&] {
    return count_.load(std::memory_order_acquire) == 0 || generation_ != generation;
  });
}

}  // namespace dispatch
