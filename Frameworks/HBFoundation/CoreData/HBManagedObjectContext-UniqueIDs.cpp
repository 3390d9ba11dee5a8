// HBManagedObjectContext(UniqueIDs): new unique IDs (random or sequential), the lookup table
// from unique ID to objects, and finding an object by unique ID.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBUniquing.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

#include <unordered_map>

namespace {

HB_STRING_CONSTANT(kUniqueIDKey, "uniqueID");
constexpr int64_t kRandomIDFormat = 2;  // URL-safe Base64 of the 16 bytes: 22 characters

// Objects of entities that implement uniquing answer their ID; others have none.
QString uniqueIDOf(HBManagedObject* object) {
  auto* uniquing = dynamic_cast<HBUniquing*>(object);
  return uniquing ? uniquing->uniqueID() : QString();
}

// The process-wide last numbers by prefix; touched only on the sequential-ID queue.
Ref<NSMutableDictionary>& sequentialNumbers() {
  static Ref<NSMutableDictionary>* numbers = new Ref<NSMutableDictionary>();
  return *numbers;
}

// The scheme of unique-object URIs ("x-coredata-u://<store ID>/<entity>/<unique ID>").
HB_STRING_CONSTANT(kUniqueIDScheme, "x-coredata-u");

// The model's base entities implementing uniquing; a plain platform model (tools and tests
// build those) answers its root entities that carry a "uniqueID" attribute.
Ref<NSArray> baseEntitiesImplementingUniquing(const Ref<NSManagedObjectModel>& model) {
  if (const Ref<HBManagedObjectModel> hbModel = model.as<HBManagedObjectModel>()) {
    return hbModel->baseEntitiesImplementingUniquing();
  }
  const Ref<NSMutableArray> entities = NSMutableArray::array();
  for (const Id& entry : NS::enumerable(model ? model->entities() : nullptr)) {
    const Ref<NSEntityDescription> entity = entry.as<NSEntityDescription>();
    if (entity && !entity->superentity() && entity->attributesByName()->objectForKey(kUniqueIDKey)) entities->addObject(entity);
  }
  return entities;
}

}  // namespace

// Keys are the ID strings (copies); several objects may share one ID (one per store).
struct HBManagedObjectContext::UniqueIDTable {
  std::unordered_multimap<QString, HBManagedObject*> entries;
};

// MARK: New IDs

QString HBManagedObjectContext::newUniqueID() {
  if (createsSequentialUniqueIDs()) return newSequentialUniqueID();
  return NSUUID::UUID()->UUIDStringWithFormat(kRandomIDFormat);
}

void HBManagedObjectContext::setCreatesSequentialUniqueIDs(bool creates) { createsSequentialUniqueIDs_ = creates; }

Ref<HBSerialDispatchQueue> HBManagedObjectContext::sequentialIDDispatchQueue() {
  static Ref<HBSerialDispatchQueue>* queue = new Ref<HBSerialDispatchQueue>(
      HBDispatchQueue::serialDispatchQueueWithLabel(u"HBManagedObjectContext.sequentialIDDispatchQueue"_qs));
  return *queue;
}

QString HBManagedObjectContext::newSequentialUniqueID() {
  const QString prefix = sequentialIDPrefix();
  uint64_t number = 0;
  sequentialIDDispatchQueue()->synchronouslyDispatchBlock([&] {
    Ref<NSMutableDictionary>& numbers = sequentialNumbers();
    if (!numbers) numbers = NSMutableDictionary::dictionary();
    const Ref<NSNumber> last = numbers->objectForKey(prefix).as<NSNumber>();
    number = (last ? last->unsignedLongLongValue() : 0) + 1;
    numbers->setObjectForKey(NS::box(number), prefix);
  });
  return NS::stringWithFormat(u"%@%ld"_qs, prefix, int64_t(number));
}

void HBManagedObjectContext::resetSequentialUniqueIDs() {
  sequentialIDDispatchQueue()->asynchronouslyDispatchBlock([] { sequentialNumbers() = nullptr; });
}

// MARK: Lookup table

bool HBManagedObjectContext::isMaintainingLookupTableByUniqueID() const { return objectsByUniqueID_ != nullptr; }

void HBManagedObjectContext::setIsMaintainingLookupTableByUniqueID(bool maintains) {
  if (!maintains) {
    objectsByUniqueID_ = nullptr;
    return;
  }
  if (objectsByUniqueID_) return;
  objectsByUniqueID_ = std::make_shared<UniqueIDTable>();
  objectsByUniqueID_->entries.max_load_factor(1);
}

