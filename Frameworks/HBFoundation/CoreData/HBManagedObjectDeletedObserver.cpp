// HBManagedObjectDeletedObserver: watching a context's change notifications for deleted objects.
#include "HBFoundation/CoreData/HBManagedObjectDeletedObserver.h"

#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/GCD/HBDispatchNotificationObserver.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBManagedObjectDeletedObserver, HBDispatchObserver) {}

HBManagedObjectDeletedObserver::HBManagedObjectDeletedObserver() = default;
HBManagedObjectDeletedObserver::~HBManagedObjectDeletedObserver() = default;

Ref<HBManagedObjectDeletedObserver> HBManagedObjectDeletedObserver::initWithObjects(const Ref<NSArray>& objects) {
  if (!super::initWithDispatchQueueDispatchKind(HBDispatchQueue::mainQueue(), HBDispatchKindSynchronous)) return nullptr;
  observedObjects_ = NSMutableSet::set();
  for (const Id& object : NS::enumerable(objects)) {
    observedObjects_->addObject(object);
    if (!managedObjectContext_) {
      if (const Ref<HBManagedObject> managedObject = object.as<HBManagedObject>())
        managedObjectContext_ = managedObject->hbManagedObjectContext();
    }
  }
  return this;
}

Ref<NSSet> HBManagedObjectDeletedObserver::observedObjects() const { return observedObjects_->copy().as<NSSet>(); }

void HBManagedObjectDeletedObserver::startObservingWithUpdateBlock(UpdateBlock block) {
  ensureObjectsObserver();
  updateBlock_ = std::move(block);
}

void HBManagedObjectDeletedObserver::ensureObjectsObserver() {
  if (mocObserver_ || disposed_) return;
  const WeakRef<HBManagedObjectDeletedObserver> weakSelf(this);
  mocObserver_ = NSNotificationCenter::defaultCenter()->addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
      NSManagedObjectContextObjectsDidChangeNotification.string(), managedObjectContext_, nullptr, true,
      [weakSelf](Ref<NSNotification> notification) {
        if (const Ref<HBManagedObjectDeletedObserver> self = weakSelf.lock())
          self->updateForManagedObjectContextObjectsDidChange(notification->userInfo());
      });
}

void HBManagedObjectDeletedObserver::updateForManagedObjectContextObjectsDidChange(const Ref<NSDictionary>& userInfo) {
  if (disposed_ || !userInfo) return;
  const Id deleted = userInfo->objectForKey(NSDeletedObjectsKey.string());
  if (!deleted || !observedObjects_->count()) return;
  const Ref<NSMutableSet> reported = NSMutableSet::set();
  for (const Id& object : NS::enumerable(deleted)) {
    if (observedObjects_->containsObject(object)) reported->addObject(object);
  }
  if (!reported->count()) return;
  // No longer watched: a later notification listing them again reports nothing.
  observedObjects_->minusSet(reported);
  if (const UpdateBlock block = updateBlock_) block(reported);
}

void HBManagedObjectDeletedObserver::disable() {
  if (mocObserver_) mocObserver_->disable();
  super::disable();
}

void HBManagedObjectDeletedObserver::enable() {
  if (mocObserver_) mocObserver_->enable();
  super::enable();
}

void HBManagedObjectDeletedObserver::disposeObjectsObserver() {
  if (const Ref<HBDispatchNotificationObserver> observer = std::exchange(mocObserver_, nullptr)) observer->dispose();
}

void HBManagedObjectDeletedObserver::dispose() {
  disposeObjectsObserver();
  UpdateBlock taken = std::move(updateBlock_);
  updateBlock_ = nullptr;
  disposed_ = true;
  super::dispose();
  // `taken` goes here, after the state is settled: its captures may dispose other observers.
}
