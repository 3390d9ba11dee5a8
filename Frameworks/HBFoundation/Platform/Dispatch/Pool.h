// Pool: the elastic thread pool that runs every queue's blocks.
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Dispatch/Priority.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace dispatch {

class Group;
class PoolFifo;
class Queue;

// Three FIFOs, one per priority, served by as many threads as the hardware runs at once. A
// worker always takes the oldest task of the highest non-empty priority. The pool is elastic: a
// worker about to block in one of our waits (sync, group and semaphore waits) opens a
// BlockingScope, and while work is pending with no worker looking for it the pool starts
// another thread, up to kMaxThreads; threads beyond the base count leave after idling a while.
// Blocks waiting on outside events (I/O, processes) must use sources, never block a worker: at
// kMaxThreads the pool starves. Process-wide, never destroyed; all members thread-safe.
//
// Submitting takes no lock: the FIFOs are lock-free rings (Pool-Fifo.h), and a sleeping worker
// is woken only when no worker is spinning, since a spinning one is bound to find the task.
// Each worker moves between these states:
//
//   running   runs a task; when it was running inside a BlockingScope it is also counted in
//             blocked_
//      |  its FIFOs are empty
//      v
//   spinning  counted in spinning_; polls the FIFOs for a short while
//      |  still nothing: counts itself in sleeping_, leaves spinning_, looks once more
//      v
//   sleeping  parked on the wake word; woken (the word changed) it spins again; after
//             kIdleExit with nothing to do a worker above the base count leaves
//
// A spinning worker that finds a task leaves spinning_; when it was the last one spinning and
// more work waits, it wakes a sleeper, so a burst of tasks brings in worker after worker.
// Neither a submitter nor a worker going to sleep can miss the other: each changes its own
// count (the task, or sleeping_/spinning_), then issues a full fence, then reads the other's.
class Pool {
public:
  static constexpr int kMaxThreads = 64;

  // One unit of work. When owner is set, owner->taskFinished(isBarrier) runs after the block;
  // when group is set, group->leave() does. Both are raw: the submitter keeps them alive.
  struct Task {
    Block block;
    Queue* owner = nullptr;
    Group* group = nullptr;
    bool isBarrier = false;
  };

  static Pool& shared();

  void submit(Priority priority, Task task);
  void submit(Priority priority, Block block) { submit(priority, Task{std::move(block)}); }

  int threadCount() const;
  int baseThreadCount() const { return baseThreads_; }

  // Marks the calling pool worker as blocked for its lifetime, so the pool may start a
  // replacement; on any other thread it does nothing.
  class BlockingScope {
  public:
    BlockingScope();
    ~BlockingScope();
    BlockingScope(const BlockingScope&) = delete;
    BlockingScope& operator=(const BlockingScope&) = delete;

  private:
    bool isCounted_;
  };

  static bool isWorkerThread();

#if HB_DEBUG_CHECKS
  // Checks the counts against each other and every FIFO's cells. Call only while the pool has
  // been given no work for a while, so every worker idles.
  void checkState() const;
#endif

private:
  Pool();
  void startWorker();
  void workerMain();
  bool pop(Task& task, Priority& priority);
  bool spinForTask(Task& task, Priority& priority);
  bool hasWork() const;
  void wakeOne();
  void wakeOneIfSleeping();
  bool shouldGrowLocked() const;
  void growIfStarved();
  void runTask(Task& task, Priority priority);

  PoolFifo* const fifos_[kPriorityCount];  // index = Priority; immortal like the pool
  alignas(64) std::atomic<int> spinning_{0};
  std::atomic<int> sleeping_{0};
  std::atomic<int> blocked_{0};                // workers inside a BlockingScope
  alignas(64) std::atomic<uint32_t> wakeWord_{0};  // futex word: changes on every wake
  alignas(64) mutable std::mutex mutex_;       // serialises starting and ending threads
  std::atomic<int> threads_{0};                // changed under mutex_: started, not exited
  const int baseThreads_;
};

}  // namespace dispatch