bool HBManagedObjectContext::addObjectToTableByUniqueID(HBManagedObject* object) {
  HBAssert(objectsByUniqueID_, "objects enter the unique-ID table only while it is maintained");
  const QString uniqueID = uniqueIDOf(object);
  if (uniqueID.isNull()) return false;
  // Setting a unique ID enters the object already; a second entry would read as a duplicate.
  if (lookupObjectInTableByUniqueID(object, uniqueID)) return true;
  objectsByUniqueID_->entries.emplace(uniqueID, object);
  return true;
}

HBManagedObject* HBManagedObjectContext::lookupObjectInTableByUniqueID(HBManagedObject* object,
                                                                       const QString& uniqueID) const {
  if (!objectsByUniqueID_ || uniqueID.isNull()) return nullptr;
  const auto [first, last] = objectsByUniqueID_->entries.equal_range(uniqueID);
  for (auto it = first; it != last; ++it) {
    if (it->second == object) return it->second;
  }
  return nullptr;
}

void HBManagedObjectContext::removeObjectFromTableByUniqueID(HBManagedObject* object) {
  if (isDisposing() || !objectsByUniqueID_) return;
  const QString uniqueID = uniqueIDOf(object);
  if (uniqueID.isNull()) return;
  const auto [first, last] = objectsByUniqueID_->entries.equal_range(uniqueID);
  for (auto it = first; it != last; ++it) {
    if (it->second == object) {
      objectsByUniqueID_->entries.erase(it);
      return;
    }
  }
}

Ref<NSMutableSet> HBManagedObjectContext::objectsInTableByUniqueID(const QString& uniqueID) const {
  const Ref<NSMutableSet> objects = NSMutableSet::set();
  if (!objectsByUniqueID_ || uniqueID.isNull()) return objects;
  const auto [first, last] = objectsByUniqueID_->entries.equal_range(uniqueID);
  for (auto it = first; it != last; ++it) objects->addObject(Id(it->second));
  return objects;
}

// MARK: Finding objects

Ref<NSError> HBManagedObjectContext::newDuplicateUniqueIDErrorWithObject1Object2(const QString& uniqueID,
                                                                                 HBManagedObject* object1,
                                                                                 HBManagedObject* object2) {
  return NSError::errorWithDomainCodeFormat(HBErrorDomain, 10, u"Found multiple objects for uniqueID %@ (%@ and %@)"_qs,
                                            uniqueID, Id(object1), Id(object2));
}

bool HBManagedObjectContext::existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(
    Ref<HBManagedObject>* object, const QString& uniqueID, const Ref<NSPersistentStore>& store, const Id& entities,
    bool fetchIfNeeded, Ref<NSError>* error) {
  const auto fail = [&](const Ref<NSError>& failure) {
    if (error) *error = failure;
    return false;
  };
  Ref<HBManagedObject> found;
  if (objectsByUniqueID_) {
    const auto [first, last] = objectsByUniqueID_->entries.equal_range(uniqueID);
    for (auto it = first; it != last; ++it) {
      HBManagedObject* candidate = it->second;
      // A nil store matches only objects that are in no store yet.
      if (candidate->objectID()->persistentStore() != Id(store)) continue;
      if (entities && !candidate->isKindOfEntities(entities)) {
        return fail(NSError::errorWithDomainCodeFormat(HBErrorDomain, 9,
                                                       u"Object found for uniqueID %@ is of unexpected entity %@"_qs,
                                                       uniqueID, candidate->entity()->name()));
      }
      if (found) return fail(newDuplicateUniqueIDErrorWithObject1Object2(uniqueID, found.get(), candidate));
      found = candidate;
    }
  }
  if (found || !fetchIfNeeded) {
    if (object) *object = found;
    return true;
  }

  const Ref<NSFetchRequest> request = NSFetchRequest::alloc()->init();
  request->setPredicate(NSPredicate::predicateWithFormat(u"uniqueID = %@"_qs, uniqueID));
  const Id searched = entities ? entities : Id(baseEntitiesImplementingUniquing(persistentStoreCoordinator()
                                                                                   ? persistentStoreCoordinator()->managedObjectModel()
                                                                                   : nullptr));
  for (const Id& entity : NS::enumerable(searched)) {
    request->setEntity(entity.as<NSEntityDescription>());
    Ref<NSError> fetchError;
    const Ref<NSArray> fetched = executeFetchRequestError(request, &fetchError);
    if (!fetched) return fail(fetchError);
    // Fetch requests here have no affected stores: the store's own objects are picked out.
    const Ref<NSMutableArray> results = NSMutableArray::array();
    for (const Id& candidate : NS::enumerable(fetched)) {
      if (!store || candidate.as<NSManagedObject>()->objectID()->persistentStore() == Id(store)) results->addObject(candidate);
    }
    if (results->count() == 0) continue;
    if (results->count() > 1) {
      return fail(newDuplicateUniqueIDErrorWithObject1Object2(uniqueID, results->objectAtIndex(0).as<HBManagedObject>().get(),
                                                             results->objectAtIndex(1).as<HBManagedObject>().get()));
    }
    found = results->firstObject().as<HBManagedObject>();
    break;
  }
  if (object) *object = found;
  return true;
}

