// NSManagedObjectContext(Invalidation): what a context does when a store leaves its
// coordinator.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"

#include <QDebug>

bool NSManagedObjectContext::isIDOfRemovedStore(const NSManagedObjectID* objectID) {
  if (!objectID) return false;
  const Ref<NSPersistentStore> store = objectID->persistentStore();
  return store && !store->persistentStoreCoordinator();
}

void NSManagedObjectContext::invalidateObjectsOfRemovedStore(const Ref<NSPersistentStore>& store) {
  assertQueue();
  std::vector<Ref<NSManagedObject>> objects;
  for (const Ref<NSManagedObject>& o : map_->all()) {
    if (o->objectID_->persistentStoreObject().get() == store.get()) objects.push_back(o);
  }
  if (objects.empty()) return;
  size_t dropped = 0;
  std::vector<Id> invalidated;
  for (const Ref<NSManagedObject>& o : objects) {
    NSManagedObject* p = o.get();
    const bool changed = o->isInserted_ || o->isUpdated_ || o->isDeleted_;
    for (objectgraph::ObjectSet* set :
         {&inserted_, &updated_, &deleted_, &pendingInserted_, &pendingUpdated_, &pendingDeleted_, &pendingUndeleted_}) {
      set->erase(p);
    }
    prepared_.erase(p);
    oldValues_.erase(p);
    deletedValues_.erase(p);
    if (changed) ++dropped;
    o->isInserted_ = o->isDeleted_ = false;
    o->turnIntoFault();
    invalidated.emplace_back(o);
  }
  // Nothing can save these changes any more; say so rather than lose them silently.
  if (dropped > 0) {
    qWarning().noquote() << QStringLiteral(
                                "NSManagedObjectContext: dropped the unsaved changes of %1 objects of the removed store %2")
                                .arg(dropped)
                                .arg(store->identifier());
  }
  updateHasChanges();
  NSNotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
      NSManagedObjectContextObjectsDidChangeNotification, Id(this),
      NSDictionary::of({{Id(QString(NSInvalidatedObjectsKey)), Id(NSSet::setWithVector(invalidated))}}));
}
