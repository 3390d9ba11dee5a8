// NSSecureUnarchiveFromDataTransformer: keyed archives with secure coding as a transformer of
// stored attributes.
#pragma once

#include "HBFoundation/Platform/Foundation/NSValueTransformer.h"

// transformedValue: data → the object unarchived with secure coding, allowing the classes of
// allowedTopLevelClasses (nil for nil, for anything but data and for data that does not
// unarchive); reverseTransformedValue: object → its archive requiring secure coding (nil for
// nil or an object that cannot be archived so). Registered as "NSSecureUnarchiveFromData".
class NSSecureUnarchiveFromDataTransformer : public NSValueTransformer {
  HB_OBJECT(NSSecureUnarchiveFromDataTransformer, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override;  // NSObject
    bool allowsReverseTransformation() const override { return true; }
    // Subclasses allow more: array, dictionary, set, string, number, date, data, URL, UUID and
    // null by default.
    virtual Ref<NSArray> allowedTopLevelClasses() const;
  };

  Id transformedValue(const Id& value) override;
  Id reverseTransformedValue(const Id& value) override;

protected:
  NSSecureUnarchiveFromDataTransformer() = default;
};
