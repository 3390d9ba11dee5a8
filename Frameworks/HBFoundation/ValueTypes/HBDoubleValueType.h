// HBDoubleValueType: the value type of numbers (floating point), the base of the numeric family.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

#include <QString>

#include <cstdint>

class NSNumber;
class HBNumberFormatter;
class NSNumberFormatter;

// Numbers with an optional minimum, maximum and step count, which controls offer (a slider's
// bounds and tick marks) and the type does not enforce. Its formatter follows one recipe
// driven by the options "numberOfDecimals", "trailingZeros" and "zeros" (import and export:
// every digit, no grouping), cached per class and options. Values map to plain doubles for
// cumulation, charts and interval grouping. Immutable; any thread.
class HBDoubleValueType : public HBValueType {
  HB_OBJECT(HBDoubleValueType, HBValueType)
public:
  // The designated initialiser; the numbers are copied (they are immutable).
  Ref<HBDoubleValueType> initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlockMinimumMaximumSteps(
      const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
      HBValueCompareBlock compareBlock, const Ref<NSNumber>& minimum, const Ref<NSNumber>& maximum,
      const Ref<NSNumber>& steps);
  // No minimum, maximum or steps; the shared instance is made this way.
  Ref<HBDoubleValueType> initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
      HBValueCompareBlock compareBlock);
  Ref<HBDoubleValueType> init();

  Ref<NSNumber> minimum() const;
  Ref<NSNumber> maximum() const;
  Ref<NSNumber> steps() const;  // tick marks of a slider, which snaps to them

  NSClass* valueClass() override;  // NSNumber

  // MARK: Formatters
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  // (the type's class, a copy of the options or NSNull).
  Id formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                     const Ref<NSDictionary>& options, const Id& object,
                                                     const QString& keyPath) override;
  bool formatterCacheKeyDependsOnOptionsOnly() override;  // YES
  // "numberOfDecimals", "trailingZeros", "zeros", then the base's keys.
  Ref<NSArray> formatOptionKeysForOptions(const Ref<NSDictionary>& options) override;
  QString formatOptionLocalizationPrefix() override;  // "valueType.double.formatOption."
  // The shared option enumerations for their keys; the base's answer otherwise.
  Ref<HBValueType> valueTypeForFormatterOptionWithKey(const QString& key) override;

  // MARK: Values
  // From any member of the floating-point family the value passes unchanged; otherwise the
  // base converts through text.
  bool valueContextObjectFromValueWithTypeContextObjectError(Id* value, const ProtoRef<HBValueTypeContext>& context,
                                                             const Id& object, const Id& sourceValue,
                                                             const Ref<HBValueType>& sourceType,
                                                             const ProtoRef<HBValueTypeContext>& sourceContext,
                                                             const Id& sourceObject, Ref<NSError>* error) override;
  Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context) override;  // (3.56)
  // The double value, NaN for no value; the reference range is not used by numbers.
  double numberForValueReferenceRangeStartEndContext(const Id& value, const Id& start, const Id& end,
                                                     const ProtoRef<HBValueTypeContext>& context) override;
  // A number, nil for NaN.
  Id valueForNumberReferenceRangeStartEndContext(double number, const Id& start, const Id& end,
                                                 const ProtoRef<HBValueTypeContext>& context) override;
  // Nice ticks (numbers, in order) from the minimum to the maximum, widened to hold 0 with
  // alwaysIncludeZero, through the base's tick generator.
  Ref<NSArray> scaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContext(
      const Id& minimum, const Id& maximum, bool alwaysIncludeZero, uint32_t desiredCount, uint32_t algorithm,
      const ProtoRef<HBValueTypeContext>& context);
  // The type of interval sizes when grouping in number intervals: the type itself.
  virtual Ref<HBValueType> numberIntervalValueType();
  // Charts stack series and share an axis only between equal identifiers; "" for plain numbers.
  virtual QString dimensionIdentifier();

protected:
  HBDoubleValueType();  // out of line: the fields hold forward-declared classes
  ~HBDoubleValueType() override;

  // The context's locality's locale identifier; null (the current locale) without one.
  static QString localeIdentifierForContext(const ProtoRef<HBValueTypeContext>& context);
  // A new HBNumberFormatter, decimal and lenient, in the context's locale.
  static Ref<HBNumberFormatter> numberFormatterForContext(const ProtoRef<HBValueTypeContext>& context);
  // The digits of the recipe for the options; call it after the style is set, which resets them.
  static void applyFormatOptionsToFormatter(const Ref<NSDictionary>& options, const Ref<NSNumberFormatter>& formatter);

private:
  Ref<NSNumber> minimum_;
  Ref<NSNumber> maximum_;
  Ref<NSNumber> steps_;
};
