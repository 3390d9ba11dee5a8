// HBDispatchObject: the object wrapper of a dispatch object (queue, source, group, semaphore).
#pragma once

#include "HBFoundation/Platform/Dispatch/Object.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <atomic>
#include <cstdint>

class HBDispatchQueue;

// Holds the dispatch object strongly. The disabled flag changes only atomically: disable()
// suspends once however often it is called, enable() resumes only what disable() suspended.
// Any thread.
class HBDispatchObject : public NSObject {
  HB_OBJECT(HBDispatchObject, NSObject)
public:
  Ref<HBDispatchObject> initWithUnderlyingObject(dispatch::ObjectRef<dispatch::Object> object);

  virtual void suspend();
  virtual void resume();
  void disable();
  void enable();
  bool isDisabled() const { return (isDisabled_.load() & 1) != 0; }

  void setTargetQueue(const Ref<HBDispatchQueue>& queue);
  Ref<HBDispatchQueue> targetQueue() const;

  // The dispatch object's context pointer, not held by the wrapper.
  void* context() const { return impl_->context(); }
  void setContext(void* context) { impl_->setContext(context); }
  void setFinalizerFunction(void (*finalizer)(void*)) { impl_->setFinalizer(finalizer); }

  dispatch::Object* underlyingObject() const { return impl_.get(); }

protected:
  HBDispatchObject() = default;
  dispatch::ObjectRef<dispatch::Object> impl_;
  std::atomic<uint8_t> isDisabled_{0};

private:
  AtomicRef<NSObject> targetQueue_;  // an HBDispatchQueue; typed loosely to keep this header light
};
