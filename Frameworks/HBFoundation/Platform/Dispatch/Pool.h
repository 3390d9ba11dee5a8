// Pool: the elastic thread pool that runs every queue's blocks.
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Dispatch/Priority.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace dispatch {

class Group;
class Queue;

// Three FIFOs, one per priority, served by as many threads as the hardware runs at once. The
// pool is elastic: a worker about to block in one of our waits (sync, group and semaphore
// waits) opens a BlockingScope, and while work is pending with no idle worker the pool starts
// another thread, up to kMaxThreads; threads beyond the base count leave after idling a while.
// Blocks waiting on outside events (I/O, processes) must use sources, never block a worker: at
// kMaxThreads the pool starves. Process-wide, never destroyed; all members thread-safe.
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

private:
  Pool();
  void startWorker();
  void workerMain();
  bool popLocked(Task& task, Priority& priority);
  bool shouldGrowLocked() const;
  void runTask(Task& task, Priority priority);

  mutable std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::deque<Task> fifos_[kPriorityCount];  // guarded by mutex_, index = Priority
  size_t pending_ = 0;                      // tasks in all FIFOs
  int threads_ = 0;                         // started and not exited
  int idle_ = 0;                            // waiting for work
  int blocked_ = 0;                         // inside a BlockingScope
  const int baseThreads_;
};

}  // namespace dispatch