bool HBManagedObjectContext::existingObjectWithURIFetchIfNeededError(Ref<NSManagedObject>* object,
                                                                    const Ref<NSURL>& uri, bool fetchIfNeeded,
                                                                    Ref<NSError>* error) {
  const auto answer = [&](const Ref<NSManagedObject>& found) {
    if (object) *object = found;
    return true;
  };
  const auto fail = [&](const Ref<NSError>& failure) {
    if (error) *error = failure;
    return false;
  };
  if (!uri) return answer(nullptr);
  const Ref<NSPersistentStoreCoordinator> coordinator = persistentStoreCoordinator();

  if (uri->scheme() == kUniqueIDScheme.string()) {
    QString storeID, entityName, uniqueID;
    Ref<NSError> parseError;
    if (!meta<HBManagedObject>().storeIDEntityNameUniqueIDFromUniqueURIError(&storeID, &entityName, &uniqueID, uri,
                                                                             &parseError)) {
      return fail(parseError);
    }
    Ref<NSPersistentStore> store;
    if (!storeID.isEmpty()) {
      if (coordinator) {
        coordinator->performBlockAndWait(
            [&] { store = coordinator->persistentStoreWithIdentifierIncludeAssociatedCoordinators(storeID, false); });
      }
      if (!store) {
        HBLog(u"Store with ID %@ not found, will return nil"_qs, storeID);
        return answer(nullptr);
      }
    } else {
      std::vector<Ref<NSPersistentStore>> stores;
      if (coordinator) coordinator->performBlockAndWait([&] { stores = coordinator->persistentStoreList(); });
      // Without a store ID the URI names an object of the only store; with several it is
      // ambiguous.
      if (stores.size() >= 2) {
        return fail(NSError::errorWithDomainCodeFormat(HBErrorDomain, 9,
                                                       u"Cannot select from %lu stores with store-less URI (%@)"_qs,
                                                       uint64_t(stores.size()), uri));
      }
      if (!stores.empty()) store = stores.front();
    }
    const Ref<NSManagedObjectModel> model = coordinator ? coordinator->managedObjectModel() : nullptr;
    const Ref<NSEntityDescription> entity = model ? model->entityNamed(entityName) : nullptr;
    if (!entity) {
      HBLog(u"Entity name in %@ is unknown, will return nil"_qs, uri);
      return answer(nullptr);
    }
    Ref<HBManagedObject> found;
    if (!existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(&found, uniqueID, store, Id(entity),
                                                                         fetchIfNeeded, error)) {
      return false;
    }
    return answer(found);
  }

  Ref<NSManagedObjectID> objectID;
  if (coordinator) coordinator->performBlockAndWait([&] { objectID = coordinator->managedObjectIDForURIRepresentation(uri); });
  if (!objectID) {
    HBLog(u"Could not resolve %@ , will return nil"_qs, uri);
    return answer(nullptr);
  }
  Ref<NSError> fetchError;
  const Ref<NSManagedObject> found = existingObjectWithIDError(objectID, &fetchError);
  if (!found) {
    // An object whose row is gone is no failure: the URI simply names nothing any more.
    if (fetchError && !fetchError->isEqualToDomainCode(NSCocoaErrorDomain, NSManagedObjectReferentialIntegrityError)) {
      return fail(fetchError);
    }
    return answer(nullptr);
  }
  if (found->isBeingDeleted()) return answer(nullptr);
  return answer(found);
}

bool HBManagedObjectContext::renumberObjectsWithUniqueIDsInStoresError(const Ref<NSArray>& stores, Ref<NSError>* error) {
  const Ref<NSPersistentStoreCoordinator> coordinator = persistentStoreCoordinator();
  const Ref<NSArray> entities = baseEntitiesImplementingUniquing(coordinator ? coordinator->managedObjectModel() : nullptr);
  for (const Id& entity : NS::enumerable(entities)) {
    const Ref<NSFetchRequest> request = NSFetchRequest::alloc()->init();
    request->setEntity(entity.as<NSEntityDescription>());
    Ref<NSError> fetchError;
    const Ref<NSArray> fetched = executeFetchRequestError(request, &fetchError);
    if (!fetched) {
      if (error) *error = fetchError;
      return false;
    }
    // Fetch requests here have no affected stores: the stores' own objects are picked out.
    for (const Id& candidate : NS::enumerable(fetched)) {
      const Ref<HBManagedObject> object = candidate.as<HBManagedObject>();
      if (!object) continue;
      if (stores && !stores->containsObject(object->objectID()->persistentStoreObject())) continue;
      object->createNewUniqueIDForRenumbering();
    }
  }
  return true;
}
