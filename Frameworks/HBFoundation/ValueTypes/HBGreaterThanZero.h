// HBGreaterThanZero: a binding transformer: whether a number is greater than zero.
#pragma once

#include "HBFoundation/Platform/Foundation/NSValueTransformer.h"

// The number 1 when the value is greater than zero, else 0 (nil and non-numbers give 0). The
// whole value counts: 1000 is greater than zero. Registered as "HBGreaterThanZero".
class HBGreaterThanZero : public NSValueTransformer {
  HB_OBJECT(HBGreaterThanZero, NSValueTransformer)
public:
  struct ClassMethods : NSValueTransformer::ClassMethods {
    NSClass* transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return false; }
  };

  Id transformedValue(const Id& value) override;

protected:
  HBGreaterThanZero() = default;
};
