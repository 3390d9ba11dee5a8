// NSDateFormatter(HBExtensions): giving a platform date formatter the conventions of a locality.
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

// Lives with the locality, not with the formatter: platform code may not know the HB layer.
void NSDateFormatter::setLocality(const Ref<HBLocality>& locality) {
  if (!locality) return;
  const Ref<NSCalendar> calendar = locality->calendar();
  setLocale(locality->locale());
  setCalendar(calendar);
  // The formatter's own zone wins over the calendar's, so it must follow the calendar.
  setTimeZone(calendar ? calendar->timeZone() : nullptr);
}
