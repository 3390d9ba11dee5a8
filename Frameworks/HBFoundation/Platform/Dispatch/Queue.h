// Queue: serial, concurrent, global and main dispatch queues.
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Dispatch/Object.h"
#include "HBFoundation/Platform/Dispatch/Priority.h"
#include "HBFoundation/Platform/Dispatch/Time.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <type_traits>

namespace dispatch {

// A FIFO of blocks. Serial queues run one block at a time, in order; concurrent queues start
// blocks in order and run them side by side, except barriers, which wait for the running
// blocks and hold back later ones. The global queues (one per priority) are concurrent queues
// with nothing but the pool behind them; the main queue is serial and drained on the main
// thread (MainQueue.h).
//
// sync and syncBarrier run the block on the CALLING thread once the queue is its turn, and
// exceptions from it propagate to the caller, with the queue released. Blocks run
// asynchronously must not throw: an escaping exception is logged and ends the process.
// sync onto a queue the calling thread is already running (directly or through target queues)
// is a caller bug that would deadlock: it aborts with a message. Suspension holds back blocks
// not yet started; the global queues ignore it. All members are thread-safe.
class Queue : public Object {
public:
  static QueueRef createSerial(const QString& label);
  static QueueRef createConcurrent(const QString& label);
  static QueueRef global(Priority priority = Priority::Default);
  static QueueRef main();

  // The innermost queue whose block the calling thread runs (nested syncs stack up); nullptr
  // on a thread running none. Valid while that block runs.
  static Queue* current();

  const QString& label() const { return label_; }
  virtual bool isSerial() const = 0;
  // The pool priority this queue's blocks run at.
  virtual Priority priority() const { return Priority::Default; }

  void async(Block block) { submit(std::move(block), nullptr, false); }
  void asyncBarrier(Block block) { submit(std::move(block), nullptr, true); }
  // Submits block once `when` passes by the process clock; never for Time::distantFuture().
  void after(Time when, Block block);

  virtual void sync(Block block) = 0;
  virtual void syncBarrier(Block block) = 0;

  // Runs fn(0) … fn(iterations - 1) and returns when all ran: side by side on a concurrent
  // queue (the calling thread helps), in order through sync on a serial one. fn must not
  // throw; an exception ends the process, as the other iterations still use fn.
  template <class F>
  void apply(size_t iterations, F&& fn) {
    using Fn = std::remove_reference_t<F>;
    applyFunction(
        iterations, [](void* f, size_t index) { (*static_cast<Fn*>(f))(index); },
        const_cast<void*>(static_cast<const void*>(std::addressof(fn))));
  }

protected:
  explicit Queue(QString label, int initialSuspendCount = 0);

  // Enqueues one block. group, when set, was entered by the caller and is left after the block
  // ran. Barriers matter only on concurrent queues.
  virtual void submit(Block block, Group* group, bool isBarrier) = 0;
  // A block started by this queue through the pool finished (Pool::Task::owner).
  virtual void taskFinished(bool isBarrier) {}

  // Aborts when the calling thread is running this queue's block (sync would deadlock).
  void checkNotCurrent(const char* operation) const;

private:
  friend class Group;
  friend class Pool;

  void applyFunction(size_t iterations, void (*work)(void*, size_t), void* function);

  const QString label_;
};

}  // namespace dispatch
