// HBRunLoopSemaphore: a one-waiter semaphore that keeps the waiting thread's run loop turning.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <atomic>
#include <cstdint>

class NSRunLoop;

// For code that must wait on the main thread (or any thread with a run loop) without blocking
// its run loop: the wait runs the loop in the default mode until signalled. Exactly one waiter,
// on the thread that made it; signal may come from any thread. Complete once signalled, for
// good.
class HBRunLoopSemaphore : public NSObject {
  HB_OBJECT(HBRunLoopSemaphore, NSObject)
public:
  Ref<HBRunLoopSemaphore> init();

  void signal();
  // YES when signalled before the time-out (seconds, by the process clock) passed.
  bool waitWithTimeout(double timeout);
  void wait();

  bool isComplete() const { return _isComplete.load(); }

protected:
  HBRunLoopSemaphore() = default;

private:
  void complete();

  std::atomic<bool> _isComplete{false};
  std::atomic<bool> _isRunning{false};  // a wait has started; never reset
  Ref<NSRunLoop> _runLoop;
  uint64_t thread_ = 0;  // the thread whose run loop _runLoop is
};
