// HBDispatchSemaphore: creation and waiting.
#include "HBFoundation/GCD/HBDispatchSemaphore.h"

#include "HBFoundation/GCD/HBDispatchTimer.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchSemaphore, HBDispatchObject) {}

Ref<HBDispatchSemaphore> HBDispatchSemaphore::initWithInitialValue(int64_t value) {
  if (value < 0) return nullptr;  // the platform makes none
  initWithUnderlyingObject(dispatch::Semaphore::create(value));
  return this;
}

bool HBDispatchSemaphore::waitWithTimeoutUseWallTime(double timeout, bool useWallTime) {
  const int64_t nanoseconds = HBDispatchNanosecondsFromSeconds(timeout);
  return underlyingSemaphore()->wait(useWallTime ? dispatch::Time::afterWall(nanoseconds)
                                                 : dispatch::Time::afterHost(nanoseconds));
}

void HBDispatchSemaphore::waitForever() { underlyingSemaphore()->wait(dispatch::Time::distantFuture()); }
