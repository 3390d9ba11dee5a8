// NSCalendar: calendar arithmetic (components, adding, ranges, weeks) over ICU calendars.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <mutex>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

class NSArray;
class NSDateComponents;
class NSLocale;
class NSTimeZone;

// Calendar identifiers (the platform's values, which are CLDR's calendar names).
HB_STRING_CONSTANT(NSCalendarIdentifierGregorian, "gregorian");
HB_STRING_CONSTANT(NSCalendarIdentifierISO8601, "iso8601");
HB_STRING_CONSTANT(NSCalendarIdentifierBuddhist, "buddhist");
HB_STRING_CONSTANT(NSCalendarIdentifierChinese, "chinese");
HB_STRING_CONSTANT(NSCalendarIdentifierCoptic, "coptic");
HB_STRING_CONSTANT(NSCalendarIdentifierEthiopicAmeteMihret, "ethiopic");
HB_STRING_CONSTANT(NSCalendarIdentifierEthiopicAmeteAlem, "ethiopic-amete-alem");
HB_STRING_CONSTANT(NSCalendarIdentifierHebrew, "hebrew");
HB_STRING_CONSTANT(NSCalendarIdentifierIndian, "indian");
HB_STRING_CONSTANT(NSCalendarIdentifierIslamic, "islamic");
HB_STRING_CONSTANT(NSCalendarIdentifierIslamicCivil, "islamic-civil");
HB_STRING_CONSTANT(NSCalendarIdentifierIslamicTabular, "islamic-tbla");
HB_STRING_CONSTANT(NSCalendarIdentifierIslamicUmmAlQura, "islamic-umalqura");
HB_STRING_CONSTANT(NSCalendarIdentifierJapanese, "japanese");
HB_STRING_CONSTANT(NSCalendarIdentifierPersian, "persian");
HB_STRING_CONSTANT(NSCalendarIdentifierRepublicOfChina, "roc");

// The platform's unit bits.
enum NSCalendarUnit : uint64_t {
  NSCalendarUnitEra = 1ULL << 1,
  NSCalendarUnitYear = 1ULL << 2,
  NSCalendarUnitMonth = 1ULL << 3,
  NSCalendarUnitDay = 1ULL << 4,
  NSCalendarUnitHour = 1ULL << 5,
  NSCalendarUnitMinute = 1ULL << 6,
  NSCalendarUnitSecond = 1ULL << 7,
  NSCalendarUnitWeekday = 1ULL << 9,
  NSCalendarUnitWeekdayOrdinal = 1ULL << 10,
  NSCalendarUnitQuarter = 1ULL << 11,
  NSCalendarUnitWeekOfMonth = 1ULL << 12,
  NSCalendarUnitWeekOfYear = 1ULL << 13,
  NSCalendarUnitYearForWeekOfYear = 1ULL << 14,
  NSCalendarUnitNanosecond = 1ULL << 15,
  NSCalendarUnitCalendar = 1ULL << 20,
  NSCalendarUnitTimeZone = 1ULL << 21,
};
HB_OPTIONS_OPERATORS(NSCalendarUnit)

enum NSCalendarOptions : uint64_t {
  NSCalendarWrapComponents = 1ULL << 0,  // adding: larger units stay unchanged (roll)
  NSCalendarMatchStrictly = 1ULL << 1,
  NSCalendarSearchBackwards = 1ULL << 2,
  NSCalendarMatchPreviousTimePreservingSmallerUnits = 1ULL << 8,
  NSCalendarMatchNextTimePreservingSmallerUnits = 1ULL << 9,
  NSCalendarMatchNextTime = 1ULL << 10,
  NSCalendarMatchFirst = 1ULL << 12,
  NSCalendarMatchLast = 1ULL << 13,
};
HB_OPTIONS_OPERATORS(NSCalendarOptions)

// A component that is not set (the platform's NSIntegerMax).
inline constexpr int64_t NSDateComponentUndefined = INT64_MAX;

