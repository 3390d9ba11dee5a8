// HBManagedObjectContext(LastValues): batched change notification and last values.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

// stub: replaced by its owner (ctx)
void HBManagedObjectContext::registerKVNotificationForObjectProperty(HBManagedObject*, HBPropertyDefinition*) {}
void HBManagedObjectContext::clearKVNotificationsForObject(HBManagedObject*) {}
bool HBManagedObjectContext::isLastValuesRegistrationEnabled() const { return false; }
void HBManagedObjectContext::registerChangeForLastValues() {}
bool HBManagedObjectContext::changeForLastValuesHasBeenRegisteredInCurrentChangeGroup() const { return false; }
void HBManagedObjectContext::rememberLastValueForObjectAndPropertyOverwriteExisting(const Id&, HBManagedObject*,
                                                                                    HBPropertyDefinition*, bool) {}
bool HBManagedObjectContext::hasRememberedLastValueForObjectAndProperty(Id*, HBManagedObject*,
                                                                        HBPropertyDefinition*) const {
  return false;
}
void HBManagedObjectContext::rememberObjectAsInsertedInCycle(HBManagedObject*) {}
bool HBManagedObjectContext::wasObjectInsertedInCycle(HBManagedObject*) const { return false; }
void HBManagedObjectContext::addToObjectsDeletedInCycle(HBManagedObject*) {}
void HBManagedObjectContext::removeFromObjectsDeletedInCycle(HBManagedObject*) {}
bool HBManagedObjectContext::shouldObjectDelayFreeDerivedValues(HBManagedObject*) const { return false; }
void HBManagedObjectContext::registerCurrentWasValueModifiedDependency() {}
