// HBDateTimeValueType: kinds and cumulation, the date formatter recipe, format options and
// their widths, conversion and numbers.
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"

#include "HBFoundation/ValueTypes/HBDateFormatValueType.h"
#include "HBFoundation/ValueTypes/HBDateFormatter.h"
#include "HBFoundation/ValueTypes/HBISODateFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBTimeFormatValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>
#include <limits>

HB_IMPLEMENT_CLASS(HBDateTimeValueType, HBValueType) { HB_INITIALIZER(b, "init", HBDateTimeValueType, init); }

namespace {

const QString kDateFormat = HBDateTimeValueTypeDateFormatKey.string();
const QString kTimeFormat = HBDateTimeValueTypeTimeFormatKey.string();

Ref<NSDictionary> dateTimeOptions(const QString& dateFormat, const QString& timeFormat) {
  return NSDictionary::of({{Id(kDateFormat), Id(dateFormat)}, {Id(kTimeFormat), Id(timeFormat)}});
}

QString stringOption(const Ref<NSDictionary>& options, const QString& key) {
  return options ? Boxing<QString>::unbox(options->objectForKey(key)) : QString();
}

// Shared instances of one kind, kept for the process.
HBDateTimeValueType* keptTypeOfKind(HBDateTimeValueTypeKind kind) {
  return HBDateTimeValueType::alloc()->initWithFallbackKeyPathPresetValuesBlockKind(QString(), nullptr, kind).detach();
}

}  // namespace

// MARK: Creation

Ref<HBDateTimeValueType> HBDateTimeValueType::startDateValueType() {
  static HBDateTimeValueType* const shared = keptTypeOfKind(HBDateTimeValueTypeKindStartDate);
  return shared;
}

Ref<HBDateTimeValueType> HBDateTimeValueType::endDateValueType() {
  static HBDateTimeValueType* const shared = keptTypeOfKind(HBDateTimeValueTypeKindEndDate);
  return shared;
}

Ref<HBDateTimeValueType> HBDateTimeValueType::initWithFallbackKeyPathPresetValuesBlockKind(
    const QString& fallbackKeyPath, HBPresetValuesBlock presetValuesBlock, HBDateTimeValueTypeKind kind) {
  // The base keeps the mode for groups to read; here it follows the kind alone.
  if (!super::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          fallbackKeyPath, cumulationModeForKind(kind), std::move(presetValuesBlock), nullptr)) {
    return nullptr;
  }
  kind_ = kind;
  return this;
}

Ref<HBDateTimeValueType> HBDateTimeValueType::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    const QString& fallbackKeyPath, int32_t, HBPresetValuesBlock presetValuesBlock, HBValueCompareBlock) {
  return initWithFallbackKeyPathPresetValuesBlockKind(fallbackKeyPath, std::move(presetValuesBlock),
                                                      HBDateTimeValueTypeKindDate);
}

Ref<HBDateTimeValueType> HBDateTimeValueType::init() {
  return initWithFallbackKeyPathPresetValuesBlockKind(QString(), nullptr, HBDateTimeValueTypeKindDate);
}

HBValueCumulationMode HBDateTimeValueType::cumulationModeForKind(HBDateTimeValueTypeKind kind) {
  switch (kind) {
    case HBDateTimeValueTypeKindStartDate:
      return HBValueCumulationModeMinimum;
    case HBDateTimeValueTypeKindEndDate:
      return HBValueCumulationModeMaximum;
    default:
      return HBValueCumulationModeNone;
  }
}

NSClass* HBDateTimeValueType::valueClass() { return NSDate::classObject(); }

// MARK: Formatters

NSDateFormatterStyle HBDateTimeValueType::dateStyleForOptions(const Ref<NSDictionary>& options) {
  const QString format = stringOption(options, kDateFormat);
  if (format == u"long") return NSDateFormatterLongStyle;
  if (format == u"short") return NSDateFormatterShortStyle;
  if (format == u"none") return NSDateFormatterNoStyle;
  return NSDateFormatterMediumStyle;  // "medium", absent, and values no version of us wrote
}

