// HBStringValueType: the value type of plain strings.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are strings, shown and typed as they are through one shared pass-through formatter
// (HBBlockFormatter::passThroughStringFormatter), whatever the context and options; typing
// always succeeds. Strings sort in the order of the context's locale, before no value.
// Immutable; any thread.
class HBStringValueType : public HBValueType {
  HB_OBJECT(HBStringValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSString
  // The shared pass-through formatter; never cached (it needs no key).
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options,
                                                                 const Id& object,
                                                                 const QString& keyPath) override;
  Ref<NSArray> typicalValuesInContext(
      const ProtoRef<HBValueTypeContext>& context) override;  // ("Typical String")
  // A string before no value, two absent values equal; two strings by the locale-aware order
  // of the context locality's locale (the platform's order without a locality), case counting
  // as that locale orders letters. Values that are not strings compare by their descriptions.
  // No compare block is consulted.
  NSComparisonResult compareValueWithValueContext(const Id& first, const Id& second,
                                                  const ProtoRef<HBValueTypeContext>& context) override;
  // With a source type, the base's conversion (the value's text in that type); without one,
  // the value's description (nil stays nil), which always succeeds.
  bool valueContextObjectFromValueWithTypeContextObjectError(
      Id* value, const ProtoRef<HBValueTypeContext>& context, const Id& object, const Id& sourceValue,
      const Ref<HBValueType>& sourceType, const ProtoRef<HBValueTypeContext>& sourceContext,
      const Id& sourceObject, Ref<NSError>* error) override;

protected:
  HBStringValueType() = default;
};
