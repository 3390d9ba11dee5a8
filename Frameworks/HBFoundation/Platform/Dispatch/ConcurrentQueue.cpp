// ConcurrentQueue: the lock-free start path, barriers and queued starts.
#include "HBFoundation/Platform/Dispatch/ConcurrentQueue.h"

#include "HBFoundation/Platform/Dispatch/GlobalQueue.h"
#include "HBFoundation/Platform/Dispatch/Pool.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"

namespace dispatch {

ConcurrentQueue::ConcurrentQueue(QString label) : Queue(std::move(label)) {}

Priority ConcurrentQueue::priority() const {
  const int fixed = fixedPriority_.load(std::memory_order_relaxed);
  if (fixed != kFollowsTarget) return Priority(fixed);
  const QueueRef target = targetQueue();
  return target ? target->priority() : Priority::Default;
}

void ConcurrentQueue::targetChanged(const QueueRef& target) {
  int fixed = kFollowsTarget;
  if (!target) {
    fixed = int(Priority::Default);
  } else if (dynamic_cast<const GlobalQueue*>(target.get())) {
    fixed = int(target->priority());
  }
  fixedPriority_.store(fixed, std::memory_order_relaxed);
}

bool ConcurrentQueue::tryStartWithoutLock() {
  uint64_t state = state_.load(std::memory_order_relaxed);
  do {
    if (state & kGated) return false;
  } while (!state_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel,
                                         std::memory_order_relaxed));
  if ((state & kStartedMask) == 0) retain();  // released by the finish that drops it to zero
  return true;
}

void ConcurrentQueue::countStartedLocked() {
  const uint64_t previous = state_.fetch_add(1, std::memory_order_acq_rel);
  if ((previous & kStartedMask) == 0) retain();
}

void ConcurrentQueue::submit(Block block, Group* group, bool isBarrier) {
  if (!isBarrier && tryStartWithoutLock()) {
    Pool::shared().submit(priority(), Pool::Task{std::move(block), this, group, false});
    return;
  }
  std::lock_guard lock(mutex_);
  retain();  // for the waiting item; released once it started
  items_.push_back(Item{std::move(block), group, nullptr, isBarrier});
  state_.fetch_or(kGated, std::memory_order_acq_rel);
  pumpLocked();
}

void ConcurrentQueue::suspended() {
  std::lock_guard lock(mutex_);
  state_.fetch_or(kGated, std::memory_order_acq_rel);  // later blocks wait in items_
}

void ConcurrentQueue::resumed() {
  std::lock_guard lock(mutex_);
  pumpLocked();
}

void ConcurrentQueue::pumpLocked() {
  if (isSuspended()) {
    state_.fetch_or(kGated, std::memory_order_acq_rel);
    return;
  }
  while (!items_.empty() && !isBarrierRunning_) {
    if (items_.front().isBarrier && (state_.load(std::memory_order_acquire) & kStartedMask) != 0) {
      return;  // the last running block's finish pumps again
    }
    Item item = std::move(items_.front());
    items_.pop_front();
    startLocked(item);
    release();  // the waiting item's count; the started count holds the queue now
  }
  if (items_.empty() && !isBarrierRunning_) state_.fetch_and(~kGated, std::memory_order_acq_rel);
}

void ConcurrentQueue::startLocked(Item& item) {
  countStartedLocked();
  if (item.isBarrier) isBarrierRunning_ = true;
  if (item.gate) {
    item.gate->open();
    return;
  }
  Pool::shared().submit(priority(),
                        Pool::Task{std::move(item.block), this, item.group, item.isBarrier});
}

void ConcurrentQueue::taskFinished(bool isBarrier) {
  uint64_t previous = state_.load(std::memory_order_relaxed);
  while (!isBarrier && !(previous & kGated)) {
    if (state_.compare_exchange_weak(previous, previous - 1, std::memory_order_acq_rel,
                                     std::memory_order_relaxed)) {
      if ((previous & kStartedMask) == 1) release();  // last: may destroy the queue
      return;
    }
  }
  // Once our count is gone, another finish may release the queue's last count while we still
  // pump under its mutex; hold a count of our own across it (taken while ours still counts).
  retain();
  {
    std::lock_guard lock(mutex_);
    if (isBarrier) isBarrierRunning_ = false;
    previous = state_.fetch_sub(1, std::memory_order_acq_rel);
    pumpLocked();
  }
  if ((previous & kStartedMask) == 1) release();
  release();
}

void ConcurrentQueue::syncAs(Block block, bool isBarrier) {
  if (isBarrier) checkNotCurrent("syncBarrier");
  if (isBarrier || !tryStartWithoutLock()) {
    Gate& gate = Gate::forThisThread();
    gate.arm();
    {
      std::lock_guard lock(mutex_);
      retain();
      items_.push_back(Item{nullptr, nullptr, &gate, isBarrier});
      state_.fetch_or(kGated, std::memory_order_acq_rel);
      pumpLocked();
    }
    gate.wait();  // returns started (counted) by pumpLocked
  }
  ScopeExit finished([this, isBarrier] { taskFinished(isBarrier); });
  CurrentQueueScope frame(this);
  Block running = std::move(block);
  running();
}

}  // namespace dispatch
