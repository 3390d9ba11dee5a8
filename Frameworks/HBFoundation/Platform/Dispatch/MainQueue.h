// MainQueue: the serial queue drained on the main thread, and the hooks that bind it to an
// event loop.
#pragma once

#include "HBFoundation/Platform/Dispatch/Queue.h"

#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace dispatch {

class Gate;

// A mutex-guarded FIFO that only the main thread drains. The core knows no event loop: when
// the first block enters an empty FIFO it rings the doorbell, a hook that must arrange for
// drainMainQueue() to be called on the main thread soon (bindMainQueueToQtEventLoop() installs
// one that posts an event). A drain runs the blocks that were queued when it began; later ones
// ring again, so the event loop gets its turn between them. Drains do not nest: a nested event
// loop inside a main-queue block leaves the FIFO for the outer drain.
//
// sync from another thread waits until the main thread has run the block there, and rethrows
// what it threw. sync from the main thread itself would never return: it aborts. Blocks run
// with Queue::current() == this main queue.
class MainQueue final : public Queue {
public:
  static MainQueue& shared();

  bool isSerial() const override { return true; }
  void sync(Block block) override;
  void syncBarrier(Block block) override { sync(std::move(block)); }

  // The doorbell is called with the FIFO's lock held, from any thread: it must only post (a
  // doorbell that drains or submits deadlocks). nullptr removes it; blocks then wait for the
  // next doorbell or an explicit drain. Installing one while blocks wait rings it at once.
  // Returns the doorbell replaced, so a temporary one can be undone.
  std::function<void()> setDoorbell(std::function<void()> doorbell);
  void drain();  // main thread only

protected:
  void submit(Block block, Group* group, bool isBarrier) override;
  void resumed() override;

private:
  struct Item {
    Block block;
    Group* group = nullptr;
    Gate* done = nullptr;                // a sync caller waiting for the block to have run
    std::exception_ptr* error = nullptr;  // where that caller wants an exception
  };

  MainQueue();
  void ringLocked();
  void runItem(Item& item);

  std::mutex mutex_;
  std::deque<Item> items_;          // all guarded by mutex_
  std::function<void()> doorbell_;
  bool isRung_ = false;             // a drain is on its way; no need to ring again
  bool isDraining_ = false;
};

// True on the process's main thread (the one that entered main()).
bool isMainThread();

// Replaces the main queue's doorbell and returns the previous one (see MainQueue::setDoorbell).
std::function<void()> setMainQueueDoorbell(std::function<void()> doorbell);

// Runs the main queue's waiting blocks; the doorbell's handler calls it on the main thread.
void drainMainQueue();

// Installs a doorbell that posts one event to a main-thread QObject whose handler drains the
// main queue. Needs the QCoreApplication; call on the main thread. Calling it again puts this
// doorbell back after another was installed.
// A run-loop layer may later replace the doorbell (setMainQueueDoorbell) to hold drains in
// some modes.
void bindMainQueueToQtEventLoop();

}  // namespace dispatch
