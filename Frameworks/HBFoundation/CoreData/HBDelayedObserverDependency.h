// HBDelayedObserverDependency: an observer dependency whose call waits for a pending-action
// moment of its context.
#pragma once

#include "HBFoundation/CoreData/HBObserverDependency.h"

#include <cstdint>

class HBManagedObjectContext;

// idle → pending (fire queues one delayed block) → idle (the block ran the call). Any number of
// fires before the moment make one call. A block that finds the observer gone or the context
// disposing does nothing and leaves the dependency pending, which is harmless: it is dead.
class HBDelayedObserverDependency : public HBObserverDependency {
  HB_OBJECT(HBDelayedObserverDependency, HBObserverDependency)
public:
  Ref<HBDelayedObserverDependency> initWithObserverSelectorManagedObjectContextMomentRestriction(
      const Id& observer, SEL selector, HBManagedObjectContext* context, int32_t momentRestriction);

  void fire() override;
  void dispose() override;  // also drops the context

  Ref<HBManagedObjectContext> managedObjectContext() const;
  int32_t momentRestriction() const { return momentRestriction_; }
  bool isPending() const { return isPending_; }

protected:
  // Out of line: the context is forward-declared.
  HBDelayedObserverDependency();
  ~HBDelayedObserverDependency() override;

private:
  Ref<HBManagedObjectContext> managedObjectContext_;
  int32_t momentRestriction_ = 0;
  bool isPending_ = false;
};
