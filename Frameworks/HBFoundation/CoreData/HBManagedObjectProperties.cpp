// HBManagedObjectProperties: the accessor slots of the typed accessors.
#include "HBFoundation/CoreData/HBManagedObjectProperties.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

namespace HB {

AccessorSlot::~AccessorSlot() {
  delete entries_.load(std::memory_order_acquire);
  for (const Entries* entries : retired_) delete entries;
}

HBPropertyDefinition* AccessorSlot::definitionFor(const HBManagedObject* object) {
  HBEntityDescription* entity = object->hbEntity();
  HBAssert(entity, "typed accessor of \"%s\" on %@, which has no entity", key_, object->className());
  const NSObject* key = entity;
  // The object holds its entity, and the entity its definitions, for the whole call.
  if (const Entries* entries = entries_.load(std::memory_order_acquire)) {
    for (const Entry& entry : *entries) {
      if (entry.entity == key && entry.liveEntity.lock()) return entry.definition;
    }
  }
  const Ref<HBPropertyDefinition> definition = entity->propertyForKey(QString::fromUtf8(key_));
  HBAssert(definition, "entity %@ has no property \"%s\"", entity->name(), key_);
  std::lock_guard lock(mutex_);
  const Entries* old = entries_.load(std::memory_order_acquire);
  auto* entries = new Entries;
  if (old) {
    // Entries of entities that are gone are dropped.
    for (const Entry& entry : *old) {
      if (entry.liveEntity.lock()) entries->push_back(entry);
    }
  }
  entries->push_back({key, WeakRef<NSObject>(const_cast<NSObject*>(key)), definition.get()});
  entries_.store(entries, std::memory_order_release);
  if (old) retired_.push_back(old);  // readers may still scan it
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