NSDateFormatterStyle HBDateTimeValueType::timeStyleForOptions(const Ref<NSDictionary>& options) {
  return stringOption(options, kTimeFormat) == u"withoutTime" ? NSDateFormatterNoStyle : NSDateFormatterShortStyle;
}

Ref<NSCalendar> HBDateTimeValueType::exchangeCalendarForLocality(const Ref<HBLocality>& locality) {
  const Ref<NSCalendar> calendar = locality ? locality->calendar() : nullptr;
  if (!calendar) return nullptr;
  const Ref<NSCalendar> gregorian = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
  gregorian->setTimeZone(calendar->timeZone());
  return gregorian;
}

Ref<HBDateFormatter> HBDateTimeValueType::editingDateFormatterForLocalityDateStyleTimeStyle(
    const Ref<HBLocality>& locality, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
  const Ref<HBDateFormatter> formatter = HBDateFormatter::alloc()->init();
  formatter->setAllowsEmpty(true);
  formatter->setLenient(true);
  formatter->setLocality(locality);
  formatter->setDateStyle(dateStyle);
  formatter->setTimeStyle(timeStyle);
  return formatter;
}

Ref<NSFormatter> HBDateTimeValueType::dateTimeFormatterForLocalityOptionsDateClass(const Ref<HBLocality>& locality,
                                                                                 const Ref<NSDictionary>& options,
                                                                                 NSClass* dateClass) {
  if (isForImportExport(options)) {
    const Ref<HBISODateFormatter> formatter = HBISODateFormatter::alloc()->init();
    formatter->setStyle(HBISODateFormatterStyleDateTime);
    if (const Ref<NSCalendar> calendar = exchangeCalendarForLocality(locality)) formatter->setCalendar(calendar);
    formatter->setDateClass(dateClass);
    return formatter;
  }
  const Ref<HBDateFormatter> formatter =
      editingDateFormatterForLocalityDateStyleTimeStyle(locality, dateStyleForOptions(options), timeStyleForOptions(options));
  formatter->setDateClass(dateClass);
  return formatter;
}

Ref<NSFormatter> HBDateTimeValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  return dateTimeFormatterForLocalityOptionsDateClass(context ? context->locality() : nullptr, options, valueClass());
}

Id HBDateTimeValueType::formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                        const Ref<NSDictionary>& options, const Id&,
                                                                        const QString&) {
  return classAndOptionsFormatterCacheKey(options);
}

bool HBDateTimeValueType::formatterCacheKeyDependsOnOptionsOnly() { return true; }

Ref<NSDictionary> HBDateTimeValueType::preferredFormatterOptions() {
  static NSDictionary* const preferred = dateTimeOptions(u"medium"_qs, u"withoutTime"_qs).detach();  // kept
  return preferred;
}

Ref<NSArray> HBDateTimeValueType::formatOptionKeysForOptions(const Ref<NSDictionary>& options) {
  return NSArray::of({Id(kDateFormat), Id(kTimeFormat)})
      ->arrayByAddingObjectsFromArray(super::formatOptionKeysForOptions(options));
}

QString HBDateTimeValueType::formatOptionLocalizationPrefix() { return u"valueType.dateTime.formatOption."_qs; }

Ref<HBValueType> HBDateTimeValueType::valueTypeForFormatterOptionWithKey(const QString& key) {
  if (key == kDateFormat) return meta<HBDateFormatValueType>().valueType();
  if (key == kTimeFormat) return meta<HBTimeFormatValueType>().valueType();
  return super::valueTypeForFormatterOptionWithKey(key);
}

