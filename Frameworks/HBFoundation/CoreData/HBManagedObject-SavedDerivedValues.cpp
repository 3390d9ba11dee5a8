// HBManagedObject(SavedDerivedValues): derived values saved with the object and restored from the store.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"
#include "HBFoundation/CoreData/HBPropertyDefinition.h"
#include "HBFoundation/CoreData/HBUniquing.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <cerrno>

namespace {

HBDerivedPropertyDefinition* derivedDefinitionNamed(HBEntityDescription* entity, const QString& key) {
  return entity ? dynamic_cast<HBDerivedPropertyDefinition*>(entity->propertyForKey(key).get()) : nullptr;
}

// The name of the entity's saved-derived-properties attribute; null without one.
QString savedValuesKey(HBEntityDescription* entity) {
  if (!entity) return QString();
  const auto attribute = entity->savedDerivedPropertiesProperty();
  return attribute ? attribute->name() : QString();
}

}  // namespace

Ref<NSSet> HBManagedObject::keysOfDerivedValuesForSaving() { return nullptr; }

Ref<NSSet> HBManagedObject::keysOfDerivedValuesForRestoring() { return keysOfDerivedValuesForSaving(); }

Ref<NSDictionary> HBManagedObject::savedDerivedValues() {
  const QString key = savedValuesKey(hbEntity());
  if (key.isNull()) return nullptr;
  return primitiveValueForKey(key).as<NSDictionary>();
}

void HBManagedObject::setSavedDerivedValues(const Ref<NSDictionary>& values) {
  const QString key = savedValuesKey(hbEntity());
  if (key.isNull()) return;
  setPrimitiveValueForKey(values, key);
}

Ref<NSDictionary> HBManagedObject::derivedValuesForSaving() {
  const Ref<NSSet> keys = keysOfDerivedValuesForSaving();
  if (!NS::count(keys)) return nullptr;
  HBEntityDescription* entity = hbEntity();
  const Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
  for (const Id& key : keys->enumerable()) {
    HBDerivedPropertyDefinition* property = derivedDefinitionNamed(entity, Boxing<QString>::unbox(key));
    if (!property) continue;
    // Through the getter, so a value not calculated yet is calculated now.
    const Id value = perform(property->getterSelector());
    if (const Id saved = savedValueFromValueForDerivedProperty(value, property)) values->setObjectForKey(saved, key);
  }
  return values;
}

void HBManagedObject::setDerivedValuesForSaving(const Ref<NSDictionary>& values) {
  ensureDerivedPropertyInstances();
  const Ref<NSSet> keys = keysOfDerivedValuesForSaving();
  if (!keys) return;
  HBEntityDescription* entity = hbEntity();
  for (const Id& key : keys->enumerable()) {
    HBDerivedPropertyDefinition* property = derivedDefinitionNamed(entity, Boxing<QString>::unbox(key));
    if (!property || property->derivedPropertyIndex() >= _derivedPropertyInstances.size()) continue;
    const Id value = valueFromSavedValueForDerivedProperty(values ? values->objectForKey(key) : nullptr, property);
    HBDerivedPropertyInstance& instance = _derivedPropertyInstances[property->derivedPropertyIndex()];
    instance.value = value;
    instance.setValid(true);
  }
}

Id HBManagedObject::savedValueFromValueForDerivedProperty(const Id& value, HBDerivedPropertyDefinition* property) {
  if (!property->isRelationship() || !value) return value;
  // An object without a unique ID cannot be found again: it is left out (asking it for the key
  // would raise, in the middle of a save).
  const auto uniqueIDOf = [](const Id& member) -> Id {
    auto* uniquing = dynamic_cast<HBUniquing*>(member.get());
    const QString uniqueID = uniquing ? uniquing->uniqueID() : QString();
    return uniqueID.isEmpty() ? nullptr : Id(uniqueID);
  };
  if (const Ref<NSArray> array = value.as<NSArray>()) return array->mapWithoutNull(uniqueIDOf);
  if (const Ref<NSSet> set = value.as<NSSet>()) return set->map(uniqueIDOf);
  return uniqueIDOf(value);
}

Id HBManagedObject::valueFromSavedValueForDerivedProperty(const Id& savedValue, HBDerivedPropertyDefinition* property) {
  if (!property->isRelationship() || !savedValue) return savedValue;
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return nullptr;
  const auto objectWithUniqueID = [&](const Id& uniqueID) -> Id {
    // Anything but a unique ID (a damaged attribute) restores as nothing.
    const QString string = HB::detail::isString(uniqueID) ? Boxing<QString>::unbox(uniqueID) : QString();
    if (string.isEmpty()) return nullptr;
    Ref<HBManagedObject> object;
    Ref<NSError> error;
    errno = 0;
    const bool found = context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(
        &object, string, objectID()->persistentStore(), nullptr, true, &error);
    const int lookupErrno = errno;
    HBAssert(found, "Object lookup by uniqueID failed with %@, errno = %i", error, lookupErrno);
    return object && object->canBeInDerivedRelationship() ? Id(object) : nullptr;
  };
  if (const Ref<NSArray> array = savedValue.as<NSArray>()) return array->mapWithoutNull(objectWithUniqueID);
  if (const Ref<NSSet> set = savedValue.as<NSSet>()) return set->mapWithoutNull(objectWithUniqueID);
  return objectWithUniqueID(savedValue);
}

Id HBManagedObject::savedDerivedPropertyValueForKey(const QString& key) {
  HBDerivedPropertyDefinition* property = derivedDefinitionNamed(hbEntity(), key);
  const Ref<NSDictionary> saved = savedDerivedValues();
  if (!property || !saved) return nullptr;
  return valueFromSavedValueForDerivedProperty(saved->objectForKey(key), property);
}

void HBManagedObject::setIsUsingSavedDerivedValues(bool isUsing) {
  if (isUsing == _isUsingSavedDerivedValues) return;
  _isUsingSavedDerivedValues = isUsing;
  if (!isUsing) setSavedDerivedValues(nullptr);
  // The next read takes the saved value, or calculates again.
  const Ref<NSSet> keys = keysOfDerivedValuesForRestoring();
  if (!keys) return;
  HBEntityDescription* entity = hbEntity();
  for (const Id& key : keys->enumerable()) {
    if (HBDerivedPropertyDefinition* property = derivedDefinitionNamed(entity, Boxing<QString>::unbox(key)))
      flushDerivedProperty(property);
  }
}