// A calendar of one identifier with a locale (month and weekday names; first weekday and
// minimum days of the first week unless set), a time zone and week rules. Any thread: one
// mutex guards the ICU calendar. Calendars are mutable, so copy() makes a new one and
// equality compares identifier, locale, time zone, first weekday and minimum days.
// Months count from 1, weekdays from 1 (Sunday) to 7, as on the platform. Dates keep their
// fraction of a second through arithmetic. Where the platform answers nil or NSNotFound for
// an impossible request (an unknown unit, components ICU cannot resolve) so does this one.
// Departures: nextDateAfterDate… and enumeration by matching components are not built;
// dateBySettingUnitValueOfDate sets the field in place instead of searching forward; the
// quarter of componentsFromDate is computed from the month (the platform leaves it 0).
class NSCalendar : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSCalendar, NSObject)
public:
  // nil for an identifier ICU does not know.
  static Ref<NSCalendar> calendarWithIdentifier(const QString& identifier);
  // A new calendar of the current locale's calendar, current locale, default time zone.
  static Ref<NSCalendar> currentCalendar();
  static Ref<NSCalendar> autoupdatingCurrentCalendar() { return currentCalendar(); }

  // Locale: the current one; time zone: the default one; gregorian takes its week rules
  // from the locale, iso8601 always starts weeks on Monday with 4 days in week 1.
  Ref<NSCalendar> initWithCalendarIdentifier(const QString& identifier);

  QString calendarIdentifier() const { return identifier_; }
  Ref<NSLocale> locale() const;
  void setLocale(const Ref<NSLocale>& locale);  // nil: the current locale
  Ref<NSTimeZone> timeZone() const;
  void setTimeZone(const Ref<NSTimeZone>& timeZone);  // nil: the default time zone
  uint64_t firstWeekday() const;  // 1 Sunday … 7 Saturday
  void setFirstWeekday(uint64_t weekday);  // outside 1…7 is ignored
  uint64_t minimumDaysInFirstWeek() const;
  void setMinimumDaysInFirstWeek(uint64_t days);  // outside 1…7 is ignored

  // Ranges a unit can take ({1, 12} months; days of a month: minimum {1, 28}, maximum
  // {1, 31}); {NSNotFound, 0} for a unit without a field of its own (quarter, nanosecond,
  // calendar, time zone).
  NSRange minimumRangeOfUnit(NSCalendarUnit unit) const;
  NSRange maximumRangeOfUnit(NSCalendarUnit unit) const;
  // The values `smaller` takes within the `larger` unit containing the date ({1, 29} days in
  // February 2024); {NSNotFound, 0} for unsupported pairs or a nil date.
  NSRange rangeOfUnitInUnitForDate(NSCalendarUnit smaller, NSCalendarUnit larger, const Ref<NSDate>& date) const;
  // The position of the `smaller` unit containing the date within the `larger` one, from 1;
  // NSNotFound for unsupported pairs.
  uint64_t ordinalityOfUnitInUnitForDate(NSCalendarUnit smaller, NSCalendarUnit larger, const Ref<NSDate>& date) const;
  // The start and length of the unit containing the date; false for an unsupported unit or a
  // nil date (outs untouched). Either out may be nullptr.
  bool rangeOfUnitStartDateIntervalForDate(NSCalendarUnit unit, Ref<NSDate>* start, NSTimeInterval* interval,
                                           const Ref<NSDate>& date) const;

  // Components of the date in the calendar's time zone; only the asked units are set.
  // NSCalendarUnitCalendar and NSCalendarUnitTimeZone set those fields. nil for a nil date.
  Ref<NSDateComponents> componentsFromDate(NSCalendarUnit units, const Ref<NSDate>& date) const;
  // The same in another time zone (whose field is set).
  Ref<NSDateComponents> componentsInTimeZoneFromDate(const Ref<NSTimeZone>& timeZone, const Ref<NSDate>& date) const;
  // The difference between two dates in the asked units, largest first (each unit takes
  // what it can, smaller ones the rest); negative when `to` is earlier. nil for nil dates.
  Ref<NSDateComponents> componentsFromDateToDateOptions(NSCalendarUnit units, const Ref<NSDate>& from,
                                                        const Ref<NSDate>& to, NSCalendarOptions options) const;
  // One unit's value; NSDateComponentUndefined for an unsupported unit or nil date.
  int64_t componentFromDate(NSCalendarUnit unit, const Ref<NSDate>& date) const;
  void getEraYearMonthDayFromDate(int64_t* era, int64_t* year, int64_t* month, int64_t* day,
                                  const Ref<NSDate>& date) const;
  void getHourMinuteSecondNanosecondFromDate(int64_t* hour, int64_t* minute, int64_t* second, int64_t* nanosecond,
                                             const Ref<NSDate>& date) const;

  // The date of the components (unset ones take their smallest value: year 1, January, day
  // 1, midnight), in the components' time zone when set, else the calendar's. Out-of-range
  // values carry over (month 13 is January of the next year). nil when ICU cannot resolve
  // them or for nil components.
  Ref<NSDate> dateFromComponents(const Ref<NSDateComponents>& components) const;
  Ref<NSDate> dateWithEraYearMonthDayHourMinuteSecondNanosecond(int64_t era, int64_t year, int64_t month,
                                                                int64_t day, int64_t hour, int64_t minute,
                                                                int64_t second, int64_t nanosecond) const;
  // Adds the set components, largest unit first; a day that does not exist in the new month
  // becomes its last day (31 January + 1 month = 28/29 February). With
  // NSCalendarWrapComponents larger units do not change (31 December + 1 day wraps to 1
  // December). nil for nil arguments.
  Ref<NSDate> dateByAddingComponentsToDateOptions(const Ref<NSDateComponents>& components, const Ref<NSDate>& date,
                                                  NSCalendarOptions options) const;
  Ref<NSDate> dateByAddingUnitValueToDateOptions(NSCalendarUnit unit, int64_t value, const Ref<NSDate>& date,
                                                 NSCalendarOptions options) const;
  // The date with that time of its day; nil when the time does not exist that day (skipped
  // by a daylight-saving change) or the values are out of range.
  Ref<NSDate> dateBySettingHourMinuteSecondOfDateOptions(int64_t hour, int64_t minute, int64_t second,
                                                         const Ref<NSDate>& date, NSCalendarOptions options) const;
  // The date with one unit set (larger units kept); nil when impossible.
  Ref<NSDate> dateBySettingUnitValueOfDate(NSCalendarUnit unit, int64_t value, const Ref<NSDate>& date,
                                           NSCalendarOptions options) const;

  // The first moment of the date's day (not always midnight: a day may begin at 01:00 where
  // a daylight-saving change skips midnight).
  Ref<NSDate> startOfDayForDate(const Ref<NSDate>& date) const;
  // Saturday and Sunday (ICU's weekend of the locale's region).
  bool isDateInWeekend(const Ref<NSDate>& date) const;
  bool isDateInToday(const Ref<NSDate>& date) const;
  bool isDateInYesterday(const Ref<NSDate>& date) const;
  bool isDateInTomorrow(const Ref<NSDate>& date) const;
  bool isDateInSameDayAsDate(const Ref<NSDate>& date, const Ref<NSDate>& other) const;
  // Order of the two dates ignoring everything smaller than the unit (same hour, same week…).
  NSComparisonResult compareDateToDateToUnitGranularity(const Ref<NSDate>& date, const Ref<NSDate>& other,
                                                        NSCalendarUnit unit) const;
  bool isDateEqualToDateToUnitGranularity(const Ref<NSDate>& date, const Ref<NSDate>& other,
                                          NSCalendarUnit unit) const;

  // Names in the calendar's locale (arrays of strings); weekdays begin with Sunday.
  Ref<NSArray> eraSymbols() const;
  Ref<NSArray> longEraSymbols() const;
  Ref<NSArray> monthSymbols() const;
  Ref<NSArray> shortMonthSymbols() const;
  Ref<NSArray> veryShortMonthSymbols() const;
  Ref<NSArray> standaloneMonthSymbols() const;
  Ref<NSArray> shortStandaloneMonthSymbols() const;
  Ref<NSArray> veryShortStandaloneMonthSymbols() const;
  Ref<NSArray> weekdaySymbols() const;
  Ref<NSArray> shortWeekdaySymbols() const;
  Ref<NSArray> veryShortWeekdaySymbols() const;
  Ref<NSArray> standaloneWeekdaySymbols() const;
  Ref<NSArray> shortStandaloneWeekdaySymbols() const;
  Ref<NSArray> veryShortStandaloneWeekdaySymbols() const;
  Ref<NSArray> quarterSymbols() const;
  Ref<NSArray> shortQuarterSymbols() const;
  Ref<NSArray> standaloneQuarterSymbols() const;
  Ref<NSArray> shortStandaloneQuarterSymbols() const;
  QString AMSymbol() const;
  QString PMSymbol() const;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // "NSCalendar gregorian en_US Europe/Berlin"
  Id copyWithZone(void*) const override;  // a new calendar with the same settings

  // A clone of the configured ICU calendar (locale, zone, week rules), for the platform's
  // own formatters; the caller owns it.
  std::unique_ptr<icu::Calendar> icuCalendar() const;

  // MARK: NSCalendar(HBExtensions)
  // Defined in HBFoundation/Extensions/NSCalendar-HBExtensions.cpp.

  // Shared Gregorian calendars made on first use: in the system time zone, and in the zone
  // 0 seconds from GMT. Callers must not change them.
  static Ref<NSCalendar> systemCalendar();
  static Ref<NSCalendar> GMTCalendar();
  // Same identifier, locale, time zone and first weekday; false for nil.
  bool isEqualToCalendar(const Ref<NSCalendar>& other) const;
  // New components holding only weekOfYear and yearForWeekOfYear of the date's calendar
  // week: week 1 starts on the calendar's first weekday on or before 4 January when weeks
  // begin on Monday, on or before 1 January otherwise.
  Ref<NSDateComponents> calendarWeekComponentsFromDate(const Ref<NSDate>& date) const;
  // The first moment of the calendar week given by weekOfYear and yearForWeekOfYear, by
  // the same rule.
  Ref<NSDate> startOfCalendarWeek(const Ref<NSDateComponents>& components) const;

protected:
  // Out of line: the ICU calendar is only forward-declared here.
  NSCalendar();
  ~NSCalendar() override;

private:
  void rebuildLocked();  // makes calendar_ from the settings; mutex_ held

  QString identifier_;
  Ref<NSLocale> locale_;      // never nil once initialised
  Ref<NSTimeZone> timeZone_;  // never nil once initialised
  int firstWeekday_ = 0;      // 0: the locale's (or ISO's) rule
  int minimumDays_ = 0;       // 0: the locale's (or ISO's) rule
  mutable std::mutex mutex_;  // guards calendar_, whose computations change its fields
  std::unique_ptr<icu::Calendar> calendar_;
};
