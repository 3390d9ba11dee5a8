// HBRunLoopSemaphore: signalling through the run loop and waiting by running it.
#include "HBFoundation/GCD/HBRunLoopSemaphore.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBRunLoopSemaphore, NSObject) {}

Ref<HBRunLoopSemaphore> HBRunLoopSemaphore::init() {
  _runLoop = NSRunLoop::currentRunLoop();
  thread_ = NSCurrentThreadID();
  return this;
}

void HBRunLoopSemaphore::signal() {
  if (NSCurrentThreadID() == thread_ && !_isRunning.load()) {
    _isComplete.store(true);  // the waiter itself, before waiting: nothing runs the loop yet
    return;
  }
  // Handing the block to the loop also wakes it.
  _runLoop->performOnThread([self = Ref<HBRunLoopSemaphore>(this)] { self->complete(); },
                            {NSDefaultRunLoopMode.string()}, false);
}

void HBRunLoopSemaphore::complete() {
  _isComplete.store(true);
  _runLoop->stop();
}

bool HBRunLoopSemaphore::waitWithTimeout(double timeout) {
  if (_isComplete.load()) return true;
  _isRunning.store(true);
  const Ref<NSDate> deadline = NSDate::dateWithTimeIntervalSinceNow(timeout);
  const Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  // The run loop counts a date as reached a microsecond early (dates are doubles); the same
  // margin here, or a date a rounding error ahead would be run for again and again.
  while (!_isComplete.load() && deadline->timeIntervalSinceNow() > 1e-6) {
    loop->runModeBeforeDate(NSDefaultRunLoopMode.string(), deadline);
  }
  return _isComplete.load();
}

void HBRunLoopSemaphore::wait() {
  _isRunning.store(true);
  const Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  while (!_isComplete.load()) {
    loop->runModeBeforeDate(NSDefaultRunLoopMode.string(), NSDate::dateWithTimeIntervalSinceNow(1000));
  }
}
