// HBManagedObjectDeletedObserver: reports the deletion of given managed objects.
#pragma once

#include "HBFoundation/GCD/HBDispatchObserver.h"

#include <functional>

class HBDispatchNotificationObserver;
class HBManagedObjectContext;
class NSArray;
class NSDictionary;
class NSMutableSet;
class NSSet;

// Watches the objects-did-change notifications of the objects' context (delivered on the main
// queue, synchronously) and calls the block with the watched objects that the notification
// lists as deleted; each is reported once and then no longer watched. Created → observing →
// disposed. Main queue. The owner keeps it and disposes it; the notification observer holds it
// weakly.
class HBManagedObjectDeletedObserver : public HBDispatchObserver {
  HB_OBJECT(HBManagedObjectDeletedObserver, HBDispatchObserver)
public:
  using UpdateBlock = std::function<void(const Ref<NSSet>& deletedObjects)>;

  // The context is the one of any of the objects.
  Ref<HBManagedObjectDeletedObserver> initWithObjects(const Ref<NSArray>& objects);

  void startObservingWithUpdateBlock(UpdateBlock block);
  void ensureObjectsObserver();
  void updateForManagedObjectContextObjectsDidChange(const Ref<NSDictionary>& userInfo);
  void disable() override;
  void enable() override;
  void dispose() override;

  Ref<NSSet> observedObjects() const;
  Ref<HBManagedObjectContext> managedObjectContext() const { return managedObjectContext_; }

protected:
  HBManagedObjectDeletedObserver();
  ~HBManagedObjectDeletedObserver() override;

private:
  void disposeObjectsObserver();

  Ref<NSMutableSet> observedObjects_;  // still watched
  Ref<HBManagedObjectContext> managedObjectContext_;
  Ref<HBDispatchNotificationObserver> mocObserver_;
  UpdateBlock updateBlock_;
  bool disposed_ = false;
};
