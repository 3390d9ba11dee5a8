// NSObject(HBDispatchExtensions): factories of key-value observers delivering on a queue.
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/GCD/HBDeferredDispatchKeyValueObserver.h"
#include "HBFoundation/GCD/HBDispatchKeyValueObserver.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"

namespace {

uint64_t elementCountOf(const Id& enumerable) { return enumerable ? enumerable->elementCount() : 0; }

ProtoRef<HBDispatchQueueing> queueOrMainQueue(const ProtoRef<HBDispatchQueueing>& queue) {
  return queue ? queue : ProtoRef<HBDispatchQueueing>(HBDispatchQueue::mainQueue());
}

}  // namespace

Ref<HBDispatchKeyValueObserver> NSObject::addObserverForKeyPathsOptionsDispatchQueueDispatchKindUsingBlock(
    const Id& keyPaths, NSKeyValueObservingOptions options, const ProtoRef<HBDispatchQueueing>& queue,
    HBDispatchKind kind, HBKeyValueObserverBlock block) {
  return HBDispatchKeyValueObserver::alloc()->initWithDispatchQueueObserverBlockDispatchKindObservedObjectsKeyPathsOptions(
      queueOrMainQueue(queue), std::move(block), kind, Id(this), keyPaths, options);
}

Ref<HBDispatchKeyValueObserver> NSObject::addObserverForKeyPathsOptionsDispatchQueueSynchronouslyUsingBlock(
    const Id& keyPaths, NSKeyValueObservingOptions options, const ProtoRef<HBDispatchQueueing>& queue,
    bool synchronously, HBKeyValueObserverBlock block) {
  return addObserverForKeyPathsOptionsDispatchQueueDispatchKindUsingBlock(
      keyPaths, options, queue, HBDispatchKindFromSynchronously(synchronously), std::move(block));
}

Ref<HBDispatchKeyValueObserver> NSObject::addObserverForKeyPathOptionsDispatchQueueSynchronouslyUsingBlock(
    const QString& keyPath, NSKeyValueObservingOptions options, const ProtoRef<HBDispatchQueueing>& queue,
    bool synchronously, HBKeyValueObserverBlock block) {
  return addObserverForKeyPathsOptionsDispatchQueueSynchronouslyUsingBlock(Boxing<QString>::box(keyPath), options,
                                                                           queue, synchronously, std::move(block));
}

Ref<HBDispatchKeyValueObserver> NSObject::observeKeyPathsOfObjectsOptionsDispatchQueueDispatchKindUsingBlock(
    const Id& keyPaths, const Id& objects, NSKeyValueObservingOptions options,
    const ProtoRef<HBDispatchQueueing>& queue, HBDispatchKind kind, HBKeyValueObserverBlock block) {
  if (elementCountOf(keyPaths) == 0 || elementCountOf(objects) == 0) return nullptr;
  return HBDispatchKeyValueObserver::alloc()->initWithDispatchQueueObserverBlockDispatchKindObservedObjectsKeyPathsOptions(
      queueOrMainQueue(queue), std::move(block), kind, objects, keyPaths, options);
}

Ref<HBDispatchKeyValueObserver> NSObject::observeKeyPathsOfObjectsOptionsDispatchQueueSynchronouslyUsingBlock(
    const Id& keyPaths, const Id& objects, NSKeyValueObservingOptions options,
    const ProtoRef<HBDispatchQueueing>& queue, bool synchronously, HBKeyValueObserverBlock block) {
  return observeKeyPathsOfObjectsOptionsDispatchQueueDispatchKindUsingBlock(
      keyPaths, objects, options, queue, HBDispatchKindFromSynchronously(synchronously), std::move(block));
}

Ref<HBDeferredDispatchKeyValueObserver> NSObject::addDeferredObserverForKeyPathDispatchQueueUsingBlock(
    const QString& keyPath, const ProtoRef<HBDispatchQueueing>& queue, HBDeferredKeyValueObserverBlock block) {
  return addDeferredObserverForKeyPathsDispatchQueueUsingBlock(Boxing<QString>::box(keyPath), queue, std::move(block));
}

Ref<HBDeferredDispatchKeyValueObserver> NSObject::addDeferredObserverForKeyPathsDispatchQueueUsingBlock(
    const Id& keyPaths, const ProtoRef<HBDispatchQueueing>& queue, HBDeferredKeyValueObserverBlock block) {
  return deferredObserveKeyPathsOfObjectsDispatchQueueUsingBlock(keyPaths, Id(this), queue, std::move(block));
}

Ref<HBDeferredDispatchKeyValueObserver> NSObject::deferredObserveKeyPathsOfObjectsDispatchQueueUsingBlock(
    const Id& keyPaths, const Id& objects, const ProtoRef<HBDispatchQueueing>& queue,
    HBDeferredKeyValueObserverBlock block) {
  return HBDeferredDispatchKeyValueObserver::alloc()->initWithDispatchQueueObserverBlockObservedObjectsKeyPaths(
      queueOrMainQueue(queue), std::move(block), objects, keyPaths);
}

Ref<HBDeferredDispatchKeyValueObserver> NSObject::addDeferredObserverForKeyPathManagedObjectContextMomentRestrictionUsingBlock(
    const QString& keyPath, const Ref<HBManagedObjectContext>& context, int32_t momentRestriction,
    HBDeferredKeyValueObserverBlock block) {
  return addDeferredObserverForKeyPathsManagedObjectContextMomentRestrictionUsingBlock(
      Boxing<QString>::box(keyPath), context, momentRestriction, std::move(block));
}

Ref<HBDeferredDispatchKeyValueObserver> NSObject::addDeferredObserverForKeyPathsManagedObjectContextMomentRestrictionUsingBlock(
    const Id& keyPaths, const Ref<HBManagedObjectContext>& context, int32_t momentRestriction,
    HBDeferredKeyValueObserverBlock block) {
  return deferredObserveKeyPathsOfObjectsManagedObjectContextMomentRestrictionUsingBlock(keyPaths, Id(this), context,
                                                                                          momentRestriction, std::move(block));
}

Ref<HBDeferredDispatchKeyValueObserver> NSObject::deferredObserveKeyPathsOfObjectsManagedObjectContextMomentRestrictionUsingBlock(
    const Id& keyPaths, const Id& objects, const Ref<HBManagedObjectContext>& context, int32_t momentRestriction,
    HBDeferredKeyValueObserverBlock block) {
  // No queue: the context's own; a nil context leaves the observer without a queue (disposed).
  return HBDeferredDispatchKeyValueObserver::alloc()
      ->initWithDispatchQueueManagedObjectContextMomentRestrictionObserverBlockObservedObjectsKeyPaths(
          nullptr, context, momentRestriction, std::move(block), objects, keyPaths);
}
