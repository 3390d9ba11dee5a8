// HBISODateFormatter: the written forms of the styles, a table of good and bad texts, the
// calendar (given or the current one) and its time zone, and the class of parsed dates.
#include "HBFoundation/ValueTypes/HBISODateFormatter.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ISODateTestDate : public NSDate {
  HB_OBJECT(ISODateTestDate, NSDate)

protected:
  ISODateTestDate() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(ISODateTestDate, NSDate) {}

namespace {

Ref<NSCalendar> gregorianCalendar(const char* zone) {
  const Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
  calendar->setTimeZone(NSTimeZone::timeZoneWithName(QString::fromUtf8(zone)));
  return calendar;
}

Ref<HBISODateFormatter> formatter(HBISODateFormatterStyle style, const char* zone = "GMT") {
  const Ref<HBISODateFormatter> f = HBISODateFormatter::alloc()->init();
  f->setStyle(style);
  f->setCalendar(gregorianCalendar(zone));
  return f;
}

// Seconds since 2001 of a GMT time.
double gmt(int year, int month, int day, int hour = 0, int minute = 0, double second = 0) {
  const QDateTime t(QDate(year, month, day), QTime(hour, minute, 0), QTimeZone::utc());
  return double(t.toSecsSinceEpoch()) - NSTimeIntervalSince1970 + second;
}

TEST(HBISODateFormatter, WritesEachStyle) {
  struct Row {
    const char* name;
    HBISODateFormatterStyle style;
    double interval;
    const char* text;
  };
  const Row rows[] = {
      {"DateTime", HBISODateFormatterStyleDateTime, gmt(2024, 3, 5, 7, 4, 9), "2024-03-05T07:04:09"},
      {"DateTimeDropsFraction", HBISODateFormatterStyleDateTime, gmt(2024, 3, 5, 7, 4, 9.75), "2024-03-05T07:04:09"},
      {"Date", HBISODateFormatterStyleDate, gmt(2024, 3, 5, 7, 4, 9), "2024-03-05"},
      {"WholeSecondNoFraction", HBISODateFormatterStyleDateTimeWithFraction, gmt(2024, 3, 5, 7, 4, 9), "2024-03-05T07:04:09"},
      {"HalfSecond", HBISODateFormatterStyleDateTimeWithFraction, gmt(2024, 3, 5, 7, 4, 9.5), "2024-03-05T07:04:09.5"},
      {"QuarterSecondBeforeEpoch", HBISODateFormatterStyleDateTimeWithFraction, gmt(1999, 12, 31, 23, 59, 59.25),
       "1999-12-31T23:59:59.25"},
      // Near the reference date a double still holds nanoseconds.
      {"EightFractionDigits", HBISODateFormatterStyleDateTimeWithFraction, 5.123456789, "2001-01-01T00:00:05.12345679"},
      // The last instants of a second stay in it rather than rounding to ".0".
      {"NeverAWholeSecond", HBISODateFormatterStyleDateTimeWithFraction, 9.999999999, "2001-01-01T00:00:09.99999999"},
      {"UnknownStyleWritesDateTime", HBISODateFormatterStyle(7), gmt(2024, 3, 5, 7, 4, 9.5), "2024-03-05T07:04:09"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(formatter(row.style)->stringFromDate(NSDate::dateWithTimeIntervalSinceReferenceDate(row.interval)),
              QString::fromUtf8(row.text));
  }
  EXPECT_EQ(formatter(HBISODateFormatterStyleDateTime)->stringFromDate(nullptr), u""_qs);
  // Early years are written with four digits; before 1582 the calendar is the Julian one, as
  // the platform's Gregorian calendar counts, so the year is checked by a round trip.
  const Ref<HBISODateFormatter> date = formatter(HBISODateFormatterStyleDate);
  EXPECT_EQ(date->stringFromDate(date->dateFromString(u"33-1-2"_qs)), u"0033-01-02"_qs);
  EXPECT_EQ(formatter(HBISODateFormatterStyleDateTime, "Europe/Berlin")
                ->stringFromDate(NSDate::dateWithTimeIntervalSinceReferenceDate(gmt(2024, 7, 1, 22))),
            u"2024-07-02T00:00:00"_qs);
}

TEST(HBISODateFormatter, ReadsATableOfTexts) {
  struct Row {
    const char* name;
    const char* text;
    double expected;  // NAN: refused
  };
  const Row rows[] = {
      {"Full", "2024-03-05T07:04:09", gmt(2024, 3, 5, 7, 4, 9)},
      {"ShortMonthAndDay", "2024-3-5", gmt(2024, 3, 5)},
      {"SpaceAndMinutes", "2024-03-05 07:04", gmt(2024, 3, 5, 7, 4)},
      {"LowerT", "2024-03-05t07:04:09.25", gmt(2024, 3, 5, 7, 4, 9.25)},
      {"HourOnlyAfterSpaces", "2024-03-05  7", gmt(2024, 3, 5, 7)},
      {"LongFraction", "2024-03-05T07:04:09.123456789", gmt(2024, 3, 5, 7, 4, 9.123456789)},
      // No range checks: the calendar carries over, as its own arithmetic does.
      {"MonthThirteenCarries", "2024-13-01", gmt(2025, 1, 1)},
      {"DayZeroIsTheDayBefore", "2024-03-00", gmt(2024, 2, 29)},
      {"ZoneDesignator", "2024-03-05T07:04:09Z", NAN},
      {"Offset", "2024-03-05T07:04:09+01:00", NAN},
      {"FiveDigitYear", "12024-01-01", NAN},
      {"ThreeDigitMonth", "2024-003-01", NAN},
      {"OneDigitMinute", "2024-03-05T07:4", NAN},
      {"FractionWithoutSeconds", "2024-03-05T07:04.5", NAN},
      {"TrailingGarbage", "2024-03-05x", NAN},
      {"TrailingLineBreak", "2024-03-05\n", NAN},
      {"LeadingSpace", " 2024-03-05", NAN},
      {"Slashes", "2024/03/05", NAN},
      {"ArabicIndicDigits", "٢٠٢٤-٠٣-٠٥", NAN},
      {"Words", "yesterday", NAN},
  };
  const Ref<HBISODateFormatter> reader = formatter(HBISODateFormatterStyleDateTimeWithFraction);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Id value;
    QString description;
    const bool parsed = reader->getObjectValueForStringErrorDescription(&value, QString::fromUtf8(row.text), &description);
    if (std::isnan(row.expected)) {
      EXPECT_FALSE(parsed);
      EXPECT_FALSE(value);
      EXPECT_EQ(description, u"Invalid ISO date string: "_qs + QString::fromUtf8(row.text));
      EXPECT_FALSE(reader->dateFromString(QString::fromUtf8(row.text)));
      continue;
    }
    ASSERT_TRUE(parsed) << description.toStdString();
    ASSERT_TRUE(value.as<NSDate>());
    EXPECT_NEAR(value.as<NSDate>()->timeIntervalSinceReferenceDate(), row.expected, 1e-5);
  }
  Id value = NSNumber::yes();
  EXPECT_TRUE(reader->getObjectValueForStringErrorDescription(&value, u""_qs, nullptr));
  EXPECT_FALSE(value);
}

TEST(HBISODateFormatter, DateStyleReadsTheStartOfTheDayInItsZone) {
  const Ref<NSDate> date = formatter(HBISODateFormatterStyleDate, "Europe/Berlin")->dateFromString(u"2024-03-05T07:04"_qs);
  ASSERT_TRUE(date);
  EXPECT_EQ(date->timeIntervalSinceReferenceDate(), gmt(2024, 3, 4, 23));
  // Written and read by one formatter, a date comes back to the second.
  const Ref<HBISODateFormatter> berlin = formatter(HBISODateFormatterStyleDateTime, "Europe/Berlin");
  const Ref<NSDate> summer = NSDate::dateWithTimeIntervalSinceReferenceDate(gmt(2024, 7, 1, 12, 30, 5));
  EXPECT_TRUE(NS::isEqual(berlin->dateFromString(berlin->stringFromDate(summer)), summer));
}

TEST(HBISODateFormatter, ParsedDatesAreOfTheDateClass) {
  const Ref<HBISODateFormatter> reader = formatter(HBISODateFormatterStyleDateTime);
  reader->setDateClass(ISODateTestDate::classObject());
  const Ref<NSDate> date = reader->dateFromString(u"2024-03-05"_qs);
  ASSERT_TRUE(date.as<ISODateTestDate>());
  EXPECT_EQ(date->timeIntervalSinceReferenceDate(), gmt(2024, 3, 5));
  const Ref<NSDate> plain = NSDate::dateWithTimeIntervalSinceReferenceDate(5);
  EXPECT_TRUE(reader->resolvedDateFromDate(plain).as<ISODateTestDate>());
  EXPECT_EQ(formatter(HBISODateFormatterStyleDateTime)->resolvedDateFromDate(plain), plain);
}

TEST(HBISODateFormatter, FormattingAnotherClassRaises) {
  EXPECT_EQ(HB::Testing::raisedName([] { formatter(HBISODateFormatterStyleDateTime)->stringForObjectValue(NSNumber::yes()); }),
            NSInvalidArgumentException.string());
  EXPECT_EQ(formatter(HBISODateFormatterStyleDateTime)->stringForObjectValue(Id()), u""_qs);
}

TEST(HBISODateFormatter, FractionFormatterIsSharedAndWritesNoIntegerDigit) {
  const Ref<NSNumberFormatter> fractions = HBISODateFormatter::fractionFormatter();
  EXPECT_EQ(fractions, HBISODateFormatter::fractionFormatter());
  EXPECT_EQ(fractions->stringFromNumber(NSNumber::numberWithDouble(0.25)), u".25"_qs);
  EXPECT_EQ(fractions->stringFromNumber(NSNumber::numberWithDouble(0.5)), u".5"_qs);
}

// Without a calendar of its own the formatter takes the user's current one, once, and keeps it.
TEST(HBISODateFormatter, FirstReadStoresTheCurrentCalendar) {
  const Ref<HBISODateFormatter> f = HBISODateFormatter::alloc()->init();
  const Ref<NSCalendar> first = f->calendar();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isEqual(NSCalendar::currentCalendar().get()));
  EXPECT_EQ(f->calendar(), first);
  // It is the formatter's calendar: its zone is the formatter's zone.
  first->setTimeZone(NSTimeZone::timeZoneWithName(u"Asia/Tokyo"_qs));
  EXPECT_EQ(f->stringFromDate(NSDate::dateWithTimeIntervalSinceReferenceDate(gmt(2024, 3, 5, 20))),
            u"2024-03-06T05:00:00"_qs);
}

}  // namespace
