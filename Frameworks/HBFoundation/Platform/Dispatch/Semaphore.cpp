// Semaphore: units under a mutex, timed waits kept by the timer thread.
#include "HBFoundation/Platform/Dispatch/Semaphore.h"

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"

namespace dispatch {

SemaphoreRef Semaphore::create(int64_t value) {
  HB_DISPATCH_ASSERT(value >= 0, "Semaphore::create() with a negative value");
  return SemaphoreRef::adopt(new Semaphore(value));
}

bool Semaphore::signal() {
  std::lock_guard lock(mutex_);
  ++value_;
  if (waiters_ == 0) return false;
  signalled_.notify_one();  // under the lock: the semaphore may go once a waiter returns
  return true;
}

bool Semaphore::wait(Time deadline) {
  std::unique_lock lock(mutex_);
  ++waiters_;
  const bool taken = waitUntil(lock, signalled_, deadline, *this, [this] { return value_ > 0; });
  --waiters_;
  if (taken) --value_;
  return taken;
}

}  // namespace dispatch
