// HBDateDisplayFormatter-Internal: locality and calendar services the date display formatter's
// classes share, answered by local stand-ins until their owners' versions are on main.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"

#include <QString>

class HBLocality;
class NSCalendar;
class NSDate;
class NSDateComponents;
class NSDateFormatter;
class NSLocale;

// STAND-IN (HBDateDisplayFormatter-StandIns.cpp): HBLocality does not yet hold a locale, a
// calendar or the leading-zero analysis, and NSDateFormatter(HBExtensions).setLocality: and
// NSCalendar(HBExtensions)'s calendar weeks are declared but not defined. These answer what
// those will answer; each caller switches to the owner's operation when it lands, and the
// file goes.
namespace HB::DateDisplayStandIn {

// The locality's locale (from its identifier) and a calendar of that locale in the default
// time zone; nil for a nil locality.
Ref<NSLocale> localeOfLocality(const Ref<HBLocality>& locality);
Ref<NSCalendar> calendarOfLocality(const Ref<HBLocality>& locality);
// The formatter's locale, calendar and time zone from the locality; nothing for nil.
void setLocality(NSDateFormatter* formatter, const Ref<HBLocality>& locality);
// Whether the locale writes month, day, hour, minute and second with two digits, read from
// its (short, short) … (full, full) date-time patterns in ICU; all zero without a locality.
HBDateFormatLeadingZerosStandIn determineLeadingZerosFromLocale(const Ref<HBLocality>& locality);
// Scans one pattern into the record: runs of one or two letters outside quotes.
void applyFormatStringToLeadingZeros(const QString& pattern, HBDateFormatLeadingZerosStandIn& zeros);
// M 0, d 1, h H k K 2, m 3, s 4; -1 for any other letter.
int leadingZeroIndexForFormatChar(char16_t letter);

// Week of the year and its year by the rule of calendar weeks (week 1 begins on the first
// weekday on or before 4 January when weeks begin on Monday, on or before 1 January else).
Ref<NSDateComponents> calendarWeekComponentsFromDate(const Ref<NSCalendar>& calendar,
                                                     const Ref<NSDate>& date);
Ref<NSDate> startOfCalendarWeek(const Ref<NSCalendar>& calendar, const Ref<NSDateComponents>& components);

}  // namespace HB::DateDisplayStandIn
