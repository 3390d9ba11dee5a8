// NSDateComponents: a date or a duration as separate calendar fields.
#pragma once

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

// A plain mutable record; the owner's thread. Every field starts as NSDateComponentUndefined
// (leapMonth false and not set, calendar and time zone nil). It means a date (given to
// dateFromComponents) or an amount (given to dateByAddingComponents), as the caller uses it;
// nothing is checked until a calendar reads it. copy() makes a new record (the calendar and
// time zone shared); equality compares every field, calendar and time zone included.
class NSDateComponents : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSDateComponents, NSObject)
public:
  Ref<NSDateComponents> init() { return this; }

  Ref<NSCalendar> calendar() const { return calendar_; }
  void setCalendar(const Ref<NSCalendar>& calendar) { calendar_ = calendar; }
  Ref<NSTimeZone> timeZone() const { return timeZone_; }
  void setTimeZone(const Ref<NSTimeZone>& timeZone) { timeZone_ = timeZone; }

  int64_t era() const { return era_; }
  void setEra(int64_t value) { era_ = value; }
  int64_t year() const { return year_; }
  void setYear(int64_t value) { year_ = value; }
  int64_t month() const { return month_; }
  void setMonth(int64_t value) { month_ = value; }
  int64_t day() const { return day_; }
  void setDay(int64_t value) { day_ = value; }
  int64_t hour() const { return hour_; }
  void setHour(int64_t value) { hour_ = value; }
  int64_t minute() const { return minute_; }
  void setMinute(int64_t value) { minute_ = value; }
  int64_t second() const { return second_; }
  void setSecond(int64_t value) { second_ = value; }
  int64_t nanosecond() const { return nanosecond_; }
  void setNanosecond(int64_t value) { nanosecond_ = value; }
  int64_t weekday() const { return weekday_; }
  void setWeekday(int64_t value) { weekday_ = value; }
  int64_t weekdayOrdinal() const { return weekdayOrdinal_; }
  void setWeekdayOrdinal(int64_t value) { weekdayOrdinal_ = value; }
  int64_t quarter() const { return quarter_; }
  void setQuarter(int64_t value) { quarter_ = value; }
  int64_t weekOfMonth() const { return weekOfMonth_; }
  void setWeekOfMonth(int64_t value) { weekOfMonth_ = value; }
  int64_t weekOfYear() const { return weekOfYear_; }
  void setWeekOfYear(int64_t value) { weekOfYear_ = value; }
  int64_t yearForWeekOfYear() const { return yearForWeekOfYear_; }
  void setYearForWeekOfYear(int64_t value) { yearForWeekOfYear_ = value; }
  bool isLeapMonth() const { return leapMonth_ == 1; }
  void setLeapMonth(bool value) { leapMonth_ = value ? 1 : 0; }
  bool isLeapMonthSet() const { return leapMonth_ >= 0; }

  // The field of one unit (a single bit of NSCalendarUnit); NSDateComponentUndefined for
  // calendar, time zone or several bits. Setting such a unit does nothing.
  int64_t valueForComponent(NSCalendarUnit unit) const;
  void setValueForComponent(int64_t value, NSCalendarUnit unit);

  // The calendar's date of these components; nil without a calendar.
  Ref<NSDate> date() const;
  // Whether the set fields name an existing date in the calendar (each field within its
  // range, the day within its month): reading them back from the composed date gives the
  // same values. false without a calendar.
  bool isValidDate() const;
  bool isValidDateInCalendar(const Ref<NSCalendar>& calendar) const;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // "<NSDateComponents> year: 2024 month: 3 day: 5" listing the set fields.
  QString description() const override;
  Id copyWithZone(void*) const override;

protected:
  NSDateComponents() = default;

private:
  Ref<NSCalendar> calendar_;
  Ref<NSTimeZone> timeZone_;
  int64_t era_ = NSDateComponentUndefined;
  int64_t year_ = NSDateComponentUndefined;
  int64_t month_ = NSDateComponentUndefined;
  int64_t day_ = NSDateComponentUndefined;
  int64_t hour_ = NSDateComponentUndefined;
  int64_t minute_ = NSDateComponentUndefined;
  int64_t second_ = NSDateComponentUndefined;
  int64_t nanosecond_ = NSDateComponentUndefined;
  int64_t weekday_ = NSDateComponentUndefined;
  int64_t weekdayOrdinal_ = NSDateComponentUndefined;
  int64_t quarter_ = NSDateComponentUndefined;
  int64_t weekOfMonth_ = NSDateComponentUndefined;
  int64_t weekOfYear_ = NSDateComponentUndefined;
  int64_t yearForWeekOfYear_ = NSDateComponentUndefined;
  int8_t leapMonth_ = -1;  // -1 not set, 0 no, 1 yes
};
