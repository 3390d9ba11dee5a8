// NSManagedObject(HBExtensions): what the managed object layer asks of every managed object:
// its entity name and store-relative ID, snapshots, prefetching and batch faulting, store
// assignment and the root class's plain change notifications.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"

#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <cerrno>

QString NSManagedObject::entityName() const { return entity_ ? entity_->name() : QString(); }

QString NSManagedObject::storeRelativeObjectID() const {
  if (!objectID_) return QString();
  const QString path = objectID_->URIRepresentation()->path();
  return path.size() < 2 ? QString() : path.mid(1);
}

bool NSManagedObject::hasChangesInPersistentProperties() { return changedValues()->count() > 0; }

Ref<NSDictionary> NSManagedObject::snapshotValuesForKeys(const Id& keys) {
  const Ref<NSMutableDictionary> snapshot = NSMutableDictionary::dictionary();
  for (const Id& key : NS::enumerable(keys)) {
    const Id value = valueForKey(Boxing<QString>::unbox(key));
    snapshot->setObjectForKey(value ? value : Id(NSNull::null()), key);
  }
  return snapshot;
}

void NSManagedObject::prefetchRelationshipPaths(const Ref<NSArray>& keyPaths) {
  const Ref<NSManagedObjectContext> context = managedObjectContext();
  if (!context) return;
  const Ref<NSFetchRequest> request = NSFetchRequest::alloc()->init();
  request->setEntity(entity_);
  request->setPredicate(NSPredicate::predicateWithFormat(u"self = %@"_qs, Id(this)));
  request->setRelationshipKeyPathsForPrefetching(keyPaths);
  Ref<NSError> error;
  if (!context->executeFetchRequestError(request, &error)) {
    const int fetchErrno = errno;
    HBLog(u"Error prefetching: %@, errno = %i"_qs, error, fetchErrno);
  }
}

void NSManagedObject::batchFaultToManyRelationshipWithNamePrefetchPaths(const Id& objects, const QString& name,
                                                                        const Ref<NSArray>& keyPaths) {
  if (!hasFaultForRelationshipNamed(name) || NS::count(objects) == 0) return;
  const Ref<NSManagedObjectContext> context = managedObjectContext();
  const Ref<NSRelationshipDescription> relationship = entity_->relationshipNamed(name);
  if (!context || !relationship) return;
  const Ref<NSFetchRequest> request = NSFetchRequest::alloc()->init();
  request->setEntity(relationship->destinationEntity());
  request->setPredicate(NSPredicate::predicateWithFormat(u"self IN %@"_qs, objects));
  if (keyPaths) request->setRelationshipKeyPathsForPrefetching(keyPaths);
  Ref<NSError> error;
  if (!context->executeFetchRequestError(request, &error)) {
    const int fetchErrno = errno;
    HBLog(u"Error batch faulting for %@: %@, errno = %i"_qs, relationship, error, fetchErrno);
  }
}

void NSManagedObject::assignToStore(const Ref<NSPersistentStore>& store) {
  if (!store) return;
  if (const Ref<NSManagedObjectContext> context = managedObjectContext()) {
    context->assignObjectToPersistentStore(Ref<NSManagedObject>(this), store);
  }
}

void NSManagedObject::NSObjectWillChangeValueForKey(const QString& key) { ::NSObjectWillChangeValueForKey(this, key); }

void NSManagedObject::NSObjectDidChangeValueForKey(const QString& key) { ::NSObjectDidChangeValueForKey(this, key); }

void NSManagedObject::NSObjectNotifyKey(const QString& key) {
  NSObjectWillChangeValueForKey(key);
  NSObjectDidChangeValueForKey(key);
}
