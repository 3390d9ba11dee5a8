// MainQueue: the main thread's FIFO, its doorbell and its drain.
#include "HBFoundation/Platform/Dispatch/MainQueue.h"

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace dispatch {

bool isMainThread() {
  // On Linux the main thread's id equals the process id; no registration needed.
  return ::syscall(SYS_gettid) == ::getpid();
}

MainQueue& MainQueue::shared() {
  static MainQueue* queue = new MainQueue;
  return *queue;
}

MainQueue::MainQueue() : Queue(QStringLiteral("dispatch.main")) { makeImmortal(); }

std::function<void()> MainQueue::setDoorbell(std::function<void()> doorbell) {
  std::function<void()> previous;  // destroyed after unlocking, like any capture
  std::lock_guard lock(mutex_);
  previous = std::exchange(doorbell_, std::move(doorbell));
  isRung_ = false;  // a new event loop knows nothing of the old one's posted event
  if (!items_.empty()) ringLocked();
  return previous;
}

void MainQueue::ringLocked() {
  if (isRung_ || !doorbell_ || isSuspended()) return;
  isRung_ = true;
  doorbell_();
}

void MainQueue::submit(Block block, Group* group, bool) {
  std::lock_guard lock(mutex_);
  items_.push_back(Item{std::move(block), group, nullptr, nullptr});
  ringLocked();
}

void MainQueue::resumed() {
  std::lock_guard lock(mutex_);
  if (!items_.empty()) ringLocked();
}

void MainQueue::drain() {
  HB_DISPATCH_ASSERT(isMainThread(), "drainMainQueue() called off the main thread");
  std::unique_lock lock(mutex_);
  if (isDraining_) return;  // nested loop: the outer drain rings again when it ends
  isDraining_ = true;
  isRung_ = false;
  for (size_t count = items_.size(); count > 0 && !items_.empty() && !isSuspended(); --count) {
    Item item = std::move(items_.front());
    items_.pop_front();
    lock.unlock();
    runItem(item);
    lock.lock();
  }
  isDraining_ = false;
  if (!items_.empty()) ringLocked();
}

void MainQueue::runItem(Item& item) {
  CurrentQueueScope frame(this);
  if (!item.done) {
    runAsynchronousBlock(item.block, this);
    if (item.group) item.group->leave();
    return;
  }
  try {
    item.block();
  } catch (...) {
    *item.error = std::current_exception();
  }
  item.block = nullptr;  // the caller's captures die before it resumes
  item.done->open();
}

void MainQueue::sync(Block block) {
  HB_DISPATCH_ASSERT(!isMainThread(),
                     "sync onto the main queue from the main thread would deadlock");
  checkNotCurrent("sync");
  Gate& gate = Gate::forThisThread();
  gate.arm();
  std::exception_ptr error;
  {
    std::lock_guard lock(mutex_);
    items_.push_back(Item{std::move(block), nullptr, &gate, &error});
    ringLocked();
  }
  gate.wait();
  if (error) std::rethrow_exception(error);
}

std::function<void()> setMainQueueDoorbell(std::function<void()> doorbell) {
  return MainQueue::shared().setDoorbell(std::move(doorbell));
}

void drainMainQueue() { MainQueue::shared().drain(); }

}  // namespace dispatch
