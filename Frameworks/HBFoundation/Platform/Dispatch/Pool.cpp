// Pool: worker threads, spinning and sleeping, and growth around blocking waits.
#include "HBFoundation/Platform/Dispatch/Pool.h"

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"
#include "HBFoundation/Platform/Dispatch/GlobalQueue.h"
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Pool-Fifo.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"
#include "HBFoundation/Platform/Dispatch/Thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dispatch {

namespace {

// Threads above the base count leave after idling this long (real time, not the process
// clock: a test's manual clock must not keep or kill threads).
constexpr auto kIdleExit = std::chrono::seconds(5);

// A worker out of work polls this many times before it sleeps: the first rounds with a pause
// between polls, the rest yielding the processor (the machine may have other work to run).
constexpr int kSpinPolls = 64;
constexpr int kYieldPolls = 16;

thread_local bool tIsWorker = false;

void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
  for (int i = 0; i < 8; ++i) __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Sleeps while word holds expected, at most timeout; false when the timeout ran out.
bool sleepOn(std::atomic<uint32_t>& word, uint32_t expected, std::chrono::seconds timeout) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  timespec limit{time_t(timeout.count()), 0};
  const long result = ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word),
                                FUTEX_WAIT_PRIVATE, expected, &limit, nullptr, 0);
  return !(result == -1 && errno == ETIMEDOUT);
}

void wakeOneSleeper(std::atomic<uint32_t>& word) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr,
            nullptr, 0);
}

}  // namespace

Pool& Pool::shared() {
  static Pool* pool = new Pool;  // immortal: workers run past static destruction
  return *pool;
}

Pool::Pool()
    : fifos_{new PoolFifo, new PoolFifo, new PoolFifo},
      baseThreads_(std::clamp(int(std::thread::hardware_concurrency()), 2, kMaxThreads)) {
  std::lock_guard lock(mutex_);
  threads_.store(baseThreads_);
  for (int i = 0; i < baseThreads_; ++i) startWorker();
}

void Pool::submit(Priority priority, Task task) {
  fifos_[int(priority)]->push(std::move(task));
  std::atomic_thread_fence(std::memory_order_seq_cst);  // the task, then the others' counts
  if (spinning_.load(std::memory_order_seq_cst) > 0) return;  // a spinner will find it
  if (sleeping_.load(std::memory_order_seq_cst) > 0) {
    wakeOne();
  } else if (blocked_.load(std::memory_order_seq_cst) > 0) {
    growIfStarved();  // every worker runs something, and some of them are blocked
  }
}

int Pool::threadCount() const { return threads_.load(); }

bool Pool::isWorkerThread() { return tIsWorker; }

void Pool::startWorker() {
  Thread::startDetached("dispatch-worker", [this] { workerMain(); });
}

bool Pool::hasWork() const {
  for (const PoolFifo* fifo : fifos_) {
    if (fifo->mayHaveWork()) return true;
  }
  return false;
}

bool Pool::pop(Task& task, Priority& priority) {
  for (int p = kPriorityCount - 1; p >= 0; --p) {
    if (fifos_[p]->pop(task)) {
      priority = Priority(p);
      return true;
    }
  }
  return false;
}

bool Pool::spinForTask(Task& task, Priority& priority) {
  for (int poll = 0; poll < kSpinPolls + kYieldPolls; ++poll) {
    if (pop(task, priority)) return true;
    if (poll < kSpinPolls) {
      pauseBriefly();
    } else {
      ::sched_yield();
    }
  }
  return false;
}

void Pool::wakeOne() {
  wakeWord_.fetch_add(1, std::memory_order_seq_cst);
  wakeOneSleeper(wakeWord_);
}

void Pool::wakeOneIfSleeping() {
  if (sleeping_.load(std::memory_order_seq_cst) > 0) wakeOne();
}

// Work is pending, no worker looks for it, and fewer workers than the base count are free to
// run it. Under mutex_.
bool Pool::shouldGrowLocked() const {
  const int threads = threads_.load();
  return hasWork() && spinning_.load() == 0 && sleeping_.load() == 0 &&
         threads - blocked_.load() < baseThreads_ && threads < kMaxThreads;
}

void Pool::growIfStarved() {
  std::lock_guard lock(mutex_);
  if (!shouldGrowLocked()) return;
  threads_.fetch_add(1);
  startWorker();
}

void Pool::workerMain() {
  tIsWorker = true;
  Task task;
  Priority priority;
  spinning_.fetch_add(1, std::memory_order_seq_cst);
  for (;;) {
    // spinning
    if (spinForTask(task, priority)) {
      if (spinning_.fetch_sub(1, std::memory_order_seq_cst) == 1 && hasWork()) {
        wakeOneIfSleeping();  // the last spinner is gone while work waits
      }
      do {
        runTask(task, priority);  // running; destroys the block
      } while (pop(task, priority));
      spinning_.fetch_add(1, std::memory_order_seq_cst);
      continue;
    }
    // towards sleeping: count in, count out of spinning, look once more
    sleeping_.fetch_add(1, std::memory_order_seq_cst);
    const uint32_t word = wakeWord_.load(std::memory_order_seq_cst);
    spinning_.fetch_sub(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (hasWork()) {
      spinning_.fetch_add(1, std::memory_order_seq_cst);
      sleeping_.fetch_sub(1, std::memory_order_seq_cst);
      continue;
    }
    const bool woken = sleepOn(wakeWord_, word, kIdleExit);
    if (!woken && threads_.load() > baseThreads_) {
      std::unique_lock lock(mutex_);
      sleeping_.fetch_sub(1, std::memory_order_seq_cst);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      if (!hasWork() && threads_.load() > baseThreads_) {
        threads_.fetch_sub(1);
        return;
      }
      spinning_.fetch_add(1, std::memory_order_seq_cst);
      continue;
    }
    spinning_.fetch_add(1, std::memory_order_seq_cst);  // before leaving sleeping_: see submit
    sleeping_.fetch_sub(1, std::memory_order_seq_cst);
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

#if HB_DEBUG_CHECKS
void Pool::checkState() const {
  std::lock_guard lock(mutex_);
  const int threads = threads_.load();
  HB_DISPATCH_ASSERT(threads >= baseThreads_ && threads <= kMaxThreads, "pool: thread count");
  const int spinning = spinning_.load(), sleeping = sleeping_.load(), blocked = blocked_.load();
  HB_DISPATCH_ASSERT(spinning >= 0 && spinning <= threads, "pool: spinning count");
  HB_DISPATCH_ASSERT(sleeping >= 0 && sleeping <= threads, "pool: sleeping count");
  HB_DISPATCH_ASSERT(blocked >= 0 && blocked <= threads, "pool: blocked count");
  for (const PoolFifo* fifo : fifos_) fifo->checkState();
}
#endif

Pool::BlockingScope::BlockingScope() : isCounted_(tIsWorker) {
  if (!isCounted_) return;
  Pool& pool = shared();
  pool.blocked_.fetch_add(1, std::memory_order_seq_cst);
  pool.growIfStarved();
}

Pool::BlockingScope::~BlockingScope() {
  if (!isCounted_) return;
  shared().blocked_.fetch_sub(1, std::memory_order_seq_cst);
}

}  // namespace dispatch
