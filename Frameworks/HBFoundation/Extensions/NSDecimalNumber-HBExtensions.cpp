// NSDecimalNumber(HBExtensions): fractions and rounding to cents for money amounts.
#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"

bool NSDecimalNumber::hasFraction() const {
  return !isNotANumber() && decimalNumberByRoundingToScale(0)->decimalValue() != decimalValue();
}

bool NSDecimalNumber::hasMoreThanCentsFraction() const {
  return !isNotANumber() && decimalNumberByRoundingToScale(2)->decimalValue() != decimalValue();
}

Ref<NSDecimalNumber> NSDecimalNumber::decimalNumberByRoundingToCents() const {
  Ref<NSDecimalNumber> self(const_cast<NSDecimalNumber*>(this));
  if (!hasMoreThanCentsFraction()) return self;  // notANumber included
  return decimalNumberByRoundingToScale(2);
}

Ref<NSDecimalNumber> NSDecimalNumber::negatedDecimalNumber() const {
  if (isNotANumber()) return Ref<NSDecimalNumber>(const_cast<NSDecimalNumber*>(this));
  return decimalNumberWithDecimal(-decimalValue());
}
