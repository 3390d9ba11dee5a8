// HBDoubleValueType: bounds, the number formatter recipe, conversion, numbers and ticks.
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBNumberFormatter.h"
#include "HBFoundation/ValueTypes/HBNumberOfDecimalsValueType.h"
#include "HBFoundation/ValueTypes/HBTrailingZerosValueType.h"
#include "HBFoundation/ValueTypes/HBZerosValueType.h"

#include <cmath>
#include <limits>

HB_IMPLEMENT_CLASS(HBDoubleValueType, HBValueType) { HB_INITIALIZER(b, "init", HBDoubleValueType, init); }

namespace {
const QString kNumberOfDecimals = u"numberOfDecimals"_qs;
const QString kTrailingZeros = u"trailingZeros"_qs;
const QString kZeros = u"zeros"_qs;
constexpr uint64_t kAllFractionDigits = 50;
}  // namespace

HBDoubleValueType::HBDoubleValueType() = default;
HBDoubleValueType::~HBDoubleValueType() = default;

Ref<HBDoubleValueType>
HBDoubleValueType::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlockMinimumMaximumSteps(
    const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
    HBValueCompareBlock compareBlock, const Ref<NSNumber>& minimum, const Ref<NSNumber>& maximum,
    const Ref<NSNumber>& steps) {
  if (!super::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          fallbackKeyPath, valueCumulationMode, std::move(presetValuesBlock), std::move(compareBlock))) {
    return nullptr;
  }
  minimum_ = minimum;
  maximum_ = maximum;
  steps_ = steps;
  return this;
}

Ref<HBDoubleValueType> HBDoubleValueType::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
    HBValueCompareBlock compareBlock) {
  return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlockMinimumMaximumSteps(
      fallbackKeyPath, valueCumulationMode, std::move(presetValuesBlock), std::move(compareBlock), nullptr, nullptr,
      nullptr);
}

Ref<HBDoubleValueType> HBDoubleValueType::init() {
  return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), 0, nullptr, nullptr);
}

Ref<NSNumber> HBDoubleValueType::minimum() const { return minimum_; }
Ref<NSNumber> HBDoubleValueType::maximum() const { return maximum_; }
Ref<NSNumber> HBDoubleValueType::steps() const { return steps_; }

NSClass* HBDoubleValueType::valueClass() { return NSNumber::classObject(); }

// MARK: Formatters

QString HBDoubleValueType::localeIdentifierForContext(const ProtoRef<HBValueTypeContext>& context) {
  const Ref<HBLocality> locality = context ? context->locality() : nullptr;
  return locality ? locality->localeIdentifier() : QString();
}

Ref<HBNumberFormatter> HBDoubleValueType::numberFormatterForContext(const ProtoRef<HBValueTypeContext>& context) {
  const Ref<HBNumberFormatter> formatter = HBNumberFormatter::alloc()->init();
  formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
  formatter->setLenient(true);
  formatter->setLocaleIdentifier(localeIdentifierForContext(context));
  return formatter;
}

void HBDoubleValueType::applyFormatOptionsToFormatter(const Ref<NSDictionary>& options,
                                                      const Ref<NSNumberFormatter>& formatter) {
  if (isForImportExport(options)) {
    formatter->setMaximumFractionDigits(kAllFractionDigits);
    formatter->setMinimumFractionDigits(0);
    formatter->setUsesGroupingSeparator(false);
    return;
  }
  uint64_t maximum = kAllFractionDigits;
  const QString decimals = options ? Boxing<QString>::unbox(options->objectForKey(kNumberOfDecimals)) : QString();
  bool isNumber = false;
  const int parsed = decimals.toInt(&isNumber);
  // An option value that is no count of digits (stored settings can hold anything) counts as absent.
  if (isNumber && parsed >= 0) maximum = std::min<uint64_t>(uint64_t(parsed), kAllFractionDigits);
  formatter->setMaximumFractionDigits(maximum);
  const bool showsTrailingZeros =
      options && Boxing<QString>::unbox(options->objectForKey(kTrailingZeros)) == u"show"_qs;
  formatter->setMinimumFractionDigits(showsTrailingZeros ? maximum : 0);
  if (options && Boxing<QString>::unbox(options->objectForKey(kZeros)) == u"hide"_qs) formatter->setZeroSymbol(u""_qs);
}

