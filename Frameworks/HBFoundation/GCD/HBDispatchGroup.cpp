// HBDispatchGroup: creation and waiting.
#include "HBFoundation/GCD/HBDispatchGroup.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchGroup, HBDispatchObject) {}

Ref<HBDispatchGroup> HBDispatchGroup::init() {
  initWithUnderlyingObject(dispatch::Group::create());
  return this;
}

bool HBDispatchGroup::waitWithTimeout(double seconds) {
  const dispatch::Time deadline =
      seconds < 0 ? dispatch::Time::distantFuture() : dispatch::Time::afterHost(int64_t(seconds * 1e9));
  return underlyingGroup()->wait(deadline);
}
