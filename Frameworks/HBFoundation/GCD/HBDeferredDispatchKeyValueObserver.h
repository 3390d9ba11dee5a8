// HBDeferredDispatchKeyValueObserver: collects key-value changes and delivers them at once.
#pragma once

#include "HBFoundation/GCD/HBDispatchKeyValueObserver.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"

#include <cstdint>
#include <functional>

class HBManagedObjectContext;

// Every accepted change adds its object and key path to two sets; the first change of a
// batch schedules one delivery, which calls the block once with both sets (they do not pair
// objects with key paths): without a context on the next turn of the delivery queue, with one
// at the first pending-action moment of the context that the restriction allows. A change that arrives while
// the delivery runs starts a new batch. The changes reach it synchronously on the delivery
// queue, where the sets and the pending flag live; the delivery queue should be serial.
class HBDeferredDispatchKeyValueObserver : public HBDispatchKeyValueObserver {
  HB_OBJECT(HBDeferredDispatchKeyValueObserver, HBDispatchKeyValueObserver)
public:
  using Block = NSObject::HBDeferredKeyValueObserverBlock;
  using FilterBlock = std::function<bool(const QString& keyPath, const Id& object)>;

  // Registers with no options. With no queue the context's queue delivers; with neither the
  // observer is disposed from the start.
  Ref<HBDeferredDispatchKeyValueObserver> initWithDispatchQueueManagedObjectContextMomentRestrictionObserverBlockObservedObjectsKeyPaths(
      const ProtoRef<HBDispatchQueueing>& queue, const Ref<HBManagedObjectContext>& context, int32_t momentRestriction,
      Block block, const Id& observedObjects, const Id& keyPaths);
  // No context; restriction 1.
  Ref<HBDeferredDispatchKeyValueObserver> initWithDispatchQueueObserverBlockObservedObjectsKeyPaths(
      const ProtoRef<HBDispatchQueueing>& queue, Block block, const Id& observedObjects, const Id& keyPaths);

  // On the delivery queue: collects the change unless the filter refuses it.
  void didObserveKeyPathOfObject(const QString& keyPath, const Id& object);
  // After dispose nothing more is delivered, also not a batch already scheduled.
  void dispose() override;

  FilterBlock filterBlock();  // a change it answers false for is neither collected nor scheduled
  void setFilterBlock(FilterBlock filterBlock);
  // The pending-action moment restriction (HBPerformMoment values).
  int32_t momentRestriction() const { return momentRestriction_; }
  Ref<HBManagedObjectContext> managedObjectContext() const;

protected:
  // Out of line: the context is forward-declared.
  HBDeferredDispatchKeyValueObserver();
  ~HBDeferredDispatchKeyValueObserver() override;

private:
  void deliverBatch();

  Block deferredBlock_;     // on the internal queue only
  FilterBlock filterBlock_;  // on the internal queue only
  // On the delivery queue only: made on first use, nil after each delivery.
  Ref<NSMutableSet> objects_;
  Ref<NSMutableSet> keyPaths_;
  bool isPending_ = false;  // a delivery is scheduled
  int32_t momentRestriction_ = 1;
  Ref<HBManagedObjectContext> managedObjectContext_;  // delivers at its moments when set
};
