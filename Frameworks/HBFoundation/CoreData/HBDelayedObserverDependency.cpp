// HBDelayedObserverDependency: queuing the observer's call for a pending-action moment.
#include "HBFoundation/CoreData/HBDelayedObserverDependency.h"

#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDelayedObserverDependency, HBObserverDependency) {}

HBDelayedObserverDependency::HBDelayedObserverDependency() = default;
HBDelayedObserverDependency::~HBDelayedObserverDependency() = default;

Ref<HBDelayedObserverDependency> HBDelayedObserverDependency::initWithObserverSelectorManagedObjectContextMomentRestriction(
    const Id& observer, SEL selector, HBManagedObjectContext* context, int32_t momentRestriction) {
  if (!super::initWithObserverSelector(observer, selector)) return nullptr;
  managedObjectContext_ = context;
  momentRestriction_ = momentRestriction;
  return this;
}

void HBDelayedObserverDependency::fire() {
  if (isPending_ || !managedObjectContext_) return;
  isPending_ = true;
  managedObjectContext_->delayedPerformWithMomentRestrictionBlock(
      momentRestriction_, [self = Ref<HBDelayedObserverDependency>(this)] {
        if (!self->observer() || !self->managedObjectContext_ || self->managedObjectContext_->isDisposing()) return;
        self->isPending_ = false;
        self->callObserver();
      });
}

void HBDelayedObserverDependency::dispose() {
  super::dispose();
  managedObjectContext_ = nullptr;
}

Ref<HBManagedObjectContext> HBDelayedObserverDependency::managedObjectContext() const { return managedObjectContext_; }
