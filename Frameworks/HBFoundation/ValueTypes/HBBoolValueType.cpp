// HBBoolValueType: the yes/no formatter, the presets and conversion by truth.
#include "HBFoundation/ValueTypes/HBBoolValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBBoolFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBBoolValueType, HBDoubleValueType) {}

namespace {
// The format option that asks for "yes"/"no" rather than "true"/"false" (a number used as a boolean).
const QString kShowsYesNoOption = u"HBBoolFormatterShowsYesNo"_qs;
}  // namespace

Ref<NSFormatter> HBBoolValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  const Ref<HBBoolFormatter> formatter = HBBoolFormatter::alloc()->init();
  formatter->setShowsYesAndNo(options && Boxing<bool>::unbox(options->objectForKey(kShowsYesNoOption)));
  formatter->setLocality(context ? context->locality() : nullptr);
  return formatter;
}

Ref<NSArray> HBBoolValueType::formatOptionKeysForOptions(const Ref<NSDictionary>&) { return NSArray::array(); }

HBPresetValuesMode HBBoolValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>& context, const Id& object, const Ref<NSDictionary>& options,
    Ref<HBValueGroup>* values) {
  if (presetValuesBlock()) return super::presetValuesModeForContextObjectOptionsValues(context, object, options, values);
  static HBValueGroup* const noAndYes = [] {
    Ref<HBValueGroup> made = HBValueGroup::groupWithValues(NSArray::of({NSNumber::no(), NSNumber::yes()}));
    made->retain();  // kept for the process; frozen, so any thread may walk it
    return made.get();
  }();
  if (values) *values = noAndYes;
  return HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil;
}

bool HBBoolValueType::valueContextObjectFromValueWithTypeContextObjectError(
    Id* value, const ProtoRef<HBValueTypeContext>& context, const Id& object, const Id& sourceValue,
    const Ref<HBValueType>& sourceType, const ProtoRef<HBValueTypeContext>& sourceContext, const Id& sourceObject,
    Ref<NSError>* error) {
  const Ref<NSNumber> number = sourceValue.as<NSNumber>();
  if (sourceType && sourceType->valueClass() == valueClass() && (number || !sourceValue)) {
    if (value) *value = number ? Id(NSNumber::numberWithBool(number->boolValue())) : Id();
    return true;
  }
  // Not HBDoubleValueType's rule (that would pass 5 unchanged): the base's.
  return HBValueType::valueContextObjectFromValueWithTypeContextObjectError(value, context, object, sourceValue,
                                                                            sourceType, sourceContext, sourceObject,
                                                                            error);
}

Ref<NSArray> HBBoolValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) {
  return NSArray::of({NSNumber::yes(), NSNumber::no()});
}

Ref<HBValueType> HBBoolValueType::numberIntervalValueType() { return nullptr; }
