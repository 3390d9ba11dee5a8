// HBDispatchNotificationObserver: forwarding, the delivery guard and dispose.
#include "HBFoundation/GCD/HBDispatchNotificationObserver.h"

#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchNotificationObserver, HBDispatchObserver) {
  HB_METHOD(b, "forwardNotification:", HBDispatchNotificationObserver, forwardNotification);
}

Ref<HBDispatchNotificationObserver> HBDispatchNotificationObserver::
    initWithDispatchQueueObserverBlockDispatchKindNotificationCenter(const ProtoRef<HBDispatchQueueing>& queue,
                                                                     Block block, HBDispatchKind kind,
                                                                     const Ref<NSNotificationCenter>& center) {
  if (!super::initWithDispatchQueueDispatchKind(queue, kind)) return nullptr;
  observerBlock_ = std::move(block);
  notificationCenter_ = center;
  return this;
}

HBDispatchNotificationObserver::Block HBDispatchNotificationObserver::observerBlock() {
  Block block;
  synchronouslyOnInternalQueue([&] { block = observerBlock_; });
  return block;
}

void HBDispatchNotificationObserver::forwardNotification(Ref<NSNotification> notification) {
  if (isDisabled()) return;
  deliver([self = Ref<HBDispatchNotificationObserver>(this), notification = std::move(notification)] {
    // Read now, not when the notification was posted: a dispose in between wins.
    if (const Block block = self->observerBlock()) block(notification);
  });
}

void HBDispatchNotificationObserver::dispose() {
  Block taken;
  synchronouslyOnInternalQueue([&] { std::swap(taken, observerBlock_); });
  if (taken && notificationCenter_) notificationCenter_->removeObserver(Id(this));
  super::dispose();
  // `taken` goes here, outside the internal queue: its captures may dispose other observers.
}
