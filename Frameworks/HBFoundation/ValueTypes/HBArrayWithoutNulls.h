// HBArrayWithoutNulls: a binding transformer: an array without its null objects.
#pragma once

#include "HBFoundation/Platform/Foundation/NSValueTransformer.h"

// A mutable copy of the array with every NSNull removed; nil for anything but an array.
// Found by its class name.
class HBArrayWithoutNulls : public NSValueTransformer {
  HB_OBJECT(HBArrayWithoutNulls, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return false; }
  };

  Id transformedValue(const Id& value) override;

protected:
  HBArrayWithoutNulls() = default;
};
