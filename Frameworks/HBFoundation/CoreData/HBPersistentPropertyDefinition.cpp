// HBPersistentPropertyDefinition: set-up of the stored selectors and the model settings.
#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"

HB_IMPLEMENT_CLASS(HBPersistentPropertyDefinition, HBPropertyDefinition) {}

HBPersistentPropertyDefinition::~HBPersistentPropertyDefinition() = default;

Ref<HBPersistentPropertyDefinition> HBPersistentPropertyDefinition::initWithPropertyDescriptionPersistentPropertyIndex(
    const Ref<NSPropertyDescription>& description, uint64_t persistentPropertyIndex) {
  if (!super::init()) return nullptr;
  HBAssert(description, "a persistent property definition needs its property description");
  propertyDescription_ = description;
  persistentPropertyIndex_ = persistentPropertyIndex;
  return this;
}

void HBPersistentPropertyDefinition::setup() {
  super::setup();
  const QString propertyName = name();
  name_ = propertyName;
  primitiveGetterSelector_ = HBSelectorByExtendingKey(propertyName, "primitive", {});
  setterSelector_ = HBSelectorByExtendingKey(propertyName, "set", ":");
  primitiveSetterSelector_ = HBSelectorByExtendingKey(propertyName, "setPrimitive", ":");
  const Ref<NSDictionary> info = propertyDescription_->userInfo();
  const Id setting = info ? info->objectForKey(u"triggersChangeForLastValues"_qs) : Id();
  if (const Ref<NSNumber> flag = setting.as<NSNumber>()) triggersChangeForLastValues_ = flag->boolValue() ? 1 : 0;
  // A higher layer (the sync log) supplies the bits through a category entry.
  if (respondsToSelector(HB_SEL("preparedUserFlags"))) userFlags_ = perform<uint64_t>(HB_SEL("preparedUserFlags"));
}

QString HBPersistentPropertyDefinition::name() const {
  return propertyDescription_ ? propertyDescription_->name() : name_;
}

Ref<HBEntityDescription> HBPersistentPropertyDefinition::entity() const {
  return propertyDescription_ ? propertyDescription_->entity().as<HBEntityDescription>() : nullptr;
}

bool HBPersistentPropertyDefinition::triggersChangeForLastValuesInObject(const Ref<NSManagedObject>& object) {
  if (triggersChangeForLastValues_ >= 0) return triggersChangeForLastValues_ == 1;
  const Ref<HBManagedObject> managedObject = object.as<HBManagedObject>();
  return managedObject && managedObject->isKeepingLastValues();
}
