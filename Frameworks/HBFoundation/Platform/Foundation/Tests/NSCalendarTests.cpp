// NSCalendar and NSDateComponents: components, week numbers by week rules, adding (month
// ends, wrapping, DST), composing, differences, unit ranges, start of day across DST, names.
#include "HBFoundation/Platform/Foundation/NSCalendar.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

Ref<NSDate> utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
  return NSDate::dateWithTimeIntervalSince1970(double(moment.toSecsSinceEpoch()));
}

Ref<NSCalendar> calendar(const QString& identifier, const char* locale = "en_US", const char* zone = "UTC") {
  Ref<NSCalendar> c = NSCalendar::calendarWithIdentifier(identifier);
  c->setLocale(NSLocale::localeWithLocaleIdentifier(text(locale)));
  c->setTimeZone(NSTimeZone::timeZoneWithName(text(zone)));
  return c;
}

Ref<NSDateComponents> components(std::initializer_list<std::pair<NSCalendarUnit, int64_t>> values) {
  Ref<NSDateComponents> c = NSDateComponents::alloc()->init();
  for (const auto& [unit, value] : values) c->setValueForComponent(value, unit);
  return c;
}

void expectSameDate(const Ref<NSDate>& actual, const Ref<NSDate>& expected) {
  ASSERT_TRUE(actual);
  EXPECT_EQ(actual->description().toStdString(), expected->description().toStdString());
  EXPECT_DOUBLE_EQ(actual->timeIntervalSinceReferenceDate(), expected->timeIntervalSinceReferenceDate());
}

TEST(NSCalendar, IdentifiersAndDefaults) {
  EXPECT_FALSE(NSCalendar::calendarWithIdentifier(u"nonsense"_qs));
  EXPECT_FALSE(NSCalendar::calendarWithIdentifier(QString()));
  const Ref<NSCalendar> current = NSCalendar::currentCalendar();
  EXPECT_EQ(current->calendarIdentifier(), NSCalendarIdentifierGregorian);
  EXPECT_EQ(current->locale()->localeIdentifier(), u"en_US"_qs);
  EXPECT_EQ(current->timeZone()->secondsFromGMT(), 0);
  EXPECT_EQ(NSCalendar::calendarWithIdentifier(NSCalendarIdentifierJapanese)->calendarIdentifier(),
            NSCalendarIdentifierJapanese);
}

TEST(NSCalendar, ComponentsOfADate) {
  const Ref<NSCalendar> berlin = calendar(NSCalendarIdentifierGregorian, "de_DE", "Europe/Berlin");
  const Ref<NSDate> date = utc(2024, 3, 5, 23, 4, 9)->dateByAddingTimeInterval(0.25);
  const NSCalendarUnit all = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                             NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond |
                             NSCalendarUnitNanosecond | NSCalendarUnitWeekday | NSCalendarUnitWeekdayOrdinal |
                             NSCalendarUnitQuarter | NSCalendarUnitTimeZone;
  const Ref<NSDateComponents> c = berlin->componentsFromDate(all, date);
  ASSERT_TRUE(c);
  // 23:04 UTC is already Wednesday 6 March in Berlin.
  EXPECT_EQ(c->era(), 1);
  EXPECT_EQ(c->year(), 2024);
  EXPECT_EQ(c->month(), 3);
  EXPECT_EQ(c->day(), 6);
  EXPECT_EQ(c->hour(), 0);
  EXPECT_EQ(c->minute(), 4);
  EXPECT_EQ(c->second(), 9);
  EXPECT_EQ(c->nanosecond(), 250000000);
  EXPECT_EQ(c->weekday(), 4);
  EXPECT_EQ(c->weekdayOrdinal(), 1);
  EXPECT_EQ(c->quarter(), 1);
  EXPECT_EQ(c->timeZone().get(), berlin->timeZone().get());
  EXPECT_EQ(c->weekOfYear(), NSDateComponentUndefined);  // not asked
  EXPECT_FALSE(c->calendar());
  EXPECT_EQ(berlin->componentFromDate(NSCalendarUnitHour, date), 0);
  EXPECT_EQ(berlin->componentFromDate(NSCalendarUnitCalendar, date), NSDateComponentUndefined);
  EXPECT_FALSE(berlin->componentsFromDate(all, nullptr));
}

