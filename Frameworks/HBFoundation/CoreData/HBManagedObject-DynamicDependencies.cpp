// HBManagedObject(DynamicDependencies): the per-property dependency sets and their firing.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBDynamicDependency.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject-Internal.h"
#include "HBFoundation/CoreData/HBPropertyDefinition.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSIndexSet.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"

#include <utility>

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
  // A generated setter names its definition: no lookup by name. Taken before anything runs,
  // so that notifications sent while this one is delivered look their keys up.
  const HB::detail::PersistentChangeInFlight inFlight = std::exchange(HB::detail::persistentChangeInFlight, {});
  super::didChangeValueForKey(key);
  if (inFlight.object == this && inFlight.property->name() == key) {
    if (hbEntity()) fireDynamicDependenciesForProperty(inFlight.property);
    return;
  }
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
