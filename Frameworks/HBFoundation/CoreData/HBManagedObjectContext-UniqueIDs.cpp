// HBManagedObjectContext(UniqueIDs): unique-ID lookup and sequential unique IDs.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBManagedObject.h"

// stub: replaced by its owner (coord)
QString HBManagedObjectContext::newUniqueID() { return {}; }
bool HBManagedObjectContext::isMaintainingLookupTableByUniqueID() const { return false; }
bool HBManagedObjectContext::addObjectToTableByUniqueID(HBManagedObject*) { return false; }
void HBManagedObjectContext::removeObjectFromTableByUniqueID(HBManagedObject*) {}
bool HBManagedObjectContext::existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(
    Ref<HBManagedObject>* object, const QString&, const Ref<NSPersistentStore>&, const Id&, bool, Ref<NSError>*) {
  if (object) *object = nullptr;
  return true;
}