TEST(NSCalendar, WeekNumbersFollowTheWeekRules) {
  struct Row {
    const char* name;
    QString identifier;
    const char* locale;
    Ref<NSDate> date;
    int64_t weekOfYear;
    int64_t yearForWeekOfYear;
    uint64_t firstWeekday;
    uint64_t minimumDays;
  };
  const Row rows[] = {
      {"IsoFridayFirstOfJanuary", NSCalendarIdentifierISO8601, "en_US", utc(2021, 1, 1), 53, 2020, 2, 4},
      {"UsFridayFirstOfJanuary", NSCalendarIdentifierGregorian, "en_US", utc(2021, 1, 1), 1, 2021, 1, 1},
      {"GermanFridayFirstOfJanuary", NSCalendarIdentifierGregorian, "de_DE", utc(2021, 1, 1), 53, 2020, 2, 4},
      {"IsoMondayBeforeNewYear", NSCalendarIdentifierISO8601, "en_US", utc(2024, 12, 30), 1, 2025, 2, 4},
      {"UsMondayBeforeNewYear", NSCalendarIdentifierGregorian, "en_US", utc(2024, 12, 30), 1, 2025, 1, 1},
      {"IsoSundayFourthOfJanuary", NSCalendarIdentifierISO8601, "en_US", utc(2026, 1, 4), 1, 2026, 2, 4},
      {"UsSundayFourthOfJanuary", NSCalendarIdentifierGregorian, "en_US", utc(2026, 1, 4), 2, 2026, 1, 1},
      // ISO rules whatever the locale says.
      {"IsoInUsLocaleOfGermany", NSCalendarIdentifierISO8601, "de_DE", utc(2026, 1, 4), 1, 2026, 2, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSCalendar> c = calendar(row.identifier, row.locale);
    EXPECT_EQ(c->firstWeekday(), row.firstWeekday);
    EXPECT_EQ(c->minimumDaysInFirstWeek(), row.minimumDays);
    const Ref<NSDateComponents> week =
        c->componentsFromDate(NSCalendarUnitWeekOfYear | NSCalendarUnitYearForWeekOfYear, row.date);
    EXPECT_EQ(week->weekOfYear(), row.weekOfYear);
    EXPECT_EQ(week->yearForWeekOfYear(), row.yearForWeekOfYear);
    // Composing the week back gives the start of the same week (the calendar's first weekday).
    week->setWeekday(int64_t(row.firstWeekday));
    const Ref<NSDate> start = c->dateFromComponents(week);
    Ref<NSDate> expected;
    ASSERT_TRUE(c->rangeOfUnitStartDateIntervalForDate(NSCalendarUnitWeekOfYear, &expected, nullptr, row.date));
    expectSameDate(start, expected);
  }
}

TEST(NSCalendar, ChangedWeekRulesChangeWeekNumbers) {
  const Ref<NSCalendar> c = calendar(NSCalendarIdentifierGregorian, "en_US");
  c->setFirstWeekday(2);
  c->setMinimumDaysInFirstWeek(4);
  c->setFirstWeekday(0);  // ignored
  c->setMinimumDaysInFirstWeek(8);  // ignored
  EXPECT_EQ(c->firstWeekday(), 2u);
  EXPECT_EQ(c->minimumDaysInFirstWeek(), 4u);
  EXPECT_EQ(c->componentFromDate(NSCalendarUnitWeekOfYear, utc(2021, 1, 1)), 53);
  c->setLocale(NSLocale::localeWithLocaleIdentifier(u"en_GB"_qs));  // set rules survive a new locale
  EXPECT_EQ(c->firstWeekday(), 2u);
  EXPECT_EQ(c->componentFromDate(NSCalendarUnitWeekOfYear, utc(2021, 1, 1)), 53);
}

TEST(NSCalendar, AddingComponents) {
  const Ref<NSCalendar> gmt = calendar(NSCalendarIdentifierGregorian);
  const Ref<NSCalendar> berlin = calendar(NSCalendarIdentifierGregorian, "de_DE", "Europe/Berlin");
  const auto none = NSCalendarOptions(0);
  struct Row {
    const char* name;
    Ref<NSCalendar> calendar;
    Ref<NSDate> date;
    Ref<NSDateComponents> amount;
    NSCalendarOptions options;
    Ref<NSDate> expected;
  };
  const Row rows[] = {
      {"MonthToJanuary31InLeapYear", gmt, utc(2024, 1, 31, 10), components({{NSCalendarUnitMonth, 1}}), none,
       utc(2024, 2, 29, 10)},
      {"MonthToJanuary31", gmt, utc(2023, 1, 31), components({{NSCalendarUnitMonth, 1}}), none, utc(2023, 2, 28)},
      {"MonthThenDay", gmt, utc(2023, 1, 31), components({{NSCalendarUnitMonth, 1}, {NSCalendarUnitDay, 1}}), none,
       utc(2023, 3, 1)},
      {"MinusOneYearFromLeapDay", gmt, utc(2024, 2, 29), components({{NSCalendarUnitYear, -1}}), none,
       utc(2023, 2, 28)},
      {"QuarterIsThreeMonths", gmt, utc(2024, 11, 30), components({{NSCalendarUnitQuarter, 1}}), none,
       utc(2025, 2, 28)},
      {"WeekOfYear", gmt, utc(2024, 12, 30), components({{NSCalendarUnitWeekOfYear, 1}}), none, utc(2025, 1, 6)},
      {"DayWrapsWithinMonth", gmt, utc(2024, 12, 31), components({{NSCalendarUnitDay, 1}}), NSCalendarWrapComponents,
       utc(2024, 12, 1)},
      {"MonthWrapsWithinYear", gmt, utc(2024, 12, 15), components({{NSCalendarUnitMonth, 1}}),
       NSCalendarWrapComponents, utc(2024, 1, 15)},
      // A calendar day across the spring change is 23 hours; 24 hours land an hour later.
      {"DayAcrossSpringChange", berlin, utc(2026, 3, 28, 11), components({{NSCalendarUnitDay, 1}}), none,
       utc(2026, 3, 29, 10)},
      {"HoursAcrossSpringChange", berlin, utc(2026, 3, 28, 11), components({{NSCalendarUnitHour, 24}}), none,
       utc(2026, 3, 29, 11)},
      {"Nanoseconds", gmt, utc(2024, 1, 1), components({{NSCalendarUnitNanosecond, 500000000}}), none,
       utc(2024, 1, 1)->dateByAddingTimeInterval(0.5)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expectSameDate(row.calendar->dateByAddingComponentsToDateOptions(row.amount, row.date, row.options),
                   row.expected);
  }
  // The fraction of a second survives calendar arithmetic.
  expectSameDate(gmt->dateByAddingUnitValueToDateOptions(NSCalendarUnitDay, 1,
                                                         utc(2024, 1, 1)->dateByAddingTimeInterval(0.25), none),
                 utc(2024, 1, 2)->dateByAddingTimeInterval(0.25));
  EXPECT_FALSE(gmt->dateByAddingComponentsToDateOptions(components({{NSCalendarUnitDay, 1}}), nullptr, none));
  EXPECT_FALSE(gmt->dateByAddingUnitValueToDateOptions(NSCalendarUnitCalendar, 1, utc(2024, 1, 1), none));
}

TEST(NSCalendar, ComposingDatesFromComponents) {
  const Ref<NSCalendar> gmt = calendar(NSCalendarIdentifierGregorian);
  struct Row {
    const char* name;
    Ref<NSDateComponents> components;
    Ref<NSDate> expected;
    bool valid;
  };
  const Row rows[] = {
      {"PlainDate", components({{NSCalendarUnitYear, 2024}, {NSCalendarUnitMonth, 3}, {NSCalendarUnitDay, 5},
                                {NSCalendarUnitHour, 7}, {NSCalendarUnitMinute, 4}}),
       utc(2024, 3, 5, 7, 4), true},
      {"LeapDay", components({{NSCalendarUnitYear, 2024}, {NSCalendarUnitMonth, 2}, {NSCalendarUnitDay, 29}}),
       utc(2024, 2, 29), true},
      {"ThirtiethOfFebruaryCarriesOver",
       components({{NSCalendarUnitYear, 2024}, {NSCalendarUnitMonth, 2}, {NSCalendarUnitDay, 30}}), utc(2024, 3, 1),
       false},
      {"MonthThirteenIsNextJanuary",
       components({{NSCalendarUnitYear, 2024}, {NSCalendarUnitMonth, 13}, {NSCalendarUnitDay, 1}}),
       utc(2025, 1, 1), false},
      {"Hour25", components({{NSCalendarUnitYear, 2024}, {NSCalendarUnitMonth, 1}, {NSCalendarUnitDay, 1},
                             {NSCalendarUnitHour, 25}}),
       utc(2024, 1, 2, 1), false},
      {"IsoWeekDate", components({{NSCalendarUnitYearForWeekOfYear, 2026}, {NSCalendarUnitWeekOfYear, 1},
                                  {NSCalendarUnitWeekday, 2}}),
       utc(2025, 12, 29), true},
  };
  const Ref<NSCalendar> iso = calendar(NSCalendarIdentifierISO8601);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSCalendar>& c = std::string(row.name) == "IsoWeekDate" ? iso : gmt;
    expectSameDate(c->dateFromComponents(row.components), row.expected);
    EXPECT_EQ(row.components->isValidDateInCalendar(c), row.valid);
    row.components->setCalendar(c);
    expectSameDate(row.components->date(), row.expected);
    EXPECT_EQ(row.components->isValidDate(), row.valid);
  }
  // A time zone in the components wins over the calendar's.
  Ref<NSDateComponents> inBerlin = components({{NSCalendarUnitYear, 2026}, {NSCalendarUnitMonth, 7}, {NSCalendarUnitDay, 1}});
  inBerlin->setTimeZone(NSTimeZone::timeZoneWithName(u"Europe/Berlin"_qs));
  expectSameDate(gmt->dateFromComponents(inBerlin), utc(2026, 6, 30, 22));
  expectSameDate(gmt->dateFromComponents(components({{NSCalendarUnitYear, 2024}})), utc(2024, 1, 1));  // calendar still in UTC
  EXPECT_FALSE(gmt->dateFromComponents(nullptr));
  EXPECT_FALSE(gmt->dateFromComponents(components({{NSCalendarUnitYear, int64_t(1) << 40}})));
  EXPECT_FALSE(NSDateComponents::alloc()->init()->date());  // no calendar
}

TEST(NSCalendar, DifferencesBetweenDates) {
  const Ref<NSCalendar> gmt = calendar(NSCalendarIdentifierGregorian);
  const auto none = NSCalendarOptions(0);
  const Ref<NSDateComponents> monthsAndDays = gmt->componentsFromDateToDateOptions(
      NSCalendarUnitMonth | NSCalendarUnitDay, utc(2024, 1, 31), utc(2024, 3, 1, 12), none);
  EXPECT_EQ(monthsAndDays->month(), 1);
  EXPECT_EQ(monthsAndDays->day(), 1);
  EXPECT_EQ(monthsAndDays->hour(), NSDateComponentUndefined);
  const Ref<NSDateComponents> days =
      gmt->componentsFromDateToDateOptions(NSCalendarUnitDay | NSCalendarUnitHour, utc(2024, 1, 31), utc(2024, 3, 1, 12), none);
  EXPECT_EQ(days->day(), 30);
  EXPECT_EQ(days->hour(), 12);
  const Ref<NSDateComponents> backwards =
      gmt->componentsFromDateToDateOptions(NSCalendarUnitYear | NSCalendarUnitMonth, utc(2024, 5, 1), utc(2023, 2, 1), none);
  EXPECT_EQ(backwards->year(), -1);
  EXPECT_EQ(backwards->month(), -3);
  const Ref<NSDateComponents> fraction = gmt->componentsFromDateToDateOptions(
      NSCalendarUnitSecond | NSCalendarUnitNanosecond, utc(2024, 1, 1), utc(2024, 1, 1, 0, 0, 2)->dateByAddingTimeInterval(0.5), none);
  EXPECT_EQ(fraction->second(), 2);
  EXPECT_EQ(fraction->nanosecond(), 500000000);
  EXPECT_FALSE(gmt->componentsFromDateToDateOptions(NSCalendarUnitDay, nullptr, utc(2024, 1, 1), none));
}

TEST(NSCalendar, RangesAndOrdinalities) {
  const Ref<NSCalendar> us = calendar(NSCalendarIdentifierGregorian);
  const Ref<NSCalendar> iso = calendar(NSCalendarIdentifierISO8601);
  const NSRange notFound{uint64_t(NSNotFound), 0};
  EXPECT_EQ(us->rangeOfUnitInUnitForDate(NSCalendarUnitDay, NSCalendarUnitMonth, utc(2024, 2, 10)), (NSRange{1, 29}));
  EXPECT_EQ(us->rangeOfUnitInUnitForDate(NSCalendarUnitDay, NSCalendarUnitMonth, utc(2023, 2, 10)), (NSRange{1, 28}));
  EXPECT_EQ(us->rangeOfUnitInUnitForDate(NSCalendarUnitDay, NSCalendarUnitYear, utc(2024, 2, 10)), (NSRange{1, 366}));
  EXPECT_EQ(us->rangeOfUnitInUnitForDate(NSCalendarUnitMonth, NSCalendarUnitYear, utc(2024, 2, 10)), (NSRange{1, 12}));
  EXPECT_EQ(us->rangeOfUnitInUnitForDate(NSCalendarUnitHour, NSCalendarUnitDay, utc(2024, 2, 10)), (NSRange{0, 24}));
  // March 2024 starts on a Friday and ends on a Sunday: six US weeks, five ISO weeks.
  EXPECT_EQ(us->rangeOfUnitInUnitForDate(NSCalendarUnitWeekOfMonth, NSCalendarUnitMonth, utc(2024, 3, 10)), (NSRange{1, 6}));
  EXPECT_EQ(iso->rangeOfUnitInUnitForDate(NSCalendarUnitWeekOfMonth, NSCalendarUnitMonth, utc(2024, 3, 10)).length, 5u);
  EXPECT_EQ(us->rangeOfUnitInUnitForDate(NSCalendarUnitYear, NSCalendarUnitDay, utc(2024, 2, 10)), notFound);
  EXPECT_EQ(us->rangeOfUnitInUnitForDate(NSCalendarUnitDay, NSCalendarUnitMonth, nullptr), notFound);
  EXPECT_EQ(us->maximumRangeOfUnit(NSCalendarUnitMonth), (NSRange{1, 12}));
  EXPECT_EQ(us->minimumRangeOfUnit(NSCalendarUnitDay), (NSRange{1, 28}));
  EXPECT_EQ(us->maximumRangeOfUnit(NSCalendarUnitDay), (NSRange{1, 31}));

  const Ref<NSDate> wednesday = utc(2024, 3, 6, 15);
  EXPECT_EQ(us->ordinalityOfUnitInUnitForDate(NSCalendarUnitWeekday, NSCalendarUnitWeekOfYear, wednesday), 4u);
  EXPECT_EQ(iso->ordinalityOfUnitInUnitForDate(NSCalendarUnitDay, NSCalendarUnitWeekOfYear, wednesday), 3u);
  EXPECT_EQ(us->ordinalityOfUnitInUnitForDate(NSCalendarUnitDay, NSCalendarUnitYear, wednesday), 66u);
  EXPECT_EQ(us->ordinalityOfUnitInUnitForDate(NSCalendarUnitQuarter, NSCalendarUnitYear, wednesday), 1u);
  EXPECT_EQ(us->ordinalityOfUnitInUnitForDate(NSCalendarUnitHour, NSCalendarUnitDay, wednesday), 16u);
  EXPECT_EQ(us->ordinalityOfUnitInUnitForDate(NSCalendarUnitYear, NSCalendarUnitMonth, wednesday), uint64_t(NSNotFound));
}

TEST(NSCalendar, UnitIntervalsAndStartOfDayAcrossDaylightSavingTime) {
  const Ref<NSCalendar> us = calendar(NSCalendarIdentifierGregorian);
  const Ref<NSCalendar> iso = calendar(NSCalendarIdentifierISO8601);
  const Ref<NSCalendar> berlin = calendar(NSCalendarIdentifierGregorian, "de_DE", "Europe/Berlin");
  const Ref<NSCalendar> saoPaulo = calendar(NSCalendarIdentifierGregorian, "pt_BR", "America/Sao_Paulo");
  struct Row {
    const char* name;
    Ref<NSCalendar> calendar;
    NSCalendarUnit unit;
    Ref<NSDate> date;
    Ref<NSDate> start;
    double hours;
  };
  const Row rows[] = {
      {"UsWeekStartsSunday", us, NSCalendarUnitWeekOfYear, utc(2024, 3, 6, 15), utc(2024, 3, 3), 7 * 24},
      {"IsoWeekStartsMonday", iso, NSCalendarUnitWeekOfYear, utc(2024, 3, 6, 15), utc(2024, 3, 4), 7 * 24},
      {"LeapFebruary", us, NSCalendarUnitMonth, utc(2024, 2, 10), utc(2024, 2, 1), 29 * 24},
      {"Quarter", us, NSCalendarUnitQuarter, utc(2024, 5, 10), utc(2024, 4, 1), 91 * 24},
      {"LeapYear", us, NSCalendarUnitYear, utc(2024, 5, 10), utc(2024, 1, 1), 366 * 24},
      {"IsoWeekYear", iso, NSCalendarUnitYearForWeekOfYear, utc(2021, 1, 1), utc(2019, 12, 30), 53 * 7 * 24},
      {"Hour", us, NSCalendarUnitHour, utc(2024, 5, 10, 7, 30), utc(2024, 5, 10, 7), 1},
      {"BerlinSpringDayIs23Hours", berlin, NSCalendarUnitDay, utc(2026, 3, 29, 15), utc(2026, 3, 28, 23), 23},
      {"BerlinAutumnDayIs25Hours", berlin, NSCalendarUnitDay, utc(2026, 10, 25, 15), utc(2026, 10, 24, 22), 25},
      // Midnight did not exist there that day: the day began at 01:00 local time (03:00 UTC).
      {"SaoPauloDayWithoutMidnight", saoPaulo, NSCalendarUnitDay, utc(2018, 11, 4, 15), utc(2018, 11, 4, 3), 23},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSDate> start;
    NSTimeInterval interval = 0;
    ASSERT_TRUE(row.calendar->rangeOfUnitStartDateIntervalForDate(row.unit, &start, &interval, row.date));
    expectSameDate(start, row.start);
    EXPECT_DOUBLE_EQ(interval, row.hours * 3600);
    if (row.unit == NSCalendarUnitDay) expectSameDate(row.calendar->startOfDayForDate(row.date), row.start);
  }
  EXPECT_FALSE(us->rangeOfUnitStartDateIntervalForDate(NSCalendarUnitCalendar, nullptr, nullptr, utc(2024, 1, 1)));
  EXPECT_FALSE(us->startOfDayForDate(nullptr));
}

TEST(NSCalendar, DaysWeekendsAndGranularity) {
  const Ref<NSCalendar> berlin = calendar(NSCalendarIdentifierGregorian, "de_DE", "Europe/Berlin");
  EXPECT_TRUE(berlin->isDateInWeekend(utc(2024, 3, 9, 12)));   // Saturday
  EXPECT_TRUE(berlin->isDateInWeekend(utc(2024, 3, 10, 12)));  // Sunday
  EXPECT_FALSE(berlin->isDateInWeekend(utc(2024, 3, 11, 12)));
  // 23:30 UTC on the 5th is the 6th in Berlin.
  EXPECT_FALSE(berlin->isDateInSameDayAsDate(utc(2024, 3, 5, 12), utc(2024, 3, 5, 23, 30)));
  EXPECT_TRUE(berlin->isDateInSameDayAsDate(utc(2024, 3, 6, 1), utc(2024, 3, 5, 23, 30)));
  EXPECT_EQ(berlin->compareDateToDateToUnitGranularity(utc(2024, 3, 5, 10), utc(2024, 3, 5, 10, 59), NSCalendarUnitHour),
            NSOrderedSame);
  EXPECT_EQ(berlin->compareDateToDateToUnitGranularity(utc(2024, 3, 5, 10), utc(2024, 3, 5, 11), NSCalendarUnitHour),
            NSOrderedAscending);
  EXPECT_EQ(berlin->compareDateToDateToUnitGranularity(utc(2024, 3, 31), utc(2024, 3, 2), NSCalendarUnitMonth),
            NSOrderedSame);
  EXPECT_TRUE(berlin->isDateEqualToDateToUnitGranularity(utc(2024, 1, 2), utc(2024, 12, 30), NSCalendarUnitYear));
  EXPECT_FALSE(berlin->isDateEqualToDateToUnitGranularity(utc(2024, 1, 2), nullptr, NSCalendarUnitYear));
  EXPECT_TRUE(berlin->isDateInToday(NSDate::date()));
}

TEST(NSCalendar, SettingTheTimeOfADay) {
  const Ref<NSCalendar> berlin = calendar(NSCalendarIdentifierGregorian, "de_DE", "Europe/Berlin");
  const auto none = NSCalendarOptions(0);
  expectSameDate(berlin->dateBySettingHourMinuteSecondOfDateOptions(3, 30, 0, utc(2026, 3, 29, 12), none),
                 utc(2026, 3, 29, 1, 30));
  // 02:30 does not exist in Berlin on 29 March 2026.
  EXPECT_FALSE(berlin->dateBySettingHourMinuteSecondOfDateOptions(2, 30, 0, utc(2026, 3, 29, 12), none));
  EXPECT_FALSE(berlin->dateBySettingHourMinuteSecondOfDateOptions(24, 0, 0, utc(2026, 3, 29, 12), none));
  expectSameDate(berlin->dateBySettingUnitValueOfDate(NSCalendarUnitMonth, 2, utc(2024, 3, 10, 11), none),
                 utc(2024, 2, 10, 11));
  EXPECT_FALSE(berlin->dateBySettingUnitValueOfDate(NSCalendarUnitDay, 31, utc(2024, 2, 10), none));
}

TEST(NSCalendar, NamesFromTheLocale) {
  const Ref<NSCalendar> english = calendar(NSCalendarIdentifierGregorian, "en_US");
  const Ref<NSCalendar> german = calendar(NSCalendarIdentifierGregorian, "de_DE");
  const Ref<NSCalendar> hebrew = calendar(NSCalendarIdentifierGregorian, "he");
  EXPECT_EQ(english->weekdaySymbols()->count(), 7u);
  EXPECT_TRUE(NS::isEqual(english->weekdaySymbols()->firstObject(), Id(u"Sunday"_qs)));
  EXPECT_TRUE(NS::isEqual(english->shortWeekdaySymbols()->objectAtIndex(1), Id(u"Mon"_qs)));
  EXPECT_TRUE(NS::isEqual(english->veryShortWeekdaySymbols()->objectAtIndex(6), Id(u"S"_qs)));
  EXPECT_EQ(english->monthSymbols()->count(), 12u);
  EXPECT_TRUE(NS::isEqual(english->shortMonthSymbols()->firstObject(), Id(u"Jan"_qs)));
  EXPECT_TRUE(NS::isEqual(german->monthSymbols()->objectAtIndex(2), Id(text("März"))));
  EXPECT_TRUE(NS::isEqual(german->weekdaySymbols()->firstObject(), Id(u"Sonntag"_qs)));
  EXPECT_TRUE(NS::isEqual(hebrew->monthSymbols()->firstObject(), Id(text("ינואר"))));
  EXPECT_TRUE(NS::isEqual(english->quarterSymbols()->firstObject(), Id(u"1st quarter"_qs)));
  EXPECT_TRUE(NS::isEqual(english->eraSymbols()->lastObject(), Id(u"AD"_qs)));
  EXPECT_EQ(english->AMSymbol(), u"AM"_qs);
  EXPECT_EQ(english->PMSymbol(), u"PM"_qs);
}

TEST(NSCalendar, CopiesAreEqualAndIndependent) {
  const Ref<NSCalendar> original = calendar(NSCalendarIdentifierGregorian, "de_DE", "Europe/Berlin");
  const Ref<NSCalendar> copy = original->copy().as<NSCalendar>();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), original.get());
  EXPECT_TRUE(copy->isEqual(original.get()));
  copy->setFirstWeekday(1);
  EXPECT_FALSE(copy->isEqual(original.get()));
  EXPECT_EQ(original->firstWeekday(), 2u);
  EXPECT_FALSE(original->isEqual(calendar(NSCalendarIdentifierGregorian, "de_DE", "UTC").get()));
  EXPECT_FALSE(original->isEqual(calendar(NSCalendarIdentifierISO8601, "de_DE", "Europe/Berlin").get()));
}

