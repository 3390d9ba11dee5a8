// HBBoolValueType: the value type of yes/no values, kept as numbers.
#pragma once

#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

// Formats through HBBoolFormatter ("yes"/"no" with the option "HBBoolFormatterShowsYesNo",
// else "true"/"false", in the context's language); offers no and yes as a closed list with no
// value as one more choice. Yes/no values are not grouped in number intervals and have no
// format options. Immutable; any thread.
class HBBoolValueType : public HBDoubleValueType {
  HB_OBJECT(HBBoolValueType, HBDoubleValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  Ref<NSArray> formatOptionKeysForOptions(const Ref<NSDictionary>& options) override;  // empty
  // The preset-values block's answer when the type has one; else no, yes with modes 2 and 4.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  // From a type whose values are numbers too: yes for any non-zero number, no for zero, nil
  // staying nil; otherwise the base.
  bool valueContextObjectFromValueWithTypeContextObjectError(Id* value, const ProtoRef<HBValueTypeContext>& context,
                                                             const Id& object, const Id& sourceValue,
                                                             const Ref<HBValueType>& sourceType,
                                                             const ProtoRef<HBValueTypeContext>& sourceContext,
                                                             const Id& sourceObject, Ref<NSError>* error) override;
  Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context) override;  // (yes, no)
  Ref<HBValueType> numberIntervalValueType() override;  // nil

protected:
  HBBoolValueType() = default;
};
