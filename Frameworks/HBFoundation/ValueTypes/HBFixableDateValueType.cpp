// HBFixableDateValueType: the fixed mark around the date formatter, conversion and texts.
#include "HBFoundation/ValueTypes/HBFixableDateValueType.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBFixableDate.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>

HB_IMPLEMENT_CLASS(HBFixableDateValueType, HBDateTimeValueType) {}

NSClass* HBFixableDateValueType::valueClass() { return HBFixableDate::classObject(); }

Ref<NSFormatter> HBFixableDateValueType::fixableDateFormatterWithInnerFormatterForImportExport(
    const Ref<NSFormatter>& inner, bool forImportExport) {
  const QString mark = forImportExport ? u"!"_qs : u" !"_qs;
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  formatter->setToStringBlock([inner, mark](HBBlockFormatter*, const Id& value) {
    const QString text = inner->stringForObjectValue(value);
    const Ref<HBFixableDate> date = value.as<HBFixableDate>();
    return date && date->isFixed() ? text + mark : text;
  });
  formatter->setToObjectValueBlock([inner](HBBlockFormatter*, Id* value, const QString& string,
                                           QString* errorDescription) {
    QString text = HB::stringByTrimmingSpaces(string);
    const bool fixed = text.endsWith(u'!');
    if (fixed) {
      text.chop(1);
      text = HB::stringByTrimmingSpaces(text);
    }
    Id parsed;
    if (!inner->getObjectValueForStringErrorDescription(&parsed, text, errorDescription)) return false;
    const Ref<NSDate> date = parsed.as<NSDate>();
    if (value) *value = date ? Id(HBFixableDate::dateWithTimeIntervalSinceReferenceDateFixed(
                                      date->timeIntervalSinceReferenceDate(), fixed))
                             : Id();
    return true;
  });
  return formatter;
}

Ref<NSFormatter> HBFixableDateValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id& object,
    const QString& keyPath) {
  const Ref<NSFormatter> inner = super::directFormatterForContextOptionsObjectKeyPath(context, options, object, keyPath);
  return fixableDateFormatterWithInnerFormatterForImportExport(inner, isForImportExport(options));
}

bool HBFixableDateValueType::valueContextObjectFromValueWithTypeContextObjectError(
    Id* value, const ProtoRef<HBValueTypeContext>& context, const Id& object, const Id& sourceValue,
    const Ref<HBValueType>& sourceType, const ProtoRef<HBValueTypeContext>& sourceContext, const Id& sourceObject,
    Ref<NSError>* error) {
  if (sourceType && sourceType->isKindOfClass(HBDateTimeValueType::classObject())) {
    const Ref<NSDate> date = sourceValue.as<NSDate>();
    if (value) *value = date ? Id(date->asFixableDate()) : Id();
    return true;
  }
  return super::valueContextObjectFromValueWithTypeContextObjectError(value, context, object, sourceValue, sourceType,
                                                                      sourceContext, sourceObject, error);
}

Ref<NSArray> HBFixableDateValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) {
  return NSArray::of({HBFixableDate::dateWithTimeIntervalSinceReferenceDateFixed(21600068.5, true)});
}

Id HBFixableDateValueType::valueForNumberReferenceRangeStartEndContext(double number, const Id&, const Id&,
                                                                       const ProtoRef<HBValueTypeContext>&) {
  if (std::isnan(number)) return nullptr;
  return HBFixableDate::dateWithTimeIntervalSinceReferenceDateFixed(number, false);
}

QString HBFixableDateValueType::localizedFixingStringForContext(const ProtoRef<HBValueTypeContext>& context) {
  const Ref<HBLocalizer> localizer = localizerForContext(context);
  return localizer ? localizer->localizedString(u"Fixed"_qs) : u"Fixed"_qs;
}

QString HBFixableDateValueType::localizedGeneralFixingStringForContext(const ProtoRef<HBValueTypeContext>& context) {
  return localizedFixingStringForContext(context);
}