Ref<NSArray> HBDateTimeValueType::formatterOptionsForDescendingWidths() {
  static NSArray* const steps = NSArray::of({
                                                dateTimeOptions(u"long"_qs, u"withTime"_qs),
                                                dateTimeOptions(u"medium"_qs, u"withTime"_qs),
                                                dateTimeOptions(u"short"_qs, u"withTime"_qs),
                                                dateTimeOptions(u"long"_qs, u"withoutTime"_qs),
                                                dateTimeOptions(u"medium"_qs, u"withoutTime"_qs),
                                                dateTimeOptions(u"short"_qs, u"withoutTime"_qs),
                                            })
                                    .detach();  // kept for the process
  return steps;
}

Ref<NSDictionary> HBDateTimeValueType::formatterOptionsAppendWithDescendingWidths(const Ref<NSDictionary>& options,
                                                                                 const Ref<NSDictionary>& step) {
  if (!options) return step;
  static NSArray* const dateOrder =
      NSArray::of({Id(u"long"_qs), Id(u"medium"_qs), Id(u"short"_qs), Id(u"none"_qs)}).detach();
  static NSArray* const timeOrder = NSArray::of({Id(u"withTime"_qs), Id(u"withoutTime"_qs)}).detach();
  const Ref<NSDictionary> mergedDate =
      formatterOptionsAppendWithDescendingWidthsFormatsOrderedFormatKey(options, step, dateOrder, kDateFormat);
  const Ref<NSDictionary> mergedTime =
      formatterOptionsAppendWithDescendingWidthsFormatsOrderedFormatKey(options, step, timeOrder, kTimeFormat);
  if (mergedDate == options && mergedTime == options) return options;
  const Ref<NSMutableDictionary> combined = NSMutableDictionary::dictionaryWithDictionary(options);
  // An absent merged value means the caller had none and the step did not narrow it: keep it absent.
  if (const Id date = mergedDate->objectForKey(kDateFormat)) combined->setObjectForKey(date, Id(kDateFormat));
  if (const Id time = mergedTime->objectForKey(kTimeFormat)) combined->setObjectForKey(time, Id(kTimeFormat));
  return combined->copy().as<NSDictionary>();
}

// MARK: Values

bool HBDateTimeValueType::valueContextObjectFromValueWithTypeContextObjectError(
    Id* value, const ProtoRef<HBValueTypeContext>& context, const Id& object, const Id& sourceValue,
    const Ref<HBValueType>& sourceType, const ProtoRef<HBValueTypeContext>& sourceContext, const Id& sourceObject,
    Ref<NSError>* error) {
  if (sourceType && sourceType->isKindOfClass(HBDateTimeValueType::classObject())) {
    if (value) *value = sourceValue;
    return true;
  }
  return super::valueContextObjectFromValueWithTypeContextObjectError(value, context, object, sourceValue, sourceType,
                                                                      sourceContext, sourceObject, error);
}

Ref<NSArray> HBDateTimeValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) {
  return NSArray::of({NSDate::dateWithTimeIntervalSinceReferenceDate(30585668.5)});
}

double HBDateTimeValueType::numberForValueReferenceRangeStartEndContext(const Id& value, const Id&, const Id&,
                                                                        const ProtoRef<HBValueTypeContext>&) {
  const Ref<NSDate> date = value.as<NSDate>();
  return date ? date->timeIntervalSinceReferenceDate() : std::numeric_limits<double>::quiet_NaN();
}

Id HBDateTimeValueType::valueForNumberReferenceRangeStartEndContext(double number, const Id&, const Id&,
                                                                    const ProtoRef<HBValueTypeContext>&) {
  if (std::isnan(number)) return nullptr;
  return NSDate::dateWithTimeIntervalSinceReferenceDate(number);
}

QString HBDateTimeValueType::dimensionIdentifier() { return u"date"_qs; }

// MARK: Fixing

QString HBDateTimeValueType::localizedFixingStringForContext(const ProtoRef<HBValueTypeContext>&) { return QString(); }

QString HBDateTimeValueType::localizedGeneralFixingStringForContext(const ProtoRef<HBValueTypeContext>&) {
  return QString();
}

Ref<NSBundle> HBDateTimeValueType::localizationBundle() {
  return NSBundle::bundleForClass(HBDateTimeValueType::classObject());
}
