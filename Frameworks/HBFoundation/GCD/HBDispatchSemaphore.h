// HBDispatchSemaphore: the object wrapper of a counting dispatch semaphore.
#pragma once

#include "HBFoundation/GCD/HBDispatchObject.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"

// Any thread. A wait blocks the calling thread; on a pool thread it counts as blocked, so the
// pool may grow, but waiting for outside events belongs in a source.
class HBDispatchSemaphore : public HBDispatchObject {
  HB_OBJECT(HBDispatchSemaphore, HBDispatchObject)
public:
  // Nil for a negative value.
  Ref<HBDispatchSemaphore> initWithInitialValue(int64_t value);

  // YES when signalled before the time-out (seconds from now, wall or host clock) passed.
  bool waitWithTimeoutUseWallTime(double timeout, bool useWallTime);
  void waitForever();
  // YES when a waiting thread was woken.
  bool signal() { return underlyingSemaphore()->signal(); }

  dispatch::Semaphore* underlyingSemaphore() const { return static_cast<dispatch::Semaphore*>(impl_.get()); }

protected:
  HBDispatchSemaphore() = default;
};
