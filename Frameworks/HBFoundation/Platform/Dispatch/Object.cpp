// Object: reference counting, counted suspension and the finalizer of dispatch objects.
#include "HBFoundation/Platform/Dispatch/Object.h"

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"

namespace dispatch {

Object::Object(int initialSuspendCount) : suspendCount_(initialSuspendCount) {}

Object::~Object() = default;

void Object::suspend() {
  if (!isSuspendable()) return;
  if (suspendCount_.fetch_add(1, std::memory_order_acq_rel) == 0) suspended();
}

void Object::resume() {
  if (!isSuspendable()) return;
  const int previous = suspendCount_.fetch_sub(1, std::memory_order_acq_rel);
  HB_DISPATCH_ASSERT(previous > 0, "resume() without a matching suspend() (over-resume)");
  if (previous == 1) resumed();
}

void Object::setTargetQueue(QueueRef queue) {
  std::lock_guard lock(targetMutex_);
  target_ = std::move(queue);
  targetChanged(target_);
}

QueueRef Object::targetQueue() const {
  std::lock_guard lock(targetMutex_);
  return target_;
}

void Object::destroy() noexcept {
  void (*finalizer)(void*) = finalizer_.load(std::memory_order_acquire);
  void* context = context_.load(std::memory_order_acquire);
  QueueRef target = finalizer ? targetQueue() : QueueRef();
  delete this;
  if (!finalizer) return;
  if (!target) target = Queue::global();
  target->async([finalizer, context] { finalizer(context); });
}

}  // namespace dispatch
