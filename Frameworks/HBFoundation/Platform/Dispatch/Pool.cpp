// Pool: worker threads, the priority FIFOs and growth around blocking waits.
#include "HBFoundation/Platform/Dispatch/Pool.h"

#include "HBFoundation/Platform/Dispatch/GlobalQueue.h"
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"
#include "HBFoundation/Platform/Dispatch/Thread.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace dispatch {

namespace {

// Threads above the base count leave after idling this long (real time, not the process
// clock: a test's manual clock must not keep or kill threads).
constexpr auto kIdleExit = std::chrono::seconds(5);

thread_local bool tIsWorker = false;

}  // namespace

Pool& Pool::shared() {
  static Pool* pool = new Pool;  // immortal: workers run past static destruction
  return *pool;
}

Pool::Pool() : baseThreads_(std::clamp(int(std::thread::hardware_concurrency()), 2, kMaxThreads)) {
  std::lock_guard lock(mutex_);
  threads_ = baseThreads_;
  for (int i = 0; i < baseThreads_; ++i) startWorker();
}

void Pool::submit(Priority priority, Task task) {
  bool wake = false, grow = false;
  {
    std::lock_guard lock(mutex_);
    fifos_[int(priority)].push_back(std::move(task));
    ++pending_;
    wake = idle_ > 0;
    grow = !wake && shouldGrowLocked();
    if (grow) ++threads_;
  }
  if (wake) workAvailable_.notify_one();
  if (grow) startWorker();
}

int Pool::threadCount() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

bool Pool::isWorkerThread() { return tIsWorker; }

void Pool::startWorker() {
  Thread::startDetached("dispatch-worker", [this] { workerMain(); });
}

// Work is pending, nobody idles, and fewer workers than the base count are free to run it.
bool Pool::shouldGrowLocked() const {
  return pending_ > 0 && idle_ == 0 && threads_ - blocked_ < baseThreads_ &&
         threads_ < kMaxThreads;
}

bool Pool::popLocked(Task& task, Priority& priority) {
  for (int p = kPriorityCount - 1; p >= 0; --p) {
    if (fifos_[p].empty()) continue;
    task = std::move(fifos_[p].front());
    fifos_[p].pop_front();
    --pending_;
    priority = Priority(p);
    return true;
  }
  return false;
}

void Pool::workerMain() {
  tIsWorker = true;
  std::unique_lock lock(mutex_);
  for (;;) {
    Task task;
    Priority priority;
    if (popLocked(task, priority)) {
      lock.unlock();
      runTask(task, priority);  // destroys the block before the lock is taken again
      lock.lock();
      continue;
    }
    ++idle_;
    const bool hasWork = workAvailable_.wait_for(lock, kIdleExit, [this] { return pending_ > 0; });
    --idle_;
    if (!hasWork && threads_ > baseThreads_) {
      --threads_;
      return;
    }
  }
}

void Pool::runTask(Task& task, Priority priority) {
  Queue* queue = task.owner ? task.owner : &GlobalQueue::forPriority(priority);
  {
    CurrentQueueScope frame(queue);
    runAsynchronousBlock(task.block, queue);
  }
  if (task.group) task.group->leave();
  if (task.owner) task.owner->taskFinished(task.isBarrier);
}

Pool::BlockingScope::BlockingScope() : isCounted_(tIsWorker) {
  if (!isCounted_) return;
  Pool& pool = shared();
  bool grow;
  {
    std::lock_guard lock(pool.mutex_);
    ++pool.blocked_;
    grow = pool.shouldGrowLocked();
    if (grow) ++pool.threads_;
  }
  if (grow) pool.startWorker();
}

Pool::BlockingScope::~BlockingScope() {
  if (!isCounted_) return;
  Pool& pool = shared();
  std::lock_guard lock(pool.mutex_);
  --pool.blocked_;
}

}  // namespace dispatch
