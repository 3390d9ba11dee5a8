// SerialQueue: drains on the pool or a target queue, and direct hand-over to sync callers.
#include "HBFoundation/Platform/Dispatch/SerialQueue.h"

#include "HBFoundation/Platform/Dispatch/GlobalQueue.h"
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"

namespace dispatch {

namespace {

// A target that itself orders blocks (anything but a global queue), or nil.
QueueRef orderingTarget(const Object& queue) {
  QueueRef target = queue.targetQueue();
  if (target && dynamic_cast<GlobalQueue*>(target.get())) return nullptr;
  return target;
}

}  // namespace

SerialQueue::SerialQueue(QString label) : Queue(std::move(label)) {}

void SerialQueue::submit(Block block, Group* group, bool) {
  std::unique_lock lock(mutex_);
  items_.push_back(Item{std::move(block), group, nullptr});
  if (!canStartLocked()) return;
  isScheduled_ = true;
  lock.unlock();
  scheduleDrain();
}

void SerialQueue::resumed() {
  std::unique_lock lock(mutex_);
  if (items_.empty() || !canStartLocked()) return;
  isScheduled_ = true;
  lock.unlock();
  scheduleDrain();
}

void SerialQueue::scheduleDrain() {
  Block drainBlock = [self = ObjectRef<SerialQueue>(this)] { self->drain(); };
  const QueueRef target = targetQueue();
  if (!target) {
    Pool::shared().submit(Priority::Default, std::move(drainBlock));
  } else {
    target->async(std::move(drainBlock));
  }
}

void SerialQueue::drain() {
  CurrentQueueScope frame(this);
  std::unique_lock lock(mutex_);
  for (int ran = 0;; ++ran) {
    if (items_.empty() || isSuspended()) {
      isScheduled_ = false;
      return;
    }
    if (Gate* gate = items_.front().gate) {
      items_.pop_front();
      isScheduled_ = false;
      isOwned_ = true;
      lock.unlock();
      gate->open();
      return;
    }
    if (ran == kDrainBatch) {  // still scheduled: the resubmitted drain goes on
      lock.unlock();
      scheduleDrain();
      return;
    }
    Item item = std::move(items_.front());
    items_.pop_front();
    lock.unlock();
    runAsynchronousBlock(item.block, this);
    if (item.group) item.group->leave();
    lock.lock();
  }
}

void SerialQueue::sync(Block block) {
  checkNotCurrent("sync");
  acquire();
  ScopeExit release([this] { releaseOwnership(); });
  Block running = std::move(block);  // destroyed while the queue is still ours
  if (const QueueRef target = orderingTarget(*this)) {
    // This queue's mark goes innermost, so Queue::current() names it, not the target.
    target->sync([this, &running] {
      CurrentQueueScope frame(this);
      running();
    });
  } else {
    CurrentQueueScope frame(this);
    running();
  }
}

void SerialQueue::acquire() {
  std::unique_lock lock(mutex_);
  if (items_.empty() && canStartLocked()) {
    isOwned_ = true;
    return;
  }
  Gate& gate = Gate::forThisThread();
  gate.arm();
  items_.push_back(Item{nullptr, nullptr, &gate});
  if (canStartLocked()) {
    isScheduled_ = true;
    lock.unlock();
    scheduleDrain();
  } else {
    lock.unlock();
  }
  gate.wait();  // returns owning the queue
}

void SerialQueue::releaseOwnership() {
  std::unique_lock lock(mutex_);
  if (!items_.empty() && items_.front().gate && !isSuspended()) {
    Gate* next = items_.front().gate;  // still owned: it passes straight to the next waiter
    items_.pop_front();
    lock.unlock();
    next->open();
    return;
  }
  isOwned_ = false;
  if (items_.empty() || !canStartLocked()) return;
  isScheduled_ = true;
  lock.unlock();
  scheduleDrain();
}

}  // namespace dispatch
