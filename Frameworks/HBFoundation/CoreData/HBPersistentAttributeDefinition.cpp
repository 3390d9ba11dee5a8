// HBPersistentAttributeDefinition: default values and value types of attributes.
#include "HBFoundation/CoreData/HBPersistentAttributeDefinition.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/ValueTypes/HBBoolValueType.h"
#include "HBFoundation/ValueTypes/HBDataValueType.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"

HB_IMPLEMENT_CLASS(HBPersistentAttributeDefinition, HBPersistentPropertyDefinition) {}

Ref<HBPersistentAttributeDefinition>
HBPersistentAttributeDefinition::initWithAttributeDescriptionPersistentPropertyIndexPersistentAttributeIndexDefaultValue(
    const Ref<NSAttributeDescription>& description, uint64_t persistentPropertyIndex,
    uint64_t persistentAttributeIndex, const Id& defaultValue) {
  if (!super::initWithPropertyDescriptionPersistentPropertyIndex(description, persistentPropertyIndex)) return nullptr;
  persistentAttributeIndex_ = persistentAttributeIndex;
  // Only a transformable takes the class's default: the model cannot hold its value.
  const Id value = description->attributeType() == NSTransformableAttributeType ? defaultValue
                                                                                : description->defaultValue();
  defaultValue_ = value && dynamic_cast<NSCopying*>(value.get()) ? value->copy() : value;
  setup();
  return this;
}

Ref<NSAttributeDescription> HBPersistentAttributeDefinition::attributeDescription() const {
  return propertyDescription().as<NSAttributeDescription>();
}

Ref<HBValueType> HBPersistentAttributeDefinition::valueTypeForAttributeType(NSAttributeType type) {
  switch (type) {
    case NSInteger16AttributeType:
    case NSInteger32AttributeType:
    case NSInteger64AttributeType:
      return meta<HBIntegerValueType>().valueType();
    case NSDecimalAttributeType:
    case NSDoubleAttributeType:
    case NSFloatAttributeType:
      return meta<HBDoubleValueType>().valueType();
    case NSStringAttributeType:
      return meta<HBStringValueType>().valueType();
    case NSBooleanAttributeType:
      return meta<HBBoolValueType>().valueType();
    case NSDateAttributeType:
      return meta<HBDateTimeValueType>().valueType();
    case NSBinaryDataAttributeType:
      return meta<HBDataValueType>().valueType();
    default:
      return nullptr;
  }
}

Ref<HBValueType> HBPersistentAttributeDefinition::createValueType() {
  if (Ref<HBValueType> type = super::createValueType()) return type;
  return valueTypeForAttributeType(attributeDescription()->attributeType());
}
