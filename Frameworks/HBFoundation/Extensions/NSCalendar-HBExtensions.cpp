// NSCalendar(HBExtensions): the shared system and GMT calendars, calendar equality and the
// system's own calendar-week numbering.
#include "HBFoundation/Platform/Foundation/NSCalendar.h"

#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"

namespace {

Ref<NSCalendar> immortalGregorian(const Ref<NSTimeZone>& timeZone) {
  Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
  calendar->setTimeZone(timeZone);
  calendar->retain();  // shared for the life of the process
  return calendar;
}

// The first day of week 1 of a year: back from 4 January when weeks begin on Monday, from
// 1 January otherwise, to the nearest day that is the first weekday (the day itself counts).
Ref<NSDate> startOfFirstWeek(const NSCalendar& calendar, int64_t year) {
  const int64_t anchorDay = calendar.firstWeekday() == 2 ? 4 : 1;
  Ref<NSDateComponents> day = NSDateComponents::alloc()->init();
  day->setYear(year);
  day->setMonth(1);
  day->setDay(anchorDay);
  const Ref<NSDate> anchor = calendar.dateFromComponents(day);
  if (!anchor) return nullptr;
  const int64_t weekday = calendar.componentFromDate(NSCalendarUnitWeekday, anchor);
  const int64_t back = (weekday - int64_t(calendar.firstWeekday()) + 7) % 7;
  return calendar.dateByAddingUnitValueToDateOptions(NSCalendarUnitDay, -back, anchor, NSCalendarOptions(0));
}

}  // namespace

Ref<NSCalendar> NSCalendar::systemCalendar() {
  static NSCalendar* const shared = immortalGregorian(NSTimeZone::systemTimeZone()).get();
  return shared;
}

Ref<NSCalendar> NSCalendar::GMTCalendar() {
  static NSCalendar* const shared = immortalGregorian(NSTimeZone::timeZoneForSecondsFromGMT(0)).get();
  return shared;
}

bool NSCalendar::isEqualToCalendar(const Ref<NSCalendar>& other) const {
  if (!other) return false;
  return other->calendarIdentifier() == calendarIdentifier() && NS::isEqual(other->locale(), locale()) &&
         NS::isEqual(other->timeZone(), timeZone()) && other->firstWeekday() == firstWeekday();
}

Ref<NSDateComponents> NSCalendar::calendarWeekComponentsFromDate(const Ref<NSDate>& date) const {
  if (!date) return nullptr;
  const Ref<NSDate> day = startOfDayForDate(date);
  // The week-year is the latest year whose week 1 has begun: the calendar year or a
  // neighbour of it.
  int64_t year = componentFromDate(NSCalendarUnitYear, date) + 1;
  Ref<NSDate> start = startOfFirstWeek(*this, year);
  while (start && start->compare(day) == NSOrderedDescending) start = startOfFirstWeek(*this, --year);
  if (!start) return nullptr;
  // Whole calendar days, so a daylight-saving change in between does not count.
  const int64_t days =
      componentsFromDateToDateOptions(NSCalendarUnitDay, start, day, NSCalendarOptions(0))->day();
  Ref<NSDateComponents> components = NSDateComponents::alloc()->init();
  components->setWeekOfYear(days / 7 + 1);
  components->setYearForWeekOfYear(year);
  return components;
}

Ref<NSDate> NSCalendar::startOfCalendarWeek(const Ref<NSDateComponents>& components) const {
  if (!components || components->yearForWeekOfYear() == NSDateComponentUndefined ||
      components->weekOfYear() == NSDateComponentUndefined) {
    return nullptr;
  }
  const Ref<NSDate> start = startOfFirstWeek(*this, components->yearForWeekOfYear());
  if (!start) return nullptr;
  return dateByAddingUnitValueToDateOptions(NSCalendarUnitDay, (components->weekOfYear() - 1) * 7, start,
                                            NSCalendarOptions(0));
}
