// HBDispatchGroup: creation, waiting and completion blocks.
#include "HBFoundation/GCD/HBDispatchGroup.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/GCD/HBDispatchTimer.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchGroup, HBDispatchObject) {}

Ref<HBDispatchGroup> HBDispatchGroup::init() {
  dispatch::GroupRef group = dispatch::Group::create();
  if (!group) return nullptr;
  initWithUnderlyingObject(std::move(group));
  return this;
}

bool HBDispatchGroup::waitForCompletionWithTimeoutUseWallTime(double timeout, bool useWallTime) {
  const int64_t nanoseconds = HBDispatchNanosecondsFromSeconds(timeout);
  return underlyingGroup()->wait(useWallTime ? dispatch::Time::afterWall(nanoseconds)
                                             : dispatch::Time::afterHost(nanoseconds));
}

bool HBDispatchGroup::waitWithTimeout(double seconds) {
  if (seconds < 0) return underlyingGroup()->wait(dispatch::Time::distantFuture());
  return waitForCompletionWithTimeoutUseWallTime(seconds, false);
}

void HBDispatchGroup::onCompletionDispatchBlockOnQueue(dispatch::Block block, const Ref<HBDispatchQueue>& queue) {
  underlyingGroup()->notify(dispatch::QueueRef(queue->underlyingQueue()), std::move(block));
}