Ref<NSFormatter> HBDoubleValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  const Ref<NSNumberFormatter> formatter = numberFormatterForContext(context);
  applyFormatOptionsToFormatter(options, formatter);
  return formatter;
}

Id HBDoubleValueType::formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                      const Ref<NSDictionary>& options, const Id&,
                                                                      const QString&) {
  return classAndOptionsFormatterCacheKey(options);
}

bool HBDoubleValueType::formatterCacheKeyDependsOnOptionsOnly() { return true; }

Ref<NSArray> HBDoubleValueType::formatOptionKeysForOptions(const Ref<NSDictionary>& options) {
  return NSArray::of({Id(kNumberOfDecimals), Id(kTrailingZeros), Id(kZeros)})
      ->arrayByAddingObjectsFromArray(super::formatOptionKeysForOptions(options));
}

QString HBDoubleValueType::formatOptionLocalizationPrefix() { return u"valueType.double.formatOption."_qs; }

Ref<HBValueType> HBDoubleValueType::valueTypeForFormatterOptionWithKey(const QString& key) {
  if (key == kNumberOfDecimals) return meta<HBNumberOfDecimalsValueType>().valueType();
  if (key == kTrailingZeros) return meta<HBTrailingZerosValueType>().valueType();
  if (key == kZeros) return meta<HBZerosValueType>().valueType();
  return super::valueTypeForFormatterOptionWithKey(key);
}

// MARK: Values

bool HBDoubleValueType::valueContextObjectFromValueWithTypeContextObjectError(
    Id* value, const ProtoRef<HBValueTypeContext>& context, const Id& object, const Id& sourceValue,
    const Ref<HBValueType>& sourceType, const ProtoRef<HBValueTypeContext>& sourceContext, const Id& sourceObject,
    Ref<NSError>* error) {
  if (sourceType && sourceType->isKindOfClass(HBDoubleValueType::classObject())) {
    if (value) *value = sourceValue;
    return true;
  }
  return super::valueContextObjectFromValueWithTypeContextObjectError(value, context, object, sourceValue, sourceType,
                                                                      sourceContext, sourceObject, error);
}

Ref<NSArray> HBDoubleValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) {
  return NSArray::of({NSNumber::numberWithDouble(3.56)});
}

double HBDoubleValueType::numberForValueReferenceRangeStartEndContext(const Id& value, const Id&, const Id&,
                                                                      const ProtoRef<HBValueTypeContext>&) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  return number ? number->doubleValue() : std::numeric_limits<double>::quiet_NaN();
}

Id HBDoubleValueType::valueForNumberReferenceRangeStartEndContext(double number, const Id&, const Id&,
                                                                  const ProtoRef<HBValueTypeContext>&) {
  if (std::isnan(number)) return nullptr;
  return NSNumber::numberWithDouble(number);
}

Ref<NSArray> HBDoubleValueType::scaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContext(
    const Id& minimum, const Id& maximum, bool alwaysIncludeZero, uint32_t desiredCount, uint32_t algorithm,
    const ProtoRef<HBValueTypeContext>&) {
  const Ref<NSNumber> minimumNumber = minimum.as<NSNumber>();
  const Ref<NSNumber> maximumNumber = maximum.as<NSNumber>();
  double lower = minimumNumber ? minimumNumber->doubleValue() : 0;
  double upper = maximumNumber ? maximumNumber->doubleValue() : 0;
  if (alwaysIncludeZero) {
    lower = std::min(lower, 0.0);
    upper = std::max(upper, 0.0);
  }
  const Ref<NSMutableArray> ticks = NSMutableArray::array();
  // The generator is the scale ticks' (installed on the base when they load); until then
  // there are no ticks.
  enumerateNiceTicksForMinimumMaximumDesiredCountAlgorithmUsingBlock(
      lower, upper, desiredCount, algorithm,
      [&](double tick, bool&) { ticks->addObject(NSNumber::numberWithDouble(tick)); });
  return ticks;
}

Ref<HBValueType> HBDoubleValueType::numberIntervalValueType() { return Ref<HBValueType>(this); }

QString HBDoubleValueType::dimensionIdentifier() { return u""_qs; }
