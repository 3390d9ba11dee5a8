// HBIntegerValueType: the formatter without fractions and conversion by truncation.
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>

HB_IMPLEMENT_CLASS(HBIntegerValueType, HBDoubleValueType) {}

Ref<NSFormatter> HBIntegerValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id& object,
    const QString& keyPath) {
  const Ref<NSNumberFormatter> formatter =
      super::directFormatterForContextOptionsObjectKeyPath(context, options, object, keyPath).as<NSNumberFormatter>();
  if (!formatter) return nullptr;
  formatter->setMinimumFractionDigits(0);
  formatter->setMaximumFractionDigits(0);
  return formatter;
}

Ref<NSArray> HBIntegerValueType::formatOptionKeysForOptions(const Ref<NSDictionary>&) { return NSArray::array(); }

bool HBIntegerValueType::valueContextObjectFromValueWithTypeContextObjectError(
    Id* value, const ProtoRef<HBValueTypeContext>& context, const Id& object, const Id& sourceValue,
    const Ref<HBValueType>& sourceType, const ProtoRef<HBValueTypeContext>& sourceContext, const Id& sourceObject,
    Ref<NSError>* error) {
  if (sourceType && sourceType->isKindOfClass(HBDoubleValueType::classObject())) {
    const Ref<NSNumber> number = sourceValue.as<NSNumber>();
    // The integer value of a number: the fraction cut off (2.9 → 2, -2.9 → -2).
    if (value) *value = number ? Id(NSNumber::numberWithLongLong(number->longLongValue())) : Id();
    return true;
  }
  // Not HBDoubleValueType's rule (that would pass 2.9 unchanged): the base's.
  return HBValueType::valueContextObjectFromValueWithTypeContextObjectError(value, context, object, sourceValue,
                                                                            sourceType, sourceContext, sourceObject,
                                                                            error);
}

Ref<NSArray> HBIntegerValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) {
  return NSArray::of({NSNumber::numberWithLongLong(1000)});
}
