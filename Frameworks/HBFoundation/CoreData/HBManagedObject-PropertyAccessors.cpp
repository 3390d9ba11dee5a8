// HBManagedObject(PropertyAccessors): accessors made at run time and property operations.
#include "HBFoundation/CoreData/HBManagedObject.h"

// stub: replaced by its owner (object)
HBPropertyDefinition* HBManagedObject::propertyForKey(const QString&) const { return nullptr; }
HBPersistentPropertyDefinition* HBManagedObject::persistentPropertyForKey(const QString&) const { return nullptr; }
Id HBManagedObject::valueForProperty(HBPropertyDefinition*) { return nullptr; }
void HBManagedObject::setValueForProperty(const Id&, HBPropertyDefinition*) {}
bool HBManagedObject::mayChangePropertyError(HBPropertyDefinition*, Ref<NSError>*) { return true; }
