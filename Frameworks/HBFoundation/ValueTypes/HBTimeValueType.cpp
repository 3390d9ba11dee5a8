// HBTimeValueType: the time-of-day formatter, a block formatter around a GMT time formatter.
#include "HBFoundation/ValueTypes/HBTimeValueType.h"

#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBDateFormatter.h"
#include "HBFoundation/ValueTypes/HBISOTimeFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBTimeValueType, HBValueType) {}

NSClass* HBTimeValueType::valueClass() { return NSNumber::classObject(); }

Ref<HBDateFormatter> HBTimeValueType::timeOfDayDateFormatterForLocality(const Ref<HBLocality>& locality) {
  const Ref<HBDateFormatter> formatter = HBDateFormatter::alloc()->init();
  formatter->setAllowsEmpty(true);
  formatter->setLenient(true);
  formatter->setDateStyle(NSDateFormatterNoStyle);
  formatter->setTimeStyle(NSDateFormatterShortStyle);
  formatter->setLocale(locality ? locality->locale() : nullptr);
  // Seconds since midnight become a moment of the reference day in GMT and back, so no zone
  // offset or daylight-saving change can move them.
  formatter->setTimeZone(NSTimeZone::timeZoneForSecondsFromGMT(0));
  formatter->setCalendar(NSCalendar::GMTCalendar());
  return formatter;
}

Ref<NSFormatter> HBTimeValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  if (options && Boxing<bool>::unbox(options->objectForKey(HBValueTypeFormatterForImportExportKey.string()))) {
    return HBISOTimeFormatter::alloc()->init();
  }
  const Ref<HBDateFormatter> inner = timeOfDayDateFormatterForLocality(context ? context->locality() : nullptr);
  // Locales whose short time has a day period ("9:30 AM") refuse a time typed without one;
  // such a text is read on the 24-hour clock of the same locale ("9:30", "16:15").
  const Ref<HBDateFormatter> twentyFourHours = Id(inner->copyWithZone(nullptr)).as<HBDateFormatter>();
  twentyFourHours->setLocalizedDateFormatFromTemplate(u"Hm"_qs);
  twentyFourHours->setIsFallbackFormatter(true);  // its own pattern only
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  formatter->setToStringBlock([inner](HBBlockFormatter*, const Id& value) {
    const Ref<NSNumber> seconds = value.as<NSNumber>();
    return inner->stringFromDate(NSDate::dateWithTimeIntervalSinceReferenceDate(seconds ? seconds->doubleValue() : 0));
  });
  formatter->setToObjectValueBlock(
      [inner, twentyFourHours](HBBlockFormatter*, Id* value, const QString& string, QString* errorDescription) {
        Id parsed;
        // The failure reported is the inner formatter's.
        if (!inner->getObjectValueForStringErrorDescription(&parsed, string, errorDescription) &&
            !twentyFourHours->getObjectValueForStringErrorDescription(&parsed, string, nullptr)) {
          return false;
        }
        const Ref<NSDate> date = parsed.as<NSDate>();
        if (!date) {  // empty text
          if (value) *value = nullptr;
          return true;
        }
        int64_t hour = 0, minute = 0, second = 0;
        NSCalendar::GMTCalendar()->getHourMinuteSecondNanosecondFromDate(&hour, &minute, &second, nullptr, date);
        if (value) *value = NSNumber::numberWithDouble(double(hour * 3600 + minute * 60 + second));
        return true;
      });
  return formatter;
}
