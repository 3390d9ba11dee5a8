// HBDerivedPropertyDependency: firing, accessing and the liveness of a derived property's dependency.
#include "HBFoundation/CoreData/HBDerivedPropertyDependency.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

HB_IMPLEMENT_CLASS(HBDerivedPropertyDependency, HBDynamicDependency) {}

HBDerivedPropertyDependency::HBDerivedPropertyDependency() = default;
HBDerivedPropertyDependency::~HBDerivedPropertyDependency() = default;

Ref<HBDerivedPropertyDependency> HBDerivedPropertyDependency::initWithProperty(HBDerivedPropertyDefinition* property) {
  if (!super::init()) return nullptr;
  property_ = property;
  return this;
}

HBDerivedPropertyDefinition* HBDerivedPropertyDependency::property() const { return property_.get(); }

void HBDerivedPropertyDependency::fire() { flush(); }

void HBDerivedPropertyDependency::flush() {
  // A flush may hand the objects a new calculation (and so new objects); walk the ones of now.
  const Id objects = objects_;
  const Ref<HBDerivedPropertyDefinition> property = property_;
  for (const Id& object : NS::enumerable(objects)) {
    if (const Ref<HBManagedObject> managedObject = object.as<HBManagedObject>())
      managedObject->flushDerivedProperty(property.get());
  }
}

void HBDerivedPropertyDependency::access() {
  const Id objects = objects_;
  const SEL getter = property_->getterSelector();
  for (const Id& object : NS::enumerable(objects)) object->perform(getter);
}

bool HBDerivedPropertyDependency::isDead() {
  for (const Id& object : NS::enumerable(objects_)) {
    const Ref<HBManagedObject> managedObject = object.as<HBManagedObject>();
    if (managedObject && !managedObject->isBeingDeleted() && managedObject->hbManagedObjectContext()) return false;
  }
  return true;
}

QString HBDerivedPropertyDependency::description() const {
  QStringList parts;
  for (const Id& object : NS::enumerable(objects_)) parts.append(object->shortDescription());
  return parts.join(u'/') + u'.' + (property_ ? property_->name() : QString());
}
