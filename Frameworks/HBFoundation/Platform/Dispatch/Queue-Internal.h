// Queue-Internal: helpers the dispatch core's queues, groups and sources share.
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Dispatch/Object.h"
#include "HBFoundation/Platform/Dispatch/Pool.h"
#include "HBFoundation/Platform/Dispatch/Time.h"
#include "HBFoundation/Platform/Dispatch/TimerThread.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace dispatch {

class Queue;

// Marks the calling thread as running a block of `queue` for the scope's lifetime; nests.
class CurrentQueueScope {
public:
  explicit CurrentQueueScope(Queue* queue);
  ~CurrentQueueScope();
  CurrentQueueScope(const CurrentQueueScope&) = delete;
  CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

  static Queue* innermost();
  static bool contains(const Queue* queue);

private:
  Queue* queue_;
  CurrentQueueScope* outer_;
};

// Runs a block nobody waits for and destroys it. An exception escaping it has no one to reach:
// it is logged with the queue's label and the process ends.
void runAsynchronousBlock(Block& block, const Queue* queue) noexcept;
[[noreturn]] void terminateForEscapedException(const char* where) noexcept;

// Runs a function when the scope ends, unwinding included.
template <class F>
class ScopeExit {
public:
  explicit ScopeExit(F function) : function_(std::move(function)) {}
  ~ScopeExit() { function_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

private:
  F function_;
};

// A one-shot wake-up for the calling thread: sync waiters park here until the queue is handed
// to them. One per thread, so it outlives every open(): open() notifies under the gate's mutex,
// and the waiter cannot return (and wait again) before that mutex is released.
class Gate {
public:
  static Gate& forThisThread();

  void arm();
  void wait();  // inside a Pool::BlockingScope
  void open();

private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool isOpen_ = false;
};

// Waits on condition with lock held until ready() or the deadline passes by the process clock,
// inside a Pool::BlockingScope; returns ready(). The deadline is kept by the timer thread, which
// then notifies condition under owner's lock, so waits follow a test's manual clock. owner must
// own the mutex and the condition variable: the timer keeps it alive until it has fired.
template <class Ready>
bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
               Time deadline, Object& owner, Ready ready) {
  if (ready()) return true;
  if (deadline.hasPassed()) return false;
  Pool::BlockingScope blocking;
  if (deadline.isDistantFuture()) {
    condition.wait(lock, ready);
    return true;
  }
  const TimerThread::TimerId timer = TimerThread::shared().schedule(
      deadline, 0,
      [keepAlive = ObjectRef<Object>(&owner), mutex = lock.mutex(), c = &condition] {
        std::lock_guard wake(*mutex);
        c->notify_all();
      });
  while (!ready() && !deadline.hasPassed()) condition.wait(lock);
  TimerThread::shared().cancel(timer);  // the timer thread never holds its lock while firing
  return ready();
}

}  // namespace dispatch
