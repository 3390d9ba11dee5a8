// HBManagedObject(DerivedProperties): calculating, caching, flushing and observing derived values.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"

// stub: replaced by its owner (derived)
void HBManagedObject::ensureDerivedPropertyInstances() {}
Id HBManagedObject::cachedDerivedValueAtIndex(uint64_t index) const {
  return index < _derivedPropertyInstances.size() ? _derivedPropertyInstances[index].value : nullptr;
}
Id HBManagedObject::calculateValueForDerivedProperty(HBDerivedPropertyDefinition*) { return nullptr; }
void HBManagedObject::flushDerivedProperty(HBDerivedPropertyDefinition*) {}
void HBManagedObject::updateAndFlushIfChangedDerivedProperty(HBDerivedPropertyDefinition*) {}
void HBManagedObject::registerDependencyForProperty(HBPropertyDefinition*) {}
void HBManagedObject::notifyObservedPropertyPreviousValue(HBPropertyDefinition*, const Id&) {}
