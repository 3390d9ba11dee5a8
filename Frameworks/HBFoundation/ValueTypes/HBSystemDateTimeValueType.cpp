// HBSystemDateTimeValueType: the date-time recipe in a locality of the system calendar.
#include "HBFoundation/ValueTypes/HBSystemDateTimeValueType.h"

#include "HBFoundation/ValueTypes/HBLocality.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBSystemDateTimeValueType, HBDateTimeValueType) {}

Ref<HBLocality> HBSystemDateTimeValueType::systemLocalityForContext(const ProtoRef<HBValueTypeContext>& context) {
  const Ref<HBLocality> locality = context ? context->locality() : nullptr;
  if (!locality) {
    return HBLocality::alloc()->initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendarIgnoresTimeZone(
        nullptr, QString(), QString(), 0, NSCalendar::systemCalendar(), false);
  }
  return HBLocality::alloc()->initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendarIgnoresTimeZone(
      locality->locale(), locality->language(), locality->currencySymbol(), locality->currencySymbolPosition(),
      NSCalendar::systemCalendar(), false);
}

Ref<NSFormatter> HBSystemDateTimeValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  return dateTimeFormatterForLocalityOptionsDateClass(systemLocalityForContext(context), options, valueClass());
}
