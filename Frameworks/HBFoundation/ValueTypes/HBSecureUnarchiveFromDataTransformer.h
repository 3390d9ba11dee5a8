// HBSecureUnarchiveFromDataTransformer: stores values of transformable attributes as keyed
// archives with secure coding.
#pragma once

#include "HBFoundation/Platform/Foundation/NSValueTransformer.h"

class NSArray;

// transformedValue: object → keyed archive requiring secure coding, the object under "root"
// (nil for nil; nil, logged, when the object cannot be archived so). reverseTransformedValue:
// data → the object, allowing allowedTopLevelClasses of the receiver's class (nil for nil;
// nil, logged, for data that does not unarchive). Registered as
// "HBSecureUnarchiveFromDataTransformer".
class HBSecureUnarchiveFromDataTransformer : public NSValueTransformer {
  HB_OBJECT(HBSecureUnarchiveFromDataTransformer, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return true; }
    // Array, dictionary, set, string, number, date, data, URL, UUID and null; subclasses allow more.
    virtual Ref<NSArray> allowedTopLevelClasses() const;
  };

  Id transformedValue(const Id& value) override;
  Id reverseTransformedValue(const Id& value) override;

protected:
  HBSecureUnarchiveFromDataTransformer() = default;
};
