// HBManagedObjectProperties: the accessor slots of the typed accessors.
#include "HBFoundation/CoreData/HBManagedObjectProperties.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

namespace HB {

HBPropertyDefinition* AccessorSlot::definitionFor(const HBManagedObject* object) {
  HBEntityDescription* entity = object->hbEntity();
  HBAssert(entity, "typed accessor of \"%s\" on %@, which has no entity", key_, object->className());
  if (const Entries* entries = entries_.load(std::memory_order_acquire)) {
    for (const Entry& entry : *entries) {
      if (entry.entity.get() == entity) return entry.raw;
    }
  }
  const Ref<HBPropertyDefinition> definition = entity->propertyForKey(QString::fromUtf8(key_));
  HBAssert(definition, "entity %@ has no property \"%s\"", entity->name(), key_);
  std::lock_guard lock(mutex_);
  const Entries* old = entries_.load(std::memory_order_acquire);
  auto* entries = new Entries(old ? *old : Entries());
  entries->push_back({Ref<NSObject>(entity), Ref<NSObject>(definition), definition.get()});
  entries_.store(entries, std::memory_order_release);  // `old` stays: readers may hold it
  return definition.get();
}

HBPersistentPropertyDefinition* AccessorSlot::persistentDefinitionFor(const HBManagedObject* object) {
  auto* definition = dynamic_cast<HBPersistentPropertyDefinition*>(definitionFor(object));
  HBAssert(definition, "\"%s\" is no persistent property of %@", key_, object->className());
  return definition;
}

HBDerivedPropertyDefinition* AccessorSlot::derivedDefinitionFor(const HBManagedObject* object) {
  auto* definition = dynamic_cast<HBDerivedPropertyDefinition*>(definitionFor(object));
  HBAssert(definition, "\"%s\" is no derived property of %@", key_, object->className());
  return definition;
}

}  // namespace HB
