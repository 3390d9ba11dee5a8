// HBManagedObject(DynamicDependencies): the per-property dependency sets and their firing.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBDynamicDependency.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBPropertyDefinition.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSIndexSet.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"

void HBManagedObject::fireDynamicDependenciesForProperty(HBPropertyDefinition* property) {
  const auto index = size_t(property->propertyIndex());
  if (index >= _dynamicDependencies.size()) return;
  // The set is emptied before any dependency runs: dependents that read the property again
  // while the flush cascades register anew and are not fired twice for this change.
  _dynamicDependencies[index].enumerateAndClear(
      [](NSObject* dependency) { static_cast<HBDynamicDependency*>(dependency)->fire(); });
}

void HBManagedObject::fireDynamicDependenciesForKey(const QString& key) {
  HBEntityDescription* entity = hbEntity();
  if (!entity) return;
  const Ref<HBPropertyDefinition> property =
      entity->allPropertyDefinitionsByName()->objectForKey(key).as<HBPropertyDefinition>();
  if (!property) return;
  fireDynamicDependenciesForProperty(property.get());
}

void HBManagedObject::didChangeValueForKey(const QString& key) {
  super::didChangeValueForKey(key);
  fireDynamicDependenciesForKey(key);
}

void HBManagedObject::didChangeValueForKeyWithSetMutationUsingObjects(const QString& key, NSKeyValueSetMutationKind kind,
                                                                      const Ref<NSSet>& objects) {
  super::didChangeValueForKeyWithSetMutationUsingObjects(key, kind, objects);
  fireDynamicDependenciesForKey(key);
}

void HBManagedObject::didChangeValuesAtIndexesForKey(NSKeyValueChange kind, const Ref<NSIndexSet>& indexes,
                                                     const QString& key) {
  super::didChangeValuesAtIndexesForKey(kind, indexes, key);
  fireDynamicDependenciesForKey(key);
}

void HBManagedObject::notifyChangesInPersistentProperties() {
  HBEntityDescription* entity = hbEntity();
  if (!entity) return;
  const Id properties = entity->persistentPropertyDefinitions();
  for (const Id& property : NS::enumerable(properties))
    fireDynamicDependenciesForProperty(static_cast<HBPropertyDefinition*>(property.get()));
}
