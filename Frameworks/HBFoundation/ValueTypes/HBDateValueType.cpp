// HBDateValueType: the date formatter without a time.
#include "HBFoundation/ValueTypes/HBDateValueType.h"

#include "HBFoundation/ValueTypes/HBDateFormatter.h"
#include "HBFoundation/ValueTypes/HBISODateFormatter.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDateValueType, HBDateTimeValueType) {}

Ref<NSFormatter> HBDateValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  const Ref<HBLocality> locality = context ? context->locality() : nullptr;
  if (isForImportExport(options)) {
    const Ref<HBISODateFormatter> formatter = HBISODateFormatter::alloc()->init();
    formatter->setStyle(HBISODateFormatterStyleDate);
    if (const Ref<NSCalendar> calendar = exchangeCalendarForLocality(locality)) formatter->setCalendar(calendar);
    return formatter;
  }
  return editingDateFormatterForLocalityDateStyleTimeStyle(locality, dateStyleForOptions(options),
                                                          NSDateFormatterNoStyle);
}
