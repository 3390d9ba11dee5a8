// HBDispatchObserver: the delivery queue, the disable count and dispose on the internal queue.
#include "HBFoundation/GCD/HBDispatchObserver.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_PROTOCOL(HBObserving, "HBObserving");

HB_IMPLEMENT_CLASS(HBDispatchObserver, NSObject) { b.adopts(HBObserving::protocolObject()); }

Ref<HBDispatchObserver> HBDispatchObserver::initWithDispatchQueueDispatchKind(const ProtoRef<HBDispatchQueueing>& queue,
                                                                              HBDispatchKind kind) {
  if (!super::init()) return nullptr;
  dispatchQueue_ = queue;
  dispatchKind_ = kind;
  internalQueue_ = HBDispatchQueue::serialDispatchQueueWithLabel(u"HBDispatchObserver_internal"_qs);
  return this;
}

void HBDispatchObserver::dealloc() {
  // The full dynamic type is still here, so a subclass's dispose takes part.
  dispose();
  super::dealloc();
}

void HBDispatchObserver::synchronouslyOnInternalQueue(HB::FunctionRef<void()> body) {
  internalQueue_->synchronouslyDispatchBlock([body] { body(); });
}

void HBDispatchObserver::dispose() {
  ProtoRef<HBDispatchQueueing> queue;
  synchronouslyOnInternalQueue([&] { std::swap(queue, dispatchQueue_); });
  // The queue is let go outside the internal queue: it may be the last reference.
}

void HBDispatchObserver::disable() {
  synchronouslyOnInternalQueue([&] { ++disableCount_; });
}

void HBDispatchObserver::enable() {
  synchronouslyOnInternalQueue([&] { --disableCount_; });
}

bool HBDispatchObserver::isDisposed() { return !dispatchQueue(); }

bool HBDispatchObserver::isDisabled() {
  bool disabled = false;
  synchronouslyOnInternalQueue([&] { disabled = disableCount_ != 0; });
  return disabled;
}

ProtoRef<HBDispatchQueueing> HBDispatchObserver::dispatchQueue() {
  ProtoRef<HBDispatchQueueing> queue;
  synchronouslyOnInternalQueue([&] { queue = dispatchQueue_; });
  return queue;
}

void HBDispatchObserver::deliver(dispatch::Block block) {
  if (const ProtoRef<HBDispatchQueueing> queue = dispatchQueue()) {
    queue->withDispatchKindDispatchBlock(dispatchKind_, std::move(block));
  }
}