TEST(NSDateComponents, FieldsByUnitEqualityAndCopy) {
  const NSCalendarUnit units[] = {
      NSCalendarUnitEra,         NSCalendarUnitYear,         NSCalendarUnitMonth,      NSCalendarUnitDay,
      NSCalendarUnitHour,        NSCalendarUnitMinute,       NSCalendarUnitSecond,     NSCalendarUnitNanosecond,
      NSCalendarUnitWeekday,     NSCalendarUnitWeekdayOrdinal, NSCalendarUnitQuarter, NSCalendarUnitWeekOfMonth,
      NSCalendarUnitWeekOfYear,  NSCalendarUnitYearForWeekOfYear,
  };
  Ref<NSDateComponents> c = NSDateComponents::alloc()->init();
  int64_t value = 1;
  for (NSCalendarUnit unit : units) {
    SCOPED_TRACE(uint64_t(unit));
    EXPECT_EQ(c->valueForComponent(unit), NSDateComponentUndefined);
    c->setValueForComponent(value, unit);
    EXPECT_EQ(c->valueForComponent(unit), value);
    ++value;
  }
  c->setValueForComponent(5, NSCalendarUnitCalendar);  // not a field: nothing happens
  EXPECT_EQ(c->valueForComponent(NSCalendarUnitCalendar), NSDateComponentUndefined);
  EXPECT_EQ(c->valueForComponent(NSCalendarUnitYear | NSCalendarUnitMonth), NSDateComponentUndefined);
  EXPECT_EQ(c->month(), 3);

  const Ref<NSDateComponents> copy = c->copy().as<NSDateComponents>();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), c.get());
  EXPECT_TRUE(copy->isEqual(c.get()));
  EXPECT_EQ(copy->hash(), c->hash());
  copy->setDay(30);
  EXPECT_FALSE(copy->isEqual(c.get()));
  copy->setDay(c->day());
  copy->setTimeZone(NSTimeZone::GMT());
  EXPECT_FALSE(copy->isEqual(c.get()));
  copy->setTimeZone(nullptr);
  copy->setLeapMonth(false);
  EXPECT_FALSE(copy->isEqual(c.get()));  // set to "no" differs from not set
  EXPECT_TRUE(c->description().contains(u"month: 3"_qs));
}

}  // namespace
