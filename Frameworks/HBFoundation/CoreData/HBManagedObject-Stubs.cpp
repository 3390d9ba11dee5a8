// HBManagedObject: stub bodies of operations other branches own, declared for the base and
// the accessors; removed when their owners land.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"

// stub: owned by derived
Id HBManagedObject::valueForDerivedProperty(HBDerivedPropertyDefinition* property) {
  return calculateValueForDerivedProperty(property);
}
// stub: owned by derived
void HBManagedObject::setValueForDerivedProperty(const Id&, HBDerivedPropertyDefinition*) {}
// stub: owned by derived
void HBManagedObject::setLastValueForDerivedProperty(const Id&, HBDerivedPropertyDefinition*) {}
// stub: owned by derived
void HBManagedObject::willAccessValueForStandardPropertyWithKey(const QString&) {}
// stub: owned by derived
void HBManagedObject::freeDerivedPropertyInstances() { _derivedPropertyInstances.clear(); }
// stub: owned by derived
Ref<NSDictionary> HBManagedObject::derivedValuesForSaving() { return nullptr; }
// stub: owned by derived
void HBManagedObject::setSavedDerivedValues(const Ref<NSDictionary>&) {}
