// NSAttributeDescription: a property holding a value of one attribute type.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"

#include <cstdint>

// The platform's attribute types; the value class and the stored form of each are fixed
// (NSNumber 64-bit integers; NSDecimalNumber; NSNumber doubles, floats rounded; NSString;
// NSNumber booleans; NSDate; NSData; NSUUID; NSURL; any object; NSManagedObjectID).
enum NSAttributeType : uint64_t {
  NSUndefinedAttributeType = 0,  // refused in a model
  NSInteger16AttributeType = 100,
  NSInteger32AttributeType = 200,
  NSInteger64AttributeType = 300,
  NSDecimalAttributeType = 400,
  NSDoubleAttributeType = 500,
  NSFloatAttributeType = 600,
  NSStringAttributeType = 700,
  NSBooleanAttributeType = 800,
  NSDateAttributeType = 900,
  NSBinaryDataAttributeType = 1000,
  NSUUIDAttributeType = 1100,
  NSURIAttributeType = 1200,
  NSTransformableAttributeType = 1800,
  NSObjectIDAttributeType = 2000,
  NSCompositeAttributeType = 2100,  // refused in a model
};

// Immutable once its model is frozen (see NSPropertyDescription).
class NSAttributeDescription : public NSPropertyDescription {
  HB_OBJECT(NSAttributeDescription, NSPropertyDescription)
public:
  Ref<NSAttributeDescription> init();

  NSAttributeType attributeType() const { return attributeType_; }  // NSUndefinedAttributeType first
  // Also sets the value class name to the type's ("NSNumber", "NSString" …; QString() for
  // transformables and undefined).
  void setAttributeType(NSAttributeType type);
  QString attributeValueClassName() const { return attributeValueClassName_; }
  void setAttributeValueClassName(const QString& className);
  // Given to new objects at insertion (never on read); nil by default.
  Id defaultValue() const { return defaultValue_; }
  void setDefaultValue(const Id& value);
  // The NSValueTransformer of a transformable; QString(): a keyed archive.
  QString valueTransformerName() const { return valueTransformerName_; }
  void setValueTransformerName(const QString& name);
  // Kept and ignored: binary data is always stored in the row.
  bool allowsExternalBinaryDataStorage() const { return allowsExternalBinaryDataStorage_; }
  void setAllowsExternalBinaryDataStorage(bool allows);

  // The class name of the values of a type, as attributeValueClassName answers it.
  static QString valueClassNameForAttributeType(NSAttributeType type);

  Id copyWithZone(void*) const override;

protected:
  NSAttributeDescription() = default;
  ~NSAttributeDescription() override;

private:
  NSAttributeType attributeType_ = NSUndefinedAttributeType;
  QString attributeValueClassName_;
  Id defaultValue_;
  QString valueTransformerName_;
  bool allowsExternalBinaryDataStorage_ = false;
};
