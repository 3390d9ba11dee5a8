// HBDateDisplayFormatter-StandIns: STAND-INS for locality and calendar services whose owners'
// versions are not yet on main (see HBDateDisplayFormatter-Internal.h); delete when they land.
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter-Internal.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace HB::DateDisplayStandIn {

Ref<NSLocale> localeOfLocality(const Ref<HBLocality>& locality) {
  if (!locality) return nullptr;
  return NSLocale::localeWithLocaleIdentifier(locality->localeIdentifier());
}

Ref<NSCalendar> calendarOfLocality(const Ref<HBLocality>& locality) {
  const Ref<NSLocale> locale = localeOfLocality(locality);
  return locale ? locale->calendar() : nullptr;
}

void setLocality(NSDateFormatter* formatter, const Ref<HBLocality>& locality) {
  if (!formatter || !locality) return;
  const Ref<NSCalendar> calendar = calendarOfLocality(locality);
  formatter->setLocale(localeOfLocality(locality));
  formatter->setCalendar(calendar);
  formatter->setTimeZone(calendar ? calendar->timeZone() : nullptr);
}

int leadingZeroIndexForFormatChar(char16_t letter) {
  switch (letter) {
    case u'M':
      return 0;
    case u'd':
      return 1;
    case u'h':
    case u'H':
    case u'k':
    case u'K':
      return 2;
    case u'm':
      return 3;
    case u's':
      return 4;
    default:
      return -1;
  }
}

namespace {

void judgeRun(char16_t letter, int length, HBDateFormatLeadingZerosStandIn& zeros) {
  const int index = leadingZeroIndexForFormatChar(letter);
  if (index < 0 || length < 1 || length > 2) return;  // names (MMM…) say nothing of digits
  const int32_t seen = length == 2 ? 1 : 0;
  int32_t& entry = zeros[size_t(index)];
  if (entry == -2) {
    entry = seen;
  } else if (entry == 1 - seen) {
    entry = -1;
  }
}

}  // namespace

void applyFormatStringToLeadingZeros(const QString& pattern, HBDateFormatLeadingZerosStandIn& zeros) {
  char16_t runLetter = 0;
  int runLength = 0;
  bool quoted = false;
  for (const QChar character : pattern) {
    const char16_t c = character.unicode();
    if (quoted) {
      if (c == u'\'') quoted = false;
      continue;
    }
    if (c == runLetter && runLength > 0) {
      ++runLength;
      continue;
    }
    if (runLength > 0) judgeRun(runLetter, runLength, zeros);
    if (c == u'\'') {
      quoted = true;
      runLetter = 0;
      runLength = 0;
    } else {
      runLetter = c;
      runLength = 1;
    }
  }
  // A pattern ending inside quoted text leaves its last run unjudged.
  if (!quoted && runLength > 0) judgeRun(runLetter, runLength, zeros);
}

HBDateFormatLeadingZerosStandIn determineLeadingZerosFromLocale(const Ref<HBLocality>& locality) {
  if (!locality) return {0, 0, 0, 0, 0};
  HBDateFormatLeadingZerosStandIn zeros{-2, -2, -2, -2, -2};
  const icu::Locale locale(locality->localeIdentifier().toUtf8().constData());
  for (const auto style :
       {icu::DateFormat::kShort, icu::DateFormat::kMedium, icu::DateFormat::kLong, icu::DateFormat::kFull}) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(style, style, locale));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple) continue;
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    applyFormatStringToLeadingZeros(
        QString(reinterpret_cast<const QChar*>(pattern.getBuffer()), pattern.length()), zeros);
  }
  return zeros;
}

namespace {

// The first moment of week 1 of the year.
Ref<NSDate> startOfWeekOne(const Ref<NSCalendar>& calendar, int64_t year) {
  const uint64_t firstWeekday = calendar->firstWeekday();
  const Ref<NSDate> anchor = calendar->dateWithEraYearMonthDayHourMinuteSecondNanosecond(
      1, year, 1, firstWeekday == 2 ? 4 : 1, 0, 0, 0, 0);
  if (!anchor) return nullptr;
  const int64_t weekday = calendar->componentFromDate(NSCalendarUnitWeekday, anchor);
  const int64_t back = (weekday - int64_t(firstWeekday) + 7) % 7;
  return calendar->startOfDayForDate(
      calendar->dateByAddingUnitValueToDateOptions(NSCalendarUnitDay, -back, anchor, NSCalendarOptions(0)));
}

}  // namespace

Ref<NSDateComponents> calendarWeekComponentsFromDate(const Ref<NSCalendar>& calendar,
                                                     const Ref<NSDate>& date) {
  if (!calendar || !date) return nullptr;
  const int64_t year = calendar->componentFromDate(NSCalendarUnitYear, date);
  int64_t weekYear = year + 1;
  Ref<NSDate> start = startOfWeekOne(calendar, weekYear);
  for (; start && start->timeIntervalSinceDate(date) > 0 && weekYear >= year - 1;) {
    --weekYear;
    start = startOfWeekOne(calendar, weekYear);
  }
  if (!start) return nullptr;
  const Ref<NSDateComponents> days =
      calendar->componentsFromDateToDateOptions(NSCalendarUnitDay, start, date, NSCalendarOptions(0));
  const Ref<NSDateComponents> result = NSDateComponents::alloc()->init();
  result->setWeekOfYear(days->day() / 7 + 1);
  result->setYearForWeekOfYear(weekYear);
  return result;
}

Ref<NSDate> startOfCalendarWeek(const Ref<NSCalendar>& calendar, const Ref<NSDateComponents>& components) {
  if (!calendar || !components) return nullptr;
  const Ref<NSDate> start = startOfWeekOne(calendar, components->yearForWeekOfYear());
  if (!start) return nullptr;
  return calendar->dateByAddingUnitValueToDateOptions(NSCalendarUnitDay, (components->weekOfYear() - 1) * 7,
                                                      start, NSCalendarOptions(0));
}

}  // namespace HB::DateDisplayStandIn
