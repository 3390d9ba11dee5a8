// HBManagedObject(DynamicDependencies): the per-property dependency sets and their firing.
#include "HBFoundation/CoreData/HBManagedObject.h"

// stub: replaced by its owner (derived)
void HBManagedObject::fireDynamicDependenciesForProperty(HBPropertyDefinition*) {}
void HBManagedObject::fireDynamicDependenciesForKey(const QString&) {}
void HBManagedObject::notifyChangesInPersistentProperties() {}
