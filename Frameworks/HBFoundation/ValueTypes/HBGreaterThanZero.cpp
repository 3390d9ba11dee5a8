// HBGreaterThanZero: 1 for a positive number, else 0.
#include "HBFoundation/ValueTypes/HBGreaterThanZero.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBGreaterThanZero, NSValueTransformer) {}

HB_ON_LOAD {
  NSValueTransformer::setValueTransformerForName(HBGreaterThanZero::alloc()->init(), QStringLiteral("HBGreaterThanZero"));
}

NSClass* HBGreaterThanZero::ClassMethods::transformedValueClass() const { return NSNumber::classObject(); }

Id HBGreaterThanZero::transformedValue(const Id& value) {
  // The whole value is judged, not its lowest byte: 256 is greater than zero too.
  const Ref<NSNumber> number = value.as<NSNumber>();
  return NSNumber::numberWithLongLong(number && number->compare(NSNumber::numberWithLongLong(0)) == NSOrderedDescending ? 1 : 0);
}
