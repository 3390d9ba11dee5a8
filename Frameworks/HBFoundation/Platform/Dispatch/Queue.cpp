// Queue: factories, the per-thread current queue, after, apply and the shared helpers.
#include "HBFoundation/Platform/Dispatch/Queue.h"

#include "HBFoundation/Platform/Dispatch/ConcurrentQueue.h"
#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"
#include "HBFoundation/Platform/Dispatch/GlobalQueue.h"
#include "HBFoundation/Platform/Dispatch/MainQueue.h"
#include "HBFoundation/Platform/Dispatch/Pool.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"
#include "HBFoundation/Platform/Dispatch/SerialQueue.h"
#include "HBFoundation/Platform/Dispatch/TimerThread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace dispatch {

namespace {

thread_local CurrentQueueScope* tInnermost = nullptr;

// The shared state of one apply: helpers on the pool may start after the caller returned, so
// they hold this, never the caller's stack, and touch the function only for indices they won.
struct ApplyState {
  ApplyState(size_t count, void (*w)(void*, size_t), void* f)
      : iterations(count), work(w), function(f) {}
  const size_t iterations;
  void (*const work)(void*, size_t);
  void* const function;
  std::atomic<size_t> next{0};
  std::atomic<size_t> finished{0};
  std::mutex mutex;
  std::condition_variable allFinished;

  void runIterations() noexcept {
    for (size_t index; (index = next.fetch_add(1, std::memory_order_relaxed)) < iterations;) {
      try {
        work(function, index);
      } catch (...) {
        terminateForEscapedException("an apply iteration");
      }
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == iterations) {
        std::lock_guard lock(mutex);
        allFinished.notify_all();
      }
    }
  }
};

}  // namespace

Queue::Queue(QString label, int initialSuspendCount)
    : Object(initialSuspendCount), label_(std::move(label)) {}

QueueRef Queue::createSerial(const QString& label) {
  return QueueRef::adopt(new SerialQueue(label));
}

QueueRef Queue::createConcurrent(const QString& label) {
  return QueueRef::adopt(new ConcurrentQueue(label));
}

QueueRef Queue::global(Priority priority) {
  return QueueRef(&GlobalQueue::forPriority(priority));
}

QueueRef Queue::main() { return QueueRef(&MainQueue::shared()); }

Queue* Queue::current() { return CurrentQueueScope::innermost(); }

void Queue::after(Time when, Block block) {
  if (when.isDistantFuture()) return;
  TimerThread::shared().schedule(
      when, 0, [queue = QueueRef(this), block = std::move(block)]() mutable {
        queue->async(std::move(block));
      });
}

void Queue::checkNotCurrent(const char* operation) const {
  if (!CurrentQueueScope::contains(this)) return;
  const std::string message = std::string(operation) + " onto queue \"" +
                              label_.toStdString() +
                              "\" from a block it is running would deadlock";
  assertionFailed(message.c_str(), __FILE__, __LINE__);
}

void Queue::applyFunction(size_t iterations, void (*work)(void*, size_t), void* function) {
  if (iterations == 0) return;
  if (isSerial()) {
    sync([&] {
      for (size_t index = 0; index < iterations; ++index) work(function, index);
    });
    return;
  }
  auto state = std::make_shared<ApplyState>(iterations, work, function);
  const size_t helpers = std::min<size_t>(iterations - 1, size_t(Pool::shared().baseThreadCount()));
  for (size_t i = 0; i < helpers; ++i) {
    Pool::shared().submit(priority(), [state, queue = QueueRef(this)] {
      CurrentQueueScope frame(queue.get());
      state->runIterations();
    });
  }
  {
    CurrentQueueScope frame(this);
    state->runIterations();
  }
  std::unique_lock lock(state->mutex);
  if (state->finished.load(std::memory_order_acquire) == iterations) return;
  Pool::BlockingScope blocking;
  state->allFinished.wait(lock, [&] {
    return state->finished.load(std::memory_order_acquire) == iterations;
  });
}

// MARK: Shared helpers (Queue-Internal.h)

CurrentQueueScope::CurrentQueueScope(Queue* queue) : queue_(queue), outer_(tInnermost) {
  tInnermost = this;
}

CurrentQueueScope::~CurrentQueueScope() { tInnermost = outer_; }

Queue* CurrentQueueScope::innermost() { return tInnermost ? tInnermost->queue_ : nullptr; }

bool CurrentQueueScope::contains(const Queue* queue) {
  for (const CurrentQueueScope* scope = tInnermost; scope; scope = scope->outer_) {
    if (scope->queue_ == queue) return true;
  }
  return false;
}

void terminateForEscapedException(const char* where) noexcept {
  std::string what = "an exception of unknown type";
  try {
    throw;
  } catch (const std::exception& exception) {
    what = std::string("exception: ") + exception.what();
  } catch (...) {
  }
  std::fprintf(stderr, "dispatch: %s escaped %s, which nobody waits for; terminating\n",
               what.c_str(), where);
  std::fflush(stderr);
  std::terminate();
}

void runAsynchronousBlock(Block& block, const Queue* queue) noexcept {
  try {
    block();
    block = nullptr;
  } catch (...) {
    const std::string where = queue ? "a block on queue \"" + queue->label().toStdString() + "\""
                                    : std::string("a timer block");
    terminateForEscapedException(where.c_str());
  }
}

Gate& Gate::forThisThread() {
  thread_local Gate gate;
  return gate;
}

void Gate::arm() {
  std::lock_guard lock(mutex_);
  isOpen_ = false;
}

void Gate::wait() {
  std::unique_lock lock(mutex_);
  if (isOpen_) return;
  Pool::BlockingScope blocking;
  opened_.wait(lock, [this] { return isOpen_; });
}

void Gate::open() {
  std::lock_guard lock(mutex_);
  isOpen_ = true;
  opened_.notify_one();  // under the lock: see the class comment
}

}  // namespace dispatch
