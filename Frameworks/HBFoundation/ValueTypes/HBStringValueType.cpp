// HBStringValueType: the pass-through formatter, locale-aware order and conversion by text.
#include "HBFoundation/ValueTypes/HBStringValueType.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBStringValueType, HBValueType) {}

namespace {

QString textOf(const Id& value) {
  const Ref<NSString> string = value.as<NSString>();
  return string ? string->string() : NS::description(value);
}

}  // namespace

NSClass* HBStringValueType::valueClass() { return NSString::classObject(); }

Ref<NSFormatter> HBStringValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>&, const Ref<NSDictionary>&, const Id&, const QString&) {
  return HBBlockFormatter::passThroughStringFormatter();
}

Ref<NSArray> HBStringValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) {
  return NSArray::of({Id(u"Typical String"_qs)});
}

NSComparisonResult HBStringValueType::compareValueWithValueContext(
    const Id& first, const Id& second, const ProtoRef<HBValueTypeContext>& context) {
  if (!first || !second) {
    if (first) return NSOrderedAscending;
    return second ? NSOrderedDescending : NSOrderedSame;
  }
  const Ref<HBLocality> locality = context ? context->locality() : nullptr;
  const Ref<NSLocale> locale = locality ? locality->locale() : nullptr;
  return HB::compareLocale(textOf(first), textOf(second), locale ? locale->localeIdentifier() : QString());
}

bool HBStringValueType::valueContextObjectFromValueWithTypeContextObjectError(
    Id* value, const ProtoRef<HBValueTypeContext>& context, const Id& object, const Id& sourceValue,
    const Ref<HBValueType>& sourceType, const ProtoRef<HBValueTypeContext>& sourceContext,
    const Id& sourceObject, Ref<NSError>* error) {
  if (sourceType) {
    return super::valueContextObjectFromValueWithTypeContextObjectError(
        value, context, object, sourceValue, sourceType, sourceContext, sourceObject, error);
  }
  if (value) *value = sourceValue ? Id(NS::description(sourceValue)) : Id();
  return true;
}
