// HBDeferredDispatchKeyValueObserver: collecting, filtering and the one delivery per batch.
#include "HBFoundation/GCD/HBDeferredDispatchKeyValueObserver.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDeferredDispatchKeyValueObserver, HBDispatchKeyValueObserver) {}

HBDeferredDispatchKeyValueObserver::HBDeferredDispatchKeyValueObserver() = default;
HBDeferredDispatchKeyValueObserver::~HBDeferredDispatchKeyValueObserver() = default;

Ref<HBDeferredDispatchKeyValueObserver> HBDeferredDispatchKeyValueObserver::
    initWithDispatchQueueObserverBlockObservedObjectsKeyPaths(const ProtoRef<HBDispatchQueueing>& queue, Block block,
                                                              const Id& observedObjects, const Id& keyPaths) {
  return initWithDispatchQueueManagedObjectContextMomentRestrictionObserverBlockObservedObjectsKeyPaths(
      queue, nullptr, HBPerformMomentIntermediate, std::move(block), observedObjects, keyPaths);
}

Ref<HBDeferredDispatchKeyValueObserver> HBDeferredDispatchKeyValueObserver::
    initWithDispatchQueueManagedObjectContextMomentRestrictionObserverBlockObservedObjectsKeyPaths(
        const ProtoRef<HBDispatchQueueing>& givenQueue, const Ref<HBManagedObjectContext>& context,
        int32_t momentRestriction, Block block, const Id& observedObjects, const Id& keyPaths) {
  const ProtoRef<HBDispatchQueueing> queue = givenQueue || !context ? givenQueue : context->dispatchQueue();
  managedObjectContext_ = context;
  momentRestriction_ = momentRestriction;
  // The base block runs on the delivery queue while the base's delivery holds this observer.
  auto forward = [this](const QString& keyPath, const Id& object, const Ref<NSDictionary>&) {
    didObserveKeyPathOfObject(keyPath, object);
  };
  deferredBlock_ = std::move(block);
  if (!super::initWithDispatchQueueObserverBlockDispatchKindObservedObjectsKeyPathsOptions(
          queue, forward, HBDispatchKindSynchronous, observedObjects, keyPaths, NSKeyValueObservingOptions(0))) {
    return nullptr;
  }
  return this;
}

HBDeferredDispatchKeyValueObserver::FilterBlock HBDeferredDispatchKeyValueObserver::filterBlock() {
  FilterBlock filter;
  synchronouslyOnInternalQueue([&] { filter = filterBlock_; });
  return filter;
}

void HBDeferredDispatchKeyValueObserver::setFilterBlock(FilterBlock filterBlock) {
  synchronouslyOnInternalQueue([&] { std::swap(filterBlock_, filterBlock); });
}

void HBDeferredDispatchKeyValueObserver::didObserveKeyPathOfObject(const QString& keyPath, const Id& object) {
  bool isObserving = false;
  FilterBlock filter;
  synchronouslyOnInternalQueue([&] {
    isObserving = bool(deferredBlock_);
    filter = filterBlock_;
  });
  if (!isObserving || (filter && !filter(keyPath, object))) return;
  if (!objects_) objects_ = NSMutableSet::set();
  if (!keyPaths_) keyPaths_ = NSMutableSet::set();
  objects_->addObject(object);
  keyPaths_->addObject(Id(keyPath));
  if (isPending_) return;
  const ProtoRef<HBDispatchQueueing> queue = dispatchQueue();
  if (!queue) return;
  isPending_ = true;
  if (managedObjectContext_) {
    managedObjectContext_->delayedPerformWithMomentRestrictionBlock(
        momentRestriction_, [self = Ref<HBDeferredDispatchKeyValueObserver>(this)] { self->deliverBatch(); });
    return;
  }
  queue->asynchronouslyDispatchBlock([self = Ref<HBDeferredDispatchKeyValueObserver>(this)] { self->deliverBatch(); });
}

void HBDeferredDispatchKeyValueObserver::deliverBatch() {
  const Ref<NSSet> objects = std::exchange(objects_, nullptr);
  const Ref<NSSet> keyPaths = std::exchange(keyPaths_, nullptr);
  isPending_ = false;
  Block block;
  synchronouslyOnInternalQueue([&] { block = deferredBlock_; });
  if (block && objects && keyPaths) block(keyPaths, objects);
}

void HBDeferredDispatchKeyValueObserver::dispose() {
  Block takenBlock;
  FilterBlock takenFilter;
  synchronouslyOnInternalQueue([&] {
    std::swap(takenBlock, deferredBlock_);
    std::swap(takenFilter, filterBlock_);
  });
  // The collected sets belong to the delivery queue; a scheduled delivery empties them and,
  // finding no block, calls nothing.
  super::dispose();
  // The taken blocks go here, outside the internal queue.
}

Ref<HBManagedObjectContext> HBDeferredDispatchKeyValueObserver::managedObjectContext() const {
  return managedObjectContext_;
}
