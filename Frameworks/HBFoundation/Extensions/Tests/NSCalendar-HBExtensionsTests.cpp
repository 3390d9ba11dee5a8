// NSCalendar(HBExtensions): calendar weeks by the system's rule for Monday and Sunday weeks,
// the start of a calendar week, calendar equality and the shared calendars.
#include "HBFoundation/Platform/Foundation/NSCalendar.h"

#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

Ref<NSDate> utc(int year, int month, int day, int hour = 0) {
  const QDateTime moment(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
  return NSDate::dateWithTimeIntervalSince1970(double(moment.toSecsSinceEpoch()));
}

Ref<NSCalendar> gregorian(const char* locale, const char* zone = "UTC") {
  Ref<NSCalendar> c = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
  c->setLocale(NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(locale)));
  c->setTimeZone(NSTimeZone::timeZoneWithName(QString::fromUtf8(zone)));
  return c;
}

TEST(NSCalendarHBExtensions, CalendarWeeksAndTheirStarts) {
  struct Row {
    const char* name;
    Ref<NSCalendar> calendar;
    Ref<NSDate> date;
    int64_t week;
    int64_t year;
    Ref<NSDate> start;
  };
  const Ref<NSCalendar> monday = gregorian("de_DE");
  const Ref<NSCalendar> sunday = gregorian("en_US");
  const Ref<NSCalendar> berlin = gregorian("de_DE", "Europe/Berlin");
  const Row rows[] = {
      {"MondayWeeksFridayNewYear", monday, utc(2021, 1, 1, 12), 53, 2020, utc(2020, 12, 28)},
      {"MondayWeeksMondayBeforeNewYear", monday, utc(2024, 12, 30, 12), 1, 2025, utc(2024, 12, 30)},
      {"MondayWeeksFourthOfJanuary", monday, utc(2026, 1, 4, 12), 1, 2026, utc(2025, 12, 29)},
      {"SundayWeeksFridayNewYear", sunday, utc(2021, 1, 1, 12), 1, 2021, utc(2020, 12, 27)},
      {"SundayWeeksFourthOfJanuary", sunday, utc(2026, 1, 4, 12), 2, 2026, utc(2026, 1, 4)},
      {"SundayWeeksSundayBeforeNewYear", sunday, utc(2025, 12, 28, 12), 1, 2026, utc(2025, 12, 28)},
      // Weeks count whole days: the short day of the spring change does not shift them.
      {"BerlinAfterSpringChange", berlin, utc(2026, 3, 30, 10), 14, 2026, utc(2026, 3, 29, 22)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSDateComponents> week = row.calendar->calendarWeekComponentsFromDate(row.date);
    ASSERT_TRUE(week);
    EXPECT_EQ(week->weekOfYear(), row.week);
    EXPECT_EQ(week->yearForWeekOfYear(), row.year);
    EXPECT_EQ(week->year(), NSDateComponentUndefined);  // only the two fields
    const Ref<NSDate> start = row.calendar->startOfCalendarWeek(week);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->description().toStdString(), row.start->description().toStdString());
  }
  EXPECT_FALSE(monday->calendarWeekComponentsFromDate(nullptr));
  EXPECT_FALSE(monday->startOfCalendarWeek(NSDateComponents::alloc()->init()));
}

TEST(NSCalendarHBExtensions, EqualityAndSharedCalendars) {
  const Ref<NSCalendar> a = gregorian("de_DE", "Europe/Berlin");
  const Ref<NSCalendar> b = gregorian("de_DE", "Europe/Berlin");
  EXPECT_TRUE(a->isEqualToCalendar(b));
  b->setMinimumDaysInFirstWeek(1);  // not compared
  EXPECT_TRUE(a->isEqualToCalendar(b));
  b->setFirstWeekday(1);
  EXPECT_FALSE(a->isEqualToCalendar(b));
  EXPECT_FALSE(a->isEqualToCalendar(gregorian("de_DE", "UTC")));
  EXPECT_FALSE(a->isEqualToCalendar(gregorian("de_AT", "Europe/Berlin")));
  EXPECT_FALSE(a->isEqualToCalendar(nullptr));

  EXPECT_EQ(NSCalendar::GMTCalendar().get(), NSCalendar::GMTCalendar().get());
  EXPECT_EQ(NSCalendar::GMTCalendar()->calendarIdentifier(), NSCalendarIdentifierGregorian);
  EXPECT_EQ(NSCalendar::GMTCalendar()->timeZone()->name(), u"GMT"_qs);
  EXPECT_EQ(NSCalendar::systemCalendar().get(), NSCalendar::systemCalendar().get());
  EXPECT_TRUE(NSCalendar::systemCalendar()->timeZone()->isEqualToTimeZone(NSTimeZone::systemTimeZone()));
}

}  // namespace
