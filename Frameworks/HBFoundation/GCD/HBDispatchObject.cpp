// HBDispatchObject: suspension, the disabled flag and the target queue of a wrapper.
#include "HBFoundation/GCD/HBDispatchObject.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchObject, NSObject) {}

Ref<HBDispatchObject> HBDispatchObject::initWithUnderlyingObject(dispatch::ObjectRef<dispatch::Object> object) {
  impl_ = std::move(object);
  return this;
}

void HBDispatchObject::suspend() { impl_->suspend(); }

void HBDispatchObject::resume() { impl_->resume(); }

void HBDispatchObject::disable() {
  // Sent to ourselves, so that a subclass's own suspend takes part.
  if ((isDisabled_.fetch_or(1) & 1) == 0) suspend();
}

void HBDispatchObject::enable() {
  if (isDisabled_.exchange(0) == 1) resume();
}

Ref<HBDispatchQueue> HBDispatchObject::targetQueue() const { return targetQueue_.load().as<HBDispatchQueue>(); }

void HBDispatchObject::setTargetQueue(const Ref<HBDispatchQueue>& queue) {
  targetQueue_.store(queue);
  impl_->setTargetQueue(queue ? dispatch::QueueRef(queue->underlyingQueue()) : dispatch::QueueRef());
}
