// NSAttributeDescription: attribute types, value classes and defaults.
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSAttributeDescription, NSPropertyDescription) {}

NSAttributeDescription::~NSAttributeDescription() = default;

Ref<NSAttributeDescription> NSAttributeDescription::init() {
  if (!super::init()) return nullptr;
  return this;
}

QString NSAttributeDescription::valueClassNameForAttributeType(NSAttributeType type) {
  switch (type) {
    case NSInteger16AttributeType:
    case NSInteger32AttributeType:
    case NSInteger64AttributeType:
    case NSDoubleAttributeType:
    case NSFloatAttributeType:
    case NSBooleanAttributeType:
      return u"NSNumber"_qs;
    case NSDecimalAttributeType:
      return u"NSDecimalNumber"_qs;
    case NSStringAttributeType:
      return u"NSString"_qs;
    case NSDateAttributeType:
      return u"NSDate"_qs;
    case NSBinaryDataAttributeType:
      return u"NSData"_qs;
    case NSUUIDAttributeType:
      return u"NSUUID"_qs;
    case NSURIAttributeType:
      return u"NSURL"_qs;
    case NSObjectIDAttributeType:
      return u"NSManagedObjectID"_qs;
    case NSUndefinedAttributeType:
    case NSTransformableAttributeType:
    case NSCompositeAttributeType:
      break;
  }
  return QString();
}

void NSAttributeDescription::setAttributeType(NSAttributeType type) {
  checkEditable();
  attributeType_ = type;
  attributeValueClassName_ = valueClassNameForAttributeType(type);
}

void NSAttributeDescription::setAttributeValueClassName(const QString& className) {
  checkEditable();
  attributeValueClassName_ = className;
}

void NSAttributeDescription::setDefaultValue(const Id& value) {
  checkEditable();
  defaultValue_ = value;
}

void NSAttributeDescription::setValueTransformerName(const QString& name) {
  checkEditable();
  valueTransformerName_ = name;
}

void NSAttributeDescription::setAllowsExternalBinaryDataStorage(bool allows) {
  checkEditable();
  allowsExternalBinaryDataStorage_ = allows;
}

Id NSAttributeDescription::copyWithZone(void*) const {
  Ref<NSAttributeDescription> copy = NSAttributeDescription::alloc()->init();
  copySettingsTo(copy.get());
  copy->attributeType_ = attributeType_;
  copy->attributeValueClassName_ = attributeValueClassName_;
  copy->defaultValue_ = defaultValue_;
  copy->valueTransformerName_ = valueTransformerName_;
  copy->allowsExternalBinaryDataStorage_ = allowsExternalBinaryDataStorage_;
  return copy;
}
