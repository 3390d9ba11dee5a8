// NSCalendar: components, arithmetic, ranges and symbols over an ICU calendar.
#include "HBFoundation/Platform/Foundation/NSCalendar.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSLocale-Internal.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/timezone.h>

#include <climits>
#include <cmath>
#include <vector>

HB_IMPLEMENT_CLASS(NSCalendar, NSObject) { b.property("calendarIdentifier", &NSCalendar::calendarIdentifier); }

using HB::ICU::fromUnicode;
using HB::ICU::intervalFromUDate;
using HB::ICU::udateFromInterval;

namespace {

const char16_t* const kKnownIdentifiers[] = {
    u"gregorian", u"iso8601",       u"buddhist",      u"chinese",      u"coptic",
    u"ethiopic",  u"ethiopic-amete-alem", u"hebrew",  u"indian",       u"islamic",
    u"islamic-civil", u"islamic-tbla", u"islamic-umalqura", u"japanese", u"persian", u"roc",
};

bool isKnownIdentifier(const QString& identifier) {
  for (const char16_t* known : kKnownIdentifiers) {
    if (identifier == QStringView(known)) return true;
  }
  return false;
}

// A date split into whole seconds (what ICU computes with) and the fraction we carry.
struct SplitDate {
  double whole;
  double fraction;
  explicit SplitDate(NSTimeInterval t) : whole(std::floor(t)), fraction(t - std::floor(t)) {}
};

int64_t nanosecondsOfFraction(double fraction) {
  const int64_t nanoseconds = std::llround(fraction * 1e9);
  return std::min<int64_t>(nanoseconds, 999999999);
}

bool fitsInt32(int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

// The ICU field a single unit bit adds to or reads; UCAL_FIELD_COUNT for none.
UCalendarDateFields fieldOfUnit(NSCalendarUnit unit) {
  switch (unit) {
    case NSCalendarUnitEra: return UCAL_ERA;
    case NSCalendarUnitYear: return UCAL_YEAR;
    case NSCalendarUnitMonth: return UCAL_MONTH;
    case NSCalendarUnitDay: return UCAL_DATE;
    case NSCalendarUnitHour: return UCAL_HOUR_OF_DAY;
    case NSCalendarUnitMinute: return UCAL_MINUTE;
    case NSCalendarUnitSecond: return UCAL_SECOND;
    case NSCalendarUnitWeekday: return UCAL_DAY_OF_WEEK;
    case NSCalendarUnitWeekdayOrdinal: return UCAL_DAY_OF_WEEK_IN_MONTH;
    case NSCalendarUnitWeekOfMonth: return UCAL_WEEK_OF_MONTH;
    case NSCalendarUnitWeekOfYear: return UCAL_WEEK_OF_YEAR;
    case NSCalendarUnitYearForWeekOfYear: return UCAL_YEAR_WOY;
    default: return UCAL_FIELD_COUNT;
  }
}

}  // namespace

// MARK: Symbols shared with the date formatter

Ref<NSArray> HB::ICU::symbolList(const icu::DateFormatSymbols& symbols, SymbolList list) {
  using DFS = icu::DateFormatSymbols;
  int32_t count = 0;
  const icu::UnicodeString* names = nullptr;
  int32_t skip = 0;
  switch (list) {
    case SymbolList::Eras: names = symbols.getEras(count); break;
    case SymbolList::LongEras: names = symbols.getEraNames(count); break;
    case SymbolList::Months: names = symbols.getMonths(count, DFS::FORMAT, DFS::WIDE); break;
    case SymbolList::ShortMonths: names = symbols.getMonths(count, DFS::FORMAT, DFS::ABBREVIATED); break;
    case SymbolList::VeryShortMonths: names = symbols.getMonths(count, DFS::FORMAT, DFS::NARROW); break;
    case SymbolList::StandaloneMonths: names = symbols.getMonths(count, DFS::STANDALONE, DFS::WIDE); break;
    case SymbolList::ShortStandaloneMonths: names = symbols.getMonths(count, DFS::STANDALONE, DFS::ABBREVIATED); break;
    case SymbolList::VeryShortStandaloneMonths: names = symbols.getMonths(count, DFS::STANDALONE, DFS::NARROW); break;
    case SymbolList::Weekdays: names = symbols.getWeekdays(count, DFS::FORMAT, DFS::WIDE); skip = 1; break;
    case SymbolList::ShortWeekdays: names = symbols.getWeekdays(count, DFS::FORMAT, DFS::ABBREVIATED); skip = 1; break;
    case SymbolList::VeryShortWeekdays: names = symbols.getWeekdays(count, DFS::FORMAT, DFS::NARROW); skip = 1; break;
    case SymbolList::StandaloneWeekdays: names = symbols.getWeekdays(count, DFS::STANDALONE, DFS::WIDE); skip = 1; break;
    case SymbolList::ShortStandaloneWeekdays:
      names = symbols.getWeekdays(count, DFS::STANDALONE, DFS::ABBREVIATED);
      skip = 1;
      break;
    case SymbolList::VeryShortStandaloneWeekdays:
      names = symbols.getWeekdays(count, DFS::STANDALONE, DFS::NARROW);
      skip = 1;
      break;
    case SymbolList::Quarters: names = symbols.getQuarters(count, DFS::FORMAT, DFS::WIDE); break;
    case SymbolList::ShortQuarters: names = symbols.getQuarters(count, DFS::FORMAT, DFS::ABBREVIATED); break;
    case SymbolList::StandaloneQuarters: names = symbols.getQuarters(count, DFS::STANDALONE, DFS::WIDE); break;
    case SymbolList::ShortStandaloneQuarters:
      names = symbols.getQuarters(count, DFS::STANDALONE, DFS::ABBREVIATED);
      break;
  }
  // ICU's weekday lists keep an empty entry 0 so that UCAL_SUNDAY (1) indexes Sunday.
  std::vector<Id> strings;
  for (int32_t i = skip; names && i < count; ++i) strings.push_back(Id(fromUnicode(names[i])));
  return NSArray::arrayWithVector(std::move(strings));
}

QString HB::ICU::amPmSymbol(const icu::DateFormatSymbols& symbols, bool pm) {
  int32_t count = 0;
  const icu::UnicodeString* names = symbols.getAmPmStrings(count);
  return count > (pm ? 1 : 0) ? fromUnicode(names[pm ? 1 : 0]) : QString();
}

// MARK: Making and configuring

NSCalendar::NSCalendar() = default;
NSCalendar::~NSCalendar() = default;

Ref<NSCalendar> NSCalendar::calendarWithIdentifier(const QString& identifier) {
  return alloc()->initWithCalendarIdentifier(identifier);
}

Ref<NSCalendar> NSCalendar::currentCalendar() { return NSLocale::currentLocale()->calendar(); }

Ref<NSCalendar> NSCalendar::initWithCalendarIdentifier(const QString& identifier) {
  if (!isKnownIdentifier(identifier)) return nullptr;
  identifier_ = identifier;
  locale_ = NSLocale::currentLocale();
  timeZone_ = NSTimeZone::defaultTimeZone();
  std::lock_guard lock(mutex_);
  rebuildLocked();
  return calendar_ ? Ref<NSCalendar>(this) : nullptr;
}

void NSCalendar::rebuildLocked() {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale(locale_->icuLocale());
  // ISO 8601 is Gregorian arithmetic with its own week rules, set below.
  const QByteArray type = identifier_ == NSCalendarIdentifierISO8601 ? QByteArray("gregorian") : identifier_.toLatin1();
  locale.setKeywordValue("calendar", type.constData(), status);
  status = U_ZERO_ERROR;
  calendar_.reset(icu::Calendar::createInstance(timeZone_->icuTimeZone().clone(), locale, status));
  if (U_FAILURE(status) || !calendar_) {
    calendar_.reset();
    return;
  }
  calendar_->setLenient(true);
  if (identifier_ == NSCalendarIdentifierISO8601) {
    calendar_->setFirstDayOfWeek(UCAL_MONDAY);
    calendar_->setMinimalDaysInFirstWeek(4);
  }
  if (firstWeekday_) calendar_->setFirstDayOfWeek(UCalendarDaysOfWeek(firstWeekday_));
  if (minimumDays_) calendar_->setMinimalDaysInFirstWeek(uint8_t(minimumDays_));
}

Ref<NSLocale> NSCalendar::locale() const {
  std::lock_guard lock(mutex_);
  return locale_;
}

void NSCalendar::setLocale(const Ref<NSLocale>& locale) {
  Ref<NSLocale> newLocale = locale ? locale : NSLocale::currentLocale();
  std::lock_guard lock(mutex_);
  locale_ = newLocale;
  rebuildLocked();
}

Ref<NSTimeZone> NSCalendar::timeZone() const {
  std::lock_guard lock(mutex_);
  return timeZone_;
}

void NSCalendar::setTimeZone(const Ref<NSTimeZone>& timeZone) {
  Ref<NSTimeZone> newZone = timeZone ? timeZone : NSTimeZone::defaultTimeZone();
  std::lock_guard lock(mutex_);
  timeZone_ = newZone;
  calendar_->setTimeZone(timeZone_->icuTimeZone());
}

uint64_t NSCalendar::firstWeekday() const {
  std::lock_guard lock(mutex_);
  return uint64_t(calendar_->getFirstDayOfWeek());
}

void NSCalendar::setFirstWeekday(uint64_t weekday) {
  if (weekday < 1 || weekday > 7) return;
  std::lock_guard lock(mutex_);
  firstWeekday_ = int(weekday);
  calendar_->setFirstDayOfWeek(UCalendarDaysOfWeek(weekday));
}

uint64_t NSCalendar::minimumDaysInFirstWeek() const {
  std::lock_guard lock(mutex_);
  return calendar_->getMinimalDaysInFirstWeek();
}

void NSCalendar::setMinimumDaysInFirstWeek(uint64_t days) {
  if (days < 1 || days > 7) return;
  std::lock_guard lock(mutex_);
  minimumDays_ = int(days);
  calendar_->setMinimalDaysInFirstWeek(uint8_t(days));
}

std::unique_ptr<icu::Calendar> NSCalendar::icuCalendar() const {
  std::lock_guard lock(mutex_);
  return std::unique_ptr<icu::Calendar>(calendar_->clone());
}

// MARK: Ranges

NSRange NSCalendar::minimumRangeOfUnit(NSCalendarUnit unit) const {
  const UCalendarDateFields field = fieldOfUnit(unit);
  if (field == UCAL_FIELD_COUNT) return {uint64_t(NSNotFound), 0};
  std::lock_guard lock(mutex_);
  const int32_t low = calendar_->getGreatestMinimum(field), high = calendar_->getLeastMaximum(field);
  const int32_t shift = field == UCAL_MONTH ? 1 : 0;
  return {uint64_t(low + shift), uint64_t(high - low + 1)};
}

NSRange NSCalendar::maximumRangeOfUnit(NSCalendarUnit unit) const {
  const UCalendarDateFields field = fieldOfUnit(unit);
  if (field == UCAL_FIELD_COUNT) return {uint64_t(NSNotFound), 0};
  std::lock_guard lock(mutex_);
  const int32_t low = calendar_->getMinimum(field), high = calendar_->getMaximum(field);
  const int32_t shift = field == UCAL_MONTH ? 1 : 0;
  return {uint64_t(low + shift), uint64_t(high - low + 1)};
}

NSRange NSCalendar::rangeOfUnitInUnitForDate(NSCalendarUnit smaller, NSCalendarUnit larger,
                                             const Ref<NSDate>& date) const {
  const NSRange none{uint64_t(NSNotFound), 0};
  if (!date) return none;
  std::lock_guard lock(mutex_);
  UErrorCode status = U_ZERO_ERROR;
  calendar_->setTime(udateFromInterval(SplitDate(date->timeIntervalSinceReferenceDate()).whole), status);
  const auto actual = [&](UCalendarDateFields field, int32_t shift) -> NSRange {
    const int32_t low = calendar_->getActualMinimum(field, status);
    const int32_t high = calendar_->getActualMaximum(field, status);
    if (U_FAILURE(status)) return none;
    return {uint64_t(low + shift), uint64_t(high - low + 1)};
  };
  const bool weekLarger = larger == NSCalendarUnitWeekOfYear || larger == NSCalendarUnitWeekOfMonth;
  if (smaller == NSCalendarUnitDay && larger == NSCalendarUnitMonth) return actual(UCAL_DATE, 0);
  if (smaller == NSCalendarUnitDay && larger == NSCalendarUnitYear) return actual(UCAL_DAY_OF_YEAR, 0);
  if (smaller == NSCalendarUnitMonth && larger == NSCalendarUnitYear) return actual(UCAL_MONTH, 1);
  if ((smaller == NSCalendarUnitDay || smaller == NSCalendarUnitWeekday) && weekLarger) return {1, 7};
  if (smaller == NSCalendarUnitHour && larger == NSCalendarUnitDay) return {0, 24};
  if (smaller == NSCalendarUnitMinute && larger == NSCalendarUnitHour) return {0, 60};
  if (smaller == NSCalendarUnitSecond && larger == NSCalendarUnitMinute) return {0, 60};
  if (smaller == NSCalendarUnitWeekOfYear && larger == NSCalendarUnitYear) return actual(UCAL_WEEK_OF_YEAR, 0);
  if (smaller == NSCalendarUnitWeekOfMonth && larger == NSCalendarUnitMonth) {
    // Weeks that hold a day of the month: from the first day's week to the last day's.
    calendar_->set(UCAL_DATE, 1);
    const int32_t first = calendar_->get(UCAL_WEEK_OF_MONTH, status);
    calendar_->set(UCAL_DATE, calendar_->getActualMaximum(UCAL_DATE, status));
    const int32_t last = calendar_->get(UCAL_WEEK_OF_MONTH, status);
    if (U_FAILURE(status)) return none;
    return {uint64_t(first), uint64_t(last - first + 1)};
  }
  return none;
}

uint64_t NSCalendar::ordinalityOfUnitInUnitForDate(NSCalendarUnit smaller, NSCalendarUnit larger,
                                                   const Ref<NSDate>& date) const {
  if (!date) return uint64_t(NSNotFound);
  std::lock_guard lock(mutex_);
  UErrorCode status = U_ZERO_ERROR;
  calendar_->setTime(udateFromInterval(SplitDate(date->timeIntervalSinceReferenceDate()).whole), status);
  const auto get = [&](UCalendarDateFields field) { return int64_t(calendar_->get(field, status)); };
  const bool weekLarger = larger == NSCalendarUnitWeekOfYear || larger == NSCalendarUnitWeekOfMonth;
  int64_t ordinal = NSNotFound;
  if ((smaller == NSCalendarUnitDay || smaller == NSCalendarUnitWeekday) && weekLarger) {
    ordinal = (get(UCAL_DAY_OF_WEEK) - calendar_->getFirstDayOfWeek() + 7) % 7 + 1;
  } else if (smaller == NSCalendarUnitDay && larger == NSCalendarUnitMonth) {
    ordinal = get(UCAL_DATE);
  } else if (smaller == NSCalendarUnitDay && larger == NSCalendarUnitYear) {
    ordinal = get(UCAL_DAY_OF_YEAR);
  } else if (smaller == NSCalendarUnitMonth && larger == NSCalendarUnitYear) {
    ordinal = get(UCAL_MONTH) + 1;
  } else if (smaller == NSCalendarUnitMonth && larger == NSCalendarUnitQuarter) {
    ordinal = get(UCAL_MONTH) % 3 + 1;
  } else if (smaller == NSCalendarUnitQuarter && larger == NSCalendarUnitYear) {
    ordinal = get(UCAL_MONTH) / 3 + 1;
  } else if (smaller == NSCalendarUnitWeekOfYear && larger == NSCalendarUnitYear) {
    ordinal = get(UCAL_WEEK_OF_YEAR);
  } else if (smaller == NSCalendarUnitWeekOfMonth && larger == NSCalendarUnitMonth) {
    ordinal = get(UCAL_WEEK_OF_MONTH);
  } else if (smaller == NSCalendarUnitHour && larger == NSCalendarUnitDay) {
    ordinal = get(UCAL_HOUR_OF_DAY) + 1;
  } else if (smaller == NSCalendarUnitMinute && larger == NSCalendarUnitHour) {
    ordinal = get(UCAL_MINUTE) + 1;
  } else if (smaller == NSCalendarUnitSecond && larger == NSCalendarUnitMinute) {
    ordinal = get(UCAL_SECOND) + 1;
  } else if (smaller == NSCalendarUnitYear && larger == NSCalendarUnitEra) {
    ordinal = get(UCAL_YEAR);
  }
  return U_SUCCESS(status) ? uint64_t(ordinal) : uint64_t(NSNotFound);
}

bool NSCalendar::rangeOfUnitStartDateIntervalForDate(NSCalendarUnit unit, Ref<NSDate>* start,
                                                     NSTimeInterval* interval, const Ref<NSDate>& date) const {
  if (!date) return false;
  std::lock_guard lock(mutex_);
  icu::Calendar& cal = *calendar_;
  UErrorCode status = U_ZERO_ERROR;
  const double t = date->timeIntervalSinceReferenceDate();
  cal.setTime(udateFromInterval(std::floor(t)), status);
  const auto clearTime = [&] {
    cal.set(UCAL_HOUR_OF_DAY, 0);
    cal.set(UCAL_MINUTE, 0);
    cal.set(UCAL_SECOND, 0);
    cal.set(UCAL_MILLISECOND, 0);
  };
  UCalendarDateFields step = UCAL_FIELD_COUNT;
  switch (unit) {
    case NSCalendarUnitYear:
      cal.set(UCAL_MONTH, 0), cal.set(UCAL_DATE, 1), clearTime(), step = UCAL_YEAR;
      break;
    case NSCalendarUnitQuarter:
      cal.set(UCAL_MONTH, cal.get(UCAL_MONTH, status) / 3 * 3), cal.set(UCAL_DATE, 1), clearTime();
      step = UCAL_MONTH;
      break;
    case NSCalendarUnitMonth: cal.set(UCAL_DATE, 1), clearTime(), step = UCAL_MONTH; break;
    case NSCalendarUnitWeekOfYear:
    case NSCalendarUnitWeekOfMonth: {
      const int32_t back = (cal.get(UCAL_DAY_OF_WEEK, status) - cal.getFirstDayOfWeek() + 7) % 7;
      cal.add(UCAL_DATE, -back, status);
      clearTime();
      step = UCAL_WEEK_OF_YEAR;
      break;
    }
    case NSCalendarUnitYearForWeekOfYear: {
      const int32_t weekYear = cal.get(UCAL_YEAR_WOY, status);
      cal.clear();
      cal.set(UCAL_YEAR_WOY, weekYear);
      cal.set(UCAL_WEEK_OF_YEAR, 1);
      cal.set(UCAL_DAY_OF_WEEK, cal.getFirstDayOfWeek());
      step = UCAL_YEAR_WOY;
      break;
    }
    case NSCalendarUnitDay:
    case NSCalendarUnitWeekday: clearTime(), step = UCAL_DATE; break;
    case NSCalendarUnitHour: cal.set(UCAL_MINUTE, 0), cal.set(UCAL_SECOND, 0), step = UCAL_HOUR_OF_DAY; break;
    case NSCalendarUnitMinute: cal.set(UCAL_SECOND, 0), step = UCAL_MINUTE; break;
    case NSCalendarUnitSecond: step = UCAL_SECOND; break;
    default: return false;
  }
  const UDate begin = cal.getTime(status);
  if (step == UCAL_YEAR_WOY) {
    // The next week-year's week 1, resolved the same way.
    const int32_t weekYear = cal.get(UCAL_YEAR_WOY, status);
    cal.clear();
    cal.set(UCAL_YEAR_WOY, weekYear + 1);
    cal.set(UCAL_WEEK_OF_YEAR, 1);
    cal.set(UCAL_DAY_OF_WEEK, cal.getFirstDayOfWeek());
  } else {
    cal.add(step, unit == NSCalendarUnitQuarter ? 3 : 1, status);
    // The next unit starts at its own first moment, which need not be the same wall time:
    // a day after one that began at 01:00 begins at midnight again.
    if (step == UCAL_DATE || step == UCAL_WEEK_OF_YEAR || step == UCAL_MONTH || step == UCAL_YEAR) clearTime();
  }
  const UDate end = cal.getTime(status);
  if (U_FAILURE(status)) return false;
  if (start) *start = NSDate::dateWithTimeIntervalSinceReferenceDate(intervalFromUDate(begin));
  if (interval) *interval = (end - begin) / 1000.0;
  return true;
}

// MARK: Components

Ref<NSDateComponents> NSCalendar::componentsFromDate(NSCalendarUnit units, const Ref<NSDate>& date) const {
  if (!date) return nullptr;
  Ref<NSDateComponents> components = NSDateComponents::alloc()->init();
  const SplitDate split(date->timeIntervalSinceReferenceDate());
  std::lock_guard lock(mutex_);
  UErrorCode status = U_ZERO_ERROR;
  calendar_->setTime(udateFromInterval(split.whole), status);
  const auto get = [&](UCalendarDateFields field) { return int64_t(calendar_->get(field, status)); };
  if (units & NSCalendarUnitEra) components->setEra(get(UCAL_ERA));
  if (units & NSCalendarUnitYear) components->setYear(get(UCAL_YEAR));
  if (units & NSCalendarUnitMonth) {
    components->setMonth(get(UCAL_MONTH) + 1);
    components->setLeapMonth(get(UCAL_IS_LEAP_MONTH) != 0);
  }
  if (units & NSCalendarUnitDay) components->setDay(get(UCAL_DATE));
  if (units & NSCalendarUnitHour) components->setHour(get(UCAL_HOUR_OF_DAY));
  if (units & NSCalendarUnitMinute) components->setMinute(get(UCAL_MINUTE));
  if (units & NSCalendarUnitSecond) components->setSecond(get(UCAL_SECOND));
  if (units & NSCalendarUnitNanosecond) components->setNanosecond(nanosecondsOfFraction(split.fraction));
  if (units & NSCalendarUnitWeekday) components->setWeekday(get(UCAL_DAY_OF_WEEK));
  if (units & NSCalendarUnitWeekdayOrdinal) components->setWeekdayOrdinal(get(UCAL_DAY_OF_WEEK_IN_MONTH));
  if (units & NSCalendarUnitQuarter) components->setQuarter(get(UCAL_MONTH) / 3 + 1);
  if (units & NSCalendarUnitWeekOfMonth) components->setWeekOfMonth(get(UCAL_WEEK_OF_MONTH));
  if (units & NSCalendarUnitWeekOfYear) components->setWeekOfYear(get(UCAL_WEEK_OF_YEAR));
  if (units & NSCalendarUnitYearForWeekOfYear) components->setYearForWeekOfYear(get(UCAL_YEAR_WOY));
  if (units & NSCalendarUnitCalendar) components->setCalendar(const_cast<NSCalendar*>(this));
  if (units & NSCalendarUnitTimeZone) components->setTimeZone(timeZone_);
  return U_SUCCESS(status) ? components : nullptr;
}

Ref<NSDateComponents> NSCalendar::componentsInTimeZoneFromDate(const Ref<NSTimeZone>& timeZone,
                                                               const Ref<NSDate>& date) const {
  Ref<NSCalendar> other = copy().as<NSCalendar>();
  other->setTimeZone(timeZone);
  const NSCalendarUnit all = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                             NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond |
                             NSCalendarUnitNanosecond | NSCalendarUnitWeekday | NSCalendarUnitWeekdayOrdinal |
                             NSCalendarUnitQuarter | NSCalendarUnitWeekOfMonth | NSCalendarUnitWeekOfYear |
                             NSCalendarUnitYearForWeekOfYear | NSCalendarUnitCalendar | NSCalendarUnitTimeZone;
  Ref<NSDateComponents> components = other->componentsFromDate(all, date);
  if (components) components->setCalendar(const_cast<NSCalendar*>(this));
  return components;
}

Ref<NSDateComponents> NSCalendar::componentsFromDateToDateOptions(NSCalendarUnit units, const Ref<NSDate>& from,
                                                                  const Ref<NSDate>& to, NSCalendarOptions) const {
  if (!from || !to) return nullptr;
  Ref<NSDateComponents> components = NSDateComponents::alloc()->init();
  const double target = to->timeIntervalSinceReferenceDate();
  std::lock_guard lock(mutex_);
  icu::Calendar& cal = *calendar_;
  UErrorCode status = U_ZERO_ERROR;
  cal.setTime(udateFromInterval(from->timeIntervalSinceReferenceDate()), status);
  const UDate when = udateFromInterval(target);
  // Largest unit first; fieldDifference moves the calendar on by what it counted.
  const auto difference = [&](UCalendarDateFields field) { return int64_t(cal.fieldDifference(when, field, status)); };
  if (units & NSCalendarUnitEra) components->setEra(difference(UCAL_ERA));
  if (units & NSCalendarUnitYear) components->setYear(difference(UCAL_YEAR));
  if (units & NSCalendarUnitYearForWeekOfYear) components->setYearForWeekOfYear(difference(UCAL_YEAR_WOY));
  if (units & NSCalendarUnitQuarter) {
    const UDate before = cal.getTime(status);
    const int64_t months = difference(UCAL_MONTH);
    components->setQuarter(months / 3);
    cal.setTime(before, status);  // leave the remaining months to the month unit
    cal.add(UCAL_MONTH, int32_t(months / 3 * 3), status);
  }
  if (units & NSCalendarUnitMonth) components->setMonth(difference(UCAL_MONTH));
  if (units & NSCalendarUnitWeekOfYear) components->setWeekOfYear(difference(UCAL_WEEK_OF_YEAR));
  if (units & NSCalendarUnitWeekOfMonth) components->setWeekOfMonth(difference(UCAL_WEEK_OF_MONTH));
  if (units & NSCalendarUnitDay) components->setDay(difference(UCAL_DATE));
  if (units & NSCalendarUnitHour) components->setHour(difference(UCAL_HOUR_OF_DAY));
  if (units & NSCalendarUnitMinute) components->setMinute(difference(UCAL_MINUTE));
  if (units & NSCalendarUnitSecond) components->setSecond(difference(UCAL_SECOND));
  if (units & NSCalendarUnitNanosecond) {
    components->setNanosecond(std::llround((target - intervalFromUDate(cal.getTime(status))) * 1e9));
  }
  if (units & NSCalendarUnitCalendar) components->setCalendar(const_cast<NSCalendar*>(this));
  if (units & NSCalendarUnitTimeZone) components->setTimeZone(timeZone_);
  return U_SUCCESS(status) ? components : nullptr;
}

int64_t NSCalendar::componentFromDate(NSCalendarUnit unit, const Ref<NSDate>& date) const {
  const Ref<NSDateComponents> components = componentsFromDate(unit, date);
  return components ? components->valueForComponent(unit) : NSDateComponentUndefined;
}

void NSCalendar::getEraYearMonthDayFromDate(int64_t* era, int64_t* year, int64_t* month, int64_t* day,
                                            const Ref<NSDate>& date) const {
  const Ref<NSDateComponents> c = componentsFromDate(
      NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
  if (!c) return;
  if (era) *era = c->era();
  if (year) *year = c->year();
  if (month) *month = c->month();
  if (day) *day = c->day();
}

void NSCalendar::getHourMinuteSecondNanosecondFromDate(int64_t* hour, int64_t* minute, int64_t* second,
                                                       int64_t* nanosecond, const Ref<NSDate>& date) const {
  const Ref<NSDateComponents> c = componentsFromDate(
      NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond | NSCalendarUnitNanosecond, date);
  if (!c) return;
  if (hour) *hour = c->hour();
  if (minute) *minute = c->minute();
  if (second) *second = c->second();
  if (nanosecond) *nanosecond = c->nanosecond();
}

// MARK: Composing and adding

Ref<NSDate> NSCalendar::dateFromComponents(const Ref<NSDateComponents>& components) const {
  if (!components) return nullptr;
  const NSDateComponents& c = *components;
  std::lock_guard lock(mutex_);
  icu::Calendar& cal = *calendar_;
  cal.clear();
  if (const Ref<NSTimeZone> zone = c.timeZone()) cal.setTimeZone(zone->icuTimeZone());
  bool valid = true;
  const auto set = [&](UCalendarDateFields field, int64_t value, int32_t shift = 0) {
    if (value == NSDateComponentUndefined) return;
    if (!fitsInt32(value + shift)) {
      valid = false;
      return;
    }
    cal.set(field, int32_t(value + shift));
  };
  // Week fields first, so that a day of the month set too is the one ICU resolves with.
  set(UCAL_ERA, c.era());
  set(UCAL_YEAR_WOY, c.yearForWeekOfYear());
  set(UCAL_WEEK_OF_YEAR, c.weekOfYear());
  set(UCAL_WEEK_OF_MONTH, c.weekOfMonth());
  set(UCAL_DAY_OF_WEEK_IN_MONTH, c.weekdayOrdinal());
  set(UCAL_DAY_OF_WEEK, c.weekday());
  // An unset year is year 1, as the platform composes, unless a week-year stands for it.
  if (c.year() != NSDateComponentUndefined) {
    set(UCAL_YEAR, c.year());
  } else if (c.yearForWeekOfYear() == NSDateComponentUndefined) {
    cal.set(UCAL_YEAR, 1);
  }
  set(UCAL_MONTH, c.month(), -1);
  if (c.isLeapMonthSet()) cal.set(UCAL_IS_LEAP_MONTH, c.isLeapMonth() ? 1 : 0);
  set(UCAL_DATE, c.day());
  cal.set(UCAL_HOUR_OF_DAY, 0);
  set(UCAL_HOUR_OF_DAY, c.hour());
  set(UCAL_MINUTE, c.minute());
  set(UCAL_SECOND, c.second());
  UErrorCode status = U_ZERO_ERROR;
  const UDate time = cal.getTime(status);
  if (c.timeZone()) cal.setTimeZone(timeZone_->icuTimeZone());
  if (!valid || U_FAILURE(status)) return nullptr;
  const double nanoseconds = c.nanosecond() == NSDateComponentUndefined ? 0 : double(c.nanosecond());
  return NSDate::dateWithTimeIntervalSinceReferenceDate(intervalFromUDate(time) + nanoseconds / 1e9);
}

Ref<NSDate> NSCalendar::dateWithEraYearMonthDayHourMinuteSecondNanosecond(int64_t era, int64_t year, int64_t month,
                                                                          int64_t day, int64_t hour, int64_t minute,
                                                                          int64_t second, int64_t nanosecond) const {
  Ref<NSDateComponents> c = NSDateComponents::alloc()->init();
  c->setEra(era), c->setYear(year), c->setMonth(month), c->setDay(day);
  c->setHour(hour), c->setMinute(minute), c->setSecond(second), c->setNanosecond(nanosecond);
  return dateFromComponents(c);
}

Ref<NSDate> NSCalendar::dateByAddingComponentsToDateOptions(const Ref<NSDateComponents>& components,
                                                            const Ref<NSDate>& date, NSCalendarOptions options) const {
  if (!components || !date) return nullptr;
  const NSDateComponents& c = *components;
  const SplitDate split(date->timeIntervalSinceReferenceDate());
  const bool wrap = options & NSCalendarWrapComponents;
  std::lock_guard lock(mutex_);
  icu::Calendar& cal = *calendar_;
  UErrorCode status = U_ZERO_ERROR;
  cal.setTime(udateFromInterval(split.whole), status);
  bool valid = true;
  const auto add = [&](UCalendarDateFields field, int64_t amount) {
    if (amount == NSDateComponentUndefined || amount == 0) return;
    if (!fitsInt32(amount)) {
      valid = false;
      return;
    }
    if (wrap) {
      cal.roll(field, int32_t(amount), status);
    } else {
      cal.add(field, int32_t(amount), status);
    }
  };
  // Largest unit first: 31 January + 1 month + 1 day is 29 February + 1 day.
  add(UCAL_ERA, c.era());
  add(UCAL_YEAR, c.year());
  add(UCAL_YEAR_WOY, c.yearForWeekOfYear());
  if (c.quarter() != NSDateComponentUndefined) add(UCAL_MONTH, c.quarter() * 3);
  add(UCAL_MONTH, c.month());
  add(UCAL_WEEK_OF_YEAR, c.weekOfYear());
  add(UCAL_WEEK_OF_MONTH, c.weekOfMonth());
  add(UCAL_DAY_OF_WEEK_IN_MONTH, c.weekdayOrdinal());
  add(UCAL_DATE, c.day());
  add(UCAL_DAY_OF_WEEK, c.weekday());
  add(UCAL_HOUR_OF_DAY, c.hour());
  add(UCAL_MINUTE, c.minute());
  add(UCAL_SECOND, c.second());
  const UDate time = cal.getTime(status);
  if (!valid || U_FAILURE(status)) return nullptr;
  const double nanoseconds = c.nanosecond() == NSDateComponentUndefined ? 0 : double(c.nanosecond());
  return NSDate::dateWithTimeIntervalSinceReferenceDate(intervalFromUDate(time) + split.fraction + nanoseconds / 1e9);
}

Ref<NSDate> NSCalendar::dateByAddingUnitValueToDateOptions(NSCalendarUnit unit, int64_t value, const Ref<NSDate>& date,
                                                           NSCalendarOptions options) const {
  Ref<NSDateComponents> c = NSDateComponents::alloc()->init();
  if (unit == NSCalendarUnitNanosecond) {
    c->setNanosecond(value);
  } else if (fieldOfUnit(unit) == UCAL_FIELD_COUNT && unit != NSCalendarUnitQuarter) {
    return nullptr;
  } else {
    c->setValueForComponent(value, unit);
  }
  return dateByAddingComponentsToDateOptions(c, date, options);
}

Ref<NSDate> NSCalendar::dateBySettingHourMinuteSecondOfDateOptions(int64_t hour, int64_t minute, int64_t second,
                                                                   const Ref<NSDate>& date, NSCalendarOptions) const {
  if (!date || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return nullptr;
  std::lock_guard lock(mutex_);
  icu::Calendar& cal = *calendar_;
  UErrorCode status = U_ZERO_ERROR;
  cal.setTime(udateFromInterval(std::floor(date->timeIntervalSinceReferenceDate())), status);
  cal.set(UCAL_HOUR_OF_DAY, int32_t(hour));
  cal.set(UCAL_MINUTE, int32_t(minute));
  cal.set(UCAL_SECOND, int32_t(second));
  cal.set(UCAL_MILLISECOND, 0);
  const UDate time = cal.getTime(status);
  // A wall time skipped by a daylight-saving change resolves to another hour: no such date.
  if (U_FAILURE(status) || cal.get(UCAL_HOUR_OF_DAY, status) != hour || cal.get(UCAL_MINUTE, status) != minute) {
    return nullptr;
  }
  return NSDate::dateWithTimeIntervalSinceReferenceDate(intervalFromUDate(time));
}

Ref<NSDate> NSCalendar::dateBySettingUnitValueOfDate(NSCalendarUnit unit, int64_t value, const Ref<NSDate>& date,
                                                     NSCalendarOptions) const {
  const UCalendarDateFields field = fieldOfUnit(unit);
  if (!date || field == UCAL_FIELD_COUNT || !fitsInt32(value)) return nullptr;
  const int32_t icuValue = int32_t(field == UCAL_MONTH ? value - 1 : value);
  const SplitDate split(date->timeIntervalSinceReferenceDate());
  std::lock_guard lock(mutex_);
  icu::Calendar& cal = *calendar_;
  UErrorCode status = U_ZERO_ERROR;
  cal.setTime(udateFromInterval(split.whole), status);
  cal.set(field, icuValue);
  const UDate time = cal.getTime(status);
  if (U_FAILURE(status) || cal.get(field, status) != icuValue) return nullptr;  // out of range: no such date
  return NSDate::dateWithTimeIntervalSinceReferenceDate(intervalFromUDate(time) + split.fraction);
}

// MARK: Days and comparisons

Ref<NSDate> NSCalendar::startOfDayForDate(const Ref<NSDate>& date) const {
  Ref<NSDate> start;
  return rangeOfUnitStartDateIntervalForDate(NSCalendarUnitDay, &start, nullptr, date) ? start : nullptr;
}

bool NSCalendar::isDateInWeekend(const Ref<NSDate>& date) const {
  if (!date) return false;
  std::lock_guard lock(mutex_);
  UErrorCode status = U_ZERO_ERROR;
  const bool weekend = calendar_->isWeekend(udateFromInterval(date->timeIntervalSinceReferenceDate()), status);
  return U_SUCCESS(status) && weekend;
}

bool NSCalendar::isDateInToday(const Ref<NSDate>& date) const { return isDateInSameDayAsDate(date, NSDate::date()); }

bool NSCalendar::isDateInYesterday(const Ref<NSDate>& date) const {
  return isDateInSameDayAsDate(date, dateByAddingUnitValueToDateOptions(NSCalendarUnitDay, -1, NSDate::date(),
                                                                        NSCalendarOptions(0)));
}

bool NSCalendar::isDateInTomorrow(const Ref<NSDate>& date) const {
  return isDateInSameDayAsDate(date, dateByAddingUnitValueToDateOptions(NSCalendarUnitDay, 1, NSDate::date(),
                                                                        NSCalendarOptions(0)));
}

bool NSCalendar::isDateInSameDayAsDate(const Ref<NSDate>& date, const Ref<NSDate>& other) const {
  return isDateEqualToDateToUnitGranularity(date, other, NSCalendarUnitDay);
}

NSComparisonResult NSCalendar::compareDateToDateToUnitGranularity(const Ref<NSDate>& date, const Ref<NSDate>& other,
                                                                  NSCalendarUnit unit) const {
  HBAssert(date && other, "compareDate needs two dates");
  Ref<NSDate> first = date, second = other;
  if (unit != NSCalendarUnitNanosecond) {
    Ref<NSDate> start;
    if (rangeOfUnitStartDateIntervalForDate(unit, &start, nullptr, date)) first = start;
    if (rangeOfUnitStartDateIntervalForDate(unit, &start, nullptr, other)) second = start;
  }
  const double a = first->timeIntervalSinceReferenceDate(), b = second->timeIntervalSinceReferenceDate();
  return a < b ? NSOrderedAscending : a > b ? NSOrderedDescending : NSOrderedSame;
}

bool NSCalendar::isDateEqualToDateToUnitGranularity(const Ref<NSDate>& date, const Ref<NSDate>& other,
                                                    NSCalendarUnit unit) const {
  if (!date || !other) return false;
  return compareDateToDateToUnitGranularity(date, other, unit) == NSOrderedSame;
}

// MARK: Symbols

namespace {

Ref<NSArray> symbolsOf(const NSCalendar& calendar, HB::ICU::SymbolList list) {
  UErrorCode status = U_ZERO_ERROR;
  const QByteArray type = calendar.calendarIdentifier() == NSCalendarIdentifierISO8601
                              ? QByteArray("gregorian")
                              : calendar.calendarIdentifier().toLatin1();
  const icu::DateFormatSymbols symbols(calendar.locale()->icuLocale(), type.constData(), status);
  return U_SUCCESS(status) ? HB::ICU::symbolList(symbols, list) : NSArray::array();
}

QString amPmOf(const NSCalendar& calendar, bool pm) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(calendar.locale()->icuLocale(), status);
  return U_SUCCESS(status) ? HB::ICU::amPmSymbol(symbols, pm) : QString();
}

}  // namespace

using HB::ICU::SymbolList;
Ref<NSArray> NSCalendar::eraSymbols() const { return symbolsOf(*this, SymbolList::Eras); }
Ref<NSArray> NSCalendar::longEraSymbols() const { return symbolsOf(*this, SymbolList::LongEras); }
Ref<NSArray> NSCalendar::monthSymbols() const { return symbolsOf(*this, SymbolList::Months); }
Ref<NSArray> NSCalendar::shortMonthSymbols() const { return symbolsOf(*this, SymbolList::ShortMonths); }
Ref<NSArray> NSCalendar::veryShortMonthSymbols() const { return symbolsOf(*this, SymbolList::VeryShortMonths); }
Ref<NSArray> NSCalendar::standaloneMonthSymbols() const { return symbolsOf(*this, SymbolList::StandaloneMonths); }
Ref<NSArray> NSCalendar::shortStandaloneMonthSymbols() const {
  return symbolsOf(*this, SymbolList::ShortStandaloneMonths);
}
Ref<NSArray> NSCalendar::veryShortStandaloneMonthSymbols() const {
  return symbolsOf(*this, SymbolList::VeryShortStandaloneMonths);
}
Ref<NSArray> NSCalendar::weekdaySymbols() const { return symbolsOf(*this, SymbolList::Weekdays); }
Ref<NSArray> NSCalendar::shortWeekdaySymbols() const { return symbolsOf(*this, SymbolList::ShortWeekdays); }
Ref<NSArray> NSCalendar::veryShortWeekdaySymbols() const { return symbolsOf(*this, SymbolList::VeryShortWeekdays); }
Ref<NSArray> NSCalendar::standaloneWeekdaySymbols() const { return symbolsOf(*this, SymbolList::StandaloneWeekdays); }
Ref<NSArray> NSCalendar::shortStandaloneWeekdaySymbols() const {
  return symbolsOf(*this, SymbolList::ShortStandaloneWeekdays);
}
Ref<NSArray> NSCalendar::veryShortStandaloneWeekdaySymbols() const {
  return symbolsOf(*this, SymbolList::VeryShortStandaloneWeekdays);
}
Ref<NSArray> NSCalendar::quarterSymbols() const { return symbolsOf(*this, SymbolList::Quarters); }
Ref<NSArray> NSCalendar::shortQuarterSymbols() const { return symbolsOf(*this, SymbolList::ShortQuarters); }
Ref<NSArray> NSCalendar::standaloneQuarterSymbols() const { return symbolsOf(*this, SymbolList::StandaloneQuarters); }
Ref<NSArray> NSCalendar::shortStandaloneQuarterSymbols() const {
  return symbolsOf(*this, SymbolList::ShortStandaloneQuarters);
}
QString NSCalendar::AMSymbol() const { return amPmOf(*this, false); }
QString NSCalendar::PMSymbol() const { return amPmOf(*this, true); }

// MARK: NSObject

bool NSCalendar::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* calendar = dynamic_cast<const NSCalendar*>(other);
  if (!calendar) return false;
  return calendar->identifier_ == identifier_ && NS::isEqual(calendar->locale(), locale()) &&
         NS::isEqual(calendar->timeZone(), timeZone()) && calendar->firstWeekday() == firstWeekday() &&
         calendar->minimumDaysInFirstWeek() == minimumDaysInFirstWeek();
}

uint64_t NSCalendar::hash() const { return qHash(identifier_, 0); }

QString NSCalendar::description() const {
  return NS::stringWithFormat(u"NSCalendar %@ %@ %@"_qs, identifier_, locale()->localeIdentifier(),
                              timeZone()->name());
}

Id NSCalendar::copyWithZone(void*) const {
  Ref<NSCalendar> copy = alloc();
  std::lock_guard lock(mutex_);
  copy->identifier_ = identifier_;
  copy->locale_ = locale_;
  copy->timeZone_ = timeZone_;
  copy->firstWeekday_ = firstWeekday_;
  copy->minimumDays_ = minimumDays_;
  copy->calendar_.reset(calendar_->clone());
  return copy;
}
