// HBDateRangeValueType: the block formatter over the date-time value type's formatter.
#include "HBFoundation/ValueTypes/HBDateRangeValueType.h"

#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBDateFormatter.h"
#include "HBFoundation/ValueTypes/HBDateRange.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

HB_IMPLEMENT_CLASS(HBDateRangeValueType, HBValueType) {}

namespace {

// The date-time value type's formatter; while that type offers none, a lenient date formatter
// with short date and time styles in the context's locality.
Ref<NSFormatter> dateFormatter(const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options,
                               const Id& object, const QString& keyPath) {
  const Ref<HBValueType> dateTimeType = meta<HBDateTimeValueType>().valueType();
  if (Ref<NSFormatter> formatter = dateTimeType->formatterForContextOptionsObjectKeyPath(context, options, object, keyPath)) {
    return formatter;
  }
  const Ref<HBDateFormatter> formatter = HBDateFormatter::alloc()->init();
  if (context) formatter->setLocality(context->locality());
  formatter->setDateStyle(NSDateFormatterShortStyle);
  formatter->setTimeStyle(NSDateFormatterShortStyle);
  formatter->setLenient(true);
  return formatter;
}

}  // namespace

NSClass* HBDateRangeValueType::valueClass() { return HBDateRange::classObject(); }

QString HBDateRangeValueType::concatenationString() { return QStringLiteral(" \u2013 "); }

Ref<NSFormatter> HBDateRangeValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id& object,
    const QString& keyPath) {
  const Ref<NSFormatter> dates = dateFormatter(context, options, object, keyPath);
  const QString separator = concatenationString();
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  formatter->setToStringBlock([dates, separator](HBBlockFormatter*, const Id& value) -> QString {
    const Ref<HBDateRange> range = value.as<HBDateRange>();
    if (!range) return QString();
    return NS::stringWithFormat(u"%@%@%@"_qs, dates->stringForObjectValue(range->startDate()), separator,
                                dates->stringForObjectValue(range->endDate()));
  });
  formatter->setToObjectValueBlock(
      [dates, separator](HBBlockFormatter*, Id* value, const QString& string, QString* errorDescription) -> bool {
        if (string.isEmpty()) {
          if (value) *value = nullptr;
          return true;
        }
        const QStringList parts = string.split(separator);
        if (parts.size() != 2) return false;
        Id start, end;
        if (!dates->getObjectValueForStringErrorDescription(&start, parts[0], errorDescription)) return false;
        if (!dates->getObjectValueForStringErrorDescription(&end, parts[1], errorDescription)) return false;
        // A date formatter that allows empty text answers no date for an empty part.
        const Ref<HBDateRange> range = HBDateRange::dateRangeWithStartDateEndDate(start.as<NSDate>(), end.as<NSDate>());
        if (!range) return false;
        if (value) *value = range;
        return true;
      });
  return formatter;
}

Id HBDateRangeValueType::formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                         const Ref<NSDictionary>& options,
                                                                         const Id& object, const QString& keyPath) {
  const Id dateKey = meta<HBDateTimeValueType>().valueType()->formatterCacheKeyForContextOptionsObjectKeyPath(
      context, options, object, keyPath);
  if (!dateKey) return nullptr;
  return NSArray::of({Id(class_()), dateKey});
}
