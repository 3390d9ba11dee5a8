// NSNotificationCenter(HBDispatchExtensions): notification observers delivering on a queue.
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"

#include "HBFoundation/GCD/HBDispatchNotificationObserver.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"

Ref<HBDispatchNotificationObserver> NSNotificationCenter::addObserverForNameObjectDispatchQueueDispatchKindUsingBlock(
    const QString& name, const Id& object, const ProtoRef<HBDispatchQueueing>& queue, HBDispatchKind kind,
    Block block) {
  const ProtoRef<HBDispatchQueueing> deliveryQueue = queue ? queue : ProtoRef<HBDispatchQueueing>(HBDispatchQueue::mainQueue());
  const Ref<HBDispatchNotificationObserver> observer =
      HBDispatchNotificationObserver::alloc()->initWithDispatchQueueObserverBlockDispatchKindNotificationCenter(
          deliveryQueue, std::move(block), kind, Ref<NSNotificationCenter>(this));
  addObserverMemberNameObject(observer.get(), &HBDispatchNotificationObserver::forwardNotification, name, object);
  return observer;
}

Ref<HBDispatchNotificationObserver> NSNotificationCenter::addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
    const QString& name, const Id& object, const ProtoRef<HBDispatchQueueing>& queue, bool synchronously,
    Block block) {
  return addObserverForNameObjectDispatchQueueDispatchKindUsingBlock(name, object, queue,
                                                                     HBDispatchKindFromSynchronously(synchronously),
                                                                     std::move(block));
}
