// HBMixedBoolValueType: the mixed state in the formatter and in conversion.
#include "HBFoundation/ValueTypes/HBMixedBoolValueType.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBBoolFormatter.h"

HB_IMPLEMENT_CLASS(HBMixedBoolValueType, HBBoolValueType) {}

Ref<NSFormatter> HBMixedBoolValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id& object,
    const QString& keyPath) {
  const Ref<NSFormatter> formatter = super::directFormatterForContextOptionsObjectKeyPath(context, options, object, keyPath);
  if (const Ref<HBBoolFormatter> bools = formatter.as<HBBoolFormatter>()) bools->setAllowsMixed(true);
  return formatter;
}

bool HBMixedBoolValueType::valueContextObjectFromValueWithTypeContextObjectError(
    Id* value, const ProtoRef<HBValueTypeContext>& context, const Id& object, const Id& sourceValue,
    const Ref<HBValueType>& sourceType, const ProtoRef<HBValueTypeContext>& sourceContext, const Id& sourceObject,
    Ref<NSError>* error) {
  const Ref<NSNumber> number = sourceValue.as<NSNumber>();
  if (sourceType && sourceType->valueClass() == valueClass() && number && number->longLongValue() == -1) {
    if (value) *value = NSNumber::numberWithLongLong(-1);
    return true;
  }
  return super::valueContextObjectFromValueWithTypeContextObjectError(value, context, object, sourceValue, sourceType,
                                                                      sourceContext, sourceObject, error);
}
