// NSDateFormatter: style and pattern output in en_US and de_DE, a table of good and bad texts
// (separators, month names, two-digit years, trailing text, empty text), leniency, default
// dates, templates, symbols, rebuilding after changes and copies.
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>

// A subclass, to see that copies keep the receiver's class.
class NSDateFormatterTestsSubclass : public NSDateFormatter {
  HB_OBJECT(NSDateFormatterTestsSubclass, NSDateFormatter)
protected:
  NSDateFormatterTestsSubclass() = default;
};
HB_IMPLEMENT_CLASS(NSDateFormatterTestsSubclass, NSDateFormatter) {}

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

Ref<NSDate> utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
  return NSDate::dateWithTimeIntervalSince1970(double(moment.toSecsSinceEpoch()));
}

Ref<NSDateFormatter> formatter(const char* locale, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle,
                               const char* zone = "UTC") {
  Ref<NSDateFormatter> f = NSDateFormatter::alloc()->init();
  f->setLocale(NSLocale::localeWithLocaleIdentifier(text(locale)));
  f->setTimeZone(NSTimeZone::timeZoneWithName(text(zone)));
  f->setDateStyle(dateStyle);
  f->setTimeStyle(timeStyle);
  return f;
}

Ref<NSDateFormatter> patternFormatter(const char* locale, const char* pattern) {
  Ref<NSDateFormatter> f = formatter(locale, NSDateFormatterNoStyle, NSDateFormatterNoStyle);
  f->setDateFormat(text(pattern));
  return f;
}

// ICU writes a narrow no-break space between the time and "AM" in English.
const QString nnbsp = QString(QChar(0x202F));

TEST(NSDateFormatter, WritesTheLocalesStyles) {
  const Ref<NSDate> date = utc(2024, 3, 5, 7, 4, 9);
  struct Row {
    const char* locale;
    NSDateFormatterStyle dateStyle;
    NSDateFormatterStyle timeStyle;
    const char* zone;
    QString expected;
  };
  const Row rows[] = {
      {"en_US", NSDateFormatterShortStyle, NSDateFormatterShortStyle, "UTC", u"3/5/24, 7:04"_qs + nnbsp + u"AM"_qs},
      {"en_US", NSDateFormatterMediumStyle, NSDateFormatterNoStyle, "UTC", u"Mar 5, 2024"_qs},
      {"en_US", NSDateFormatterLongStyle, NSDateFormatterNoStyle, "UTC", u"March 5, 2024"_qs},
      {"en_US", NSDateFormatterFullStyle, NSDateFormatterNoStyle, "UTC", u"Tuesday, March 5, 2024"_qs},
      {"en_US", NSDateFormatterNoStyle, NSDateFormatterMediumStyle, "UTC", u"7:04:09"_qs + nnbsp + u"AM"_qs},
      {"de_DE", NSDateFormatterMediumStyle, NSDateFormatterShortStyle, "UTC", u"05.03.2024, 07:04"_qs},
      {"de_DE", NSDateFormatterLongStyle, NSDateFormatterNoStyle, "UTC", text("5. März 2024")},
      {"de_DE", NSDateFormatterNoStyle, NSDateFormatterShortStyle, "Europe/Berlin", u"08:04"_qs},
      {"en_US", NSDateFormatterNoStyle, NSDateFormatterNoStyle, "UTC", u""_qs},  // nothing to write with
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.locale) + " " + std::to_string(row.dateStyle) + "/" + std::to_string(row.timeStyle));
    EXPECT_EQ(formatter(row.locale, row.dateStyle, row.timeStyle, row.zone)->stringFromDate(date).toStdString(),
              row.expected.toStdString());
  }
  EXPECT_EQ(formatter("en_US", NSDateFormatterShortStyle, NSDateFormatterNoStyle)->stringFromDate(nullptr), u""_qs);
  EXPECT_EQ(formatter("de_DE", NSDateFormatterMediumStyle, NSDateFormatterNoStyle)->dateFormat(), u"dd.MM.y"_qs);
}

struct ParseRow {
  const char* name;
  const char* locale;
  NSDateFormatterStyle dateStyle;  // used when pattern is nullptr
  const char* pattern;
  bool lenient;
  const char* text;
  Ref<NSDate> expected;  // nil: refused
};

class NSDateFormatterParse : public testing::TestWithParam<ParseRow> {};

TEST_P(NSDateFormatterParse, ReadsWholeTextsOnly) {
  const ParseRow& row = GetParam();
  const Ref<NSDateFormatter> f = row.pattern ? patternFormatter(row.locale, row.pattern)
                                             : formatter(row.locale, row.dateStyle, NSDateFormatterNoStyle);
  f->setLenient(row.lenient);
  const Ref<NSDate> parsed = f->dateFromString(text(row.text));
  Id value;
  QString description;
  const bool ok = f->getObjectValueForStringErrorDescription(&value, text(row.text), &description);
  if (!row.expected) {
    EXPECT_FALSE(parsed) << parsed->description().toStdString();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(value);
    EXPECT_FALSE(description.isEmpty());
    return;
  }
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->description().toStdString(), row.expected->description().toStdString());
  EXPECT_TRUE(ok);
  EXPECT_TRUE(NS::isEqual(value, row.expected));
}

constexpr auto Short = NSDateFormatterShortStyle;
constexpr auto Medium = NSDateFormatterMediumStyle;
constexpr auto Long = NSDateFormatterLongStyle;

INSTANTIATE_TEST_SUITE_P(
    Rows, NSDateFormatterParse,
    testing::Values(
        ParseRow{"UsShort", "en_US", Short, nullptr, false, "3/5/24", utc(2024, 3, 5)},
        ParseRow{"UsShortLeadingZerosAndFullYear", "en_US", Short, nullptr, false, "03/05/2024", utc(2024, 3, 5)},
        ParseRow{"TwoDigitYearLastOfWindow", "en_US", Short, nullptr, false, "3/5/49", utc(2049, 3, 5)},
        ParseRow{"TwoDigitYearFirstOfWindow", "en_US", Short, nullptr, false, "3/5/50", utc(1950, 3, 5)},
        ParseRow{"UsShortWithGermanSeparators", "en_US", Short, nullptr, false, "3.5.24", nullptr},
        ParseRow{"UsShortTrailingText", "en_US", Short, nullptr, false, "3/5/24 x", nullptr},
        ParseRow{"UsShortMissingYear", "en_US", Short, nullptr, false, "3/5", nullptr},
        ParseRow{"UsMonth13", "en_US", Short, nullptr, false, "13/5/24", nullptr},
        ParseRow{"UsThirtiethOfFebruary", "en_US", Short, nullptr, false, "2/30/24", nullptr},
        ParseRow{"Empty", "en_US", Short, nullptr, false, "", nullptr},
        ParseRow{"Spaces", "en_US", Short, nullptr, false, "   ", nullptr},
        ParseRow{"Letters", "en_US", Short, nullptr, false, "yesterday", nullptr},
        ParseRow{"UsMedium", "en_US", Medium, nullptr, false, "Mar 5, 2024", utc(2024, 3, 5)},
        ParseRow{"UsMediumGermanMonth", "en_US", Medium, nullptr, false, "Mrz 5, 2024", nullptr},
        ParseRow{"UsLong", "en_US", Long, nullptr, false, "March 5, 2024", utc(2024, 3, 5)},
        ParseRow{"GermanMedium", "de_DE", Medium, nullptr, false, "05.03.2024", utc(2024, 3, 5)},
        // ICU's strict parse wants at least as many digits as the pattern's "dd" and "MM".
        ParseRow{"GermanMediumWithoutZeros", "de_DE", Medium, nullptr, false, "5.3.2024", nullptr},
        ParseRow{"GermanLenientWithoutZeros", "de_DE", Medium, nullptr, true, "5.3.2024", utc(2024, 3, 5)},
        ParseRow{"GermanLenientShortWithoutZeros", "de_DE", Short, nullptr, true, "5.3.24", utc(2024, 3, 5)},
        ParseRow{"GermanLenientThirtyFirstOfFebruary", "de_DE", Medium, nullptr, true, "31.02.2024", utc(2024, 3, 2)},
        ParseRow{"GermanThirtyFirstOfFebruary", "de_DE", Medium, nullptr, false, "31.02.2024", nullptr},
        ParseRow{"GermanMediumWithSlashes", "de_DE", Medium, nullptr, false, "05/03/2024", nullptr},
        ParseRow{"GermanMediumTrailingTime", "de_DE", Medium, nullptr, false, "05.03.2024 12:00", nullptr},
        ParseRow{"GermanShortTwoDigitYear", "de_DE", Short, nullptr, false, "05.03.24", utc(2024, 3, 5)},
        ParseRow{"GermanLong", "de_DE", Long, nullptr, false, "5. März 2024", utc(2024, 3, 5)},
        ParseRow{"GermanLongEnglishMonth", "de_DE", Long, nullptr, false, "5. March 2024", nullptr},
        ParseRow{"GermanLongMisspeltMonth", "de_DE", Long, nullptr, false, "5. Maerz 2024", nullptr},
        ParseRow{"Pattern", "en_US", Short, "yyyy-MM-dd'T'HH:mm:ss", false, "2024-03-05T07:04:09",
                 utc(2024, 3, 5, 7, 4, 9)},
        ParseRow{"PatternWithZone", "en_US", Short, "yyyy-MM-dd'T'HH:mm:ss", false, "2024-03-05T07:04:09Z", nullptr},
        ParseRow{"PatternHour24", "en_US", Short, "yyyy-MM-dd HH:mm", false, "2024-03-05 24:00", nullptr},
        ParseRow{"TimeAloneFallsOn2000", "en_US", Short, "HH:mm", false, "09:30", utc(2000, 1, 1, 9, 30)},
        // Lenient: values out of range carry over.
        ParseRow{"LenientMonth13", "en_US", Short, nullptr, true, "13/5/24", utc(2025, 1, 5)},
        ParseRow{"LenientThirtiethOfFebruary", "en_US", Short, nullptr, true, "2/30/24", utc(2024, 3, 1)},
        ParseRow{"LenientStillNeedsTheWholeText", "en_US", Short, nullptr, true, "3/5/24 x", nullptr}),
    [](const testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

TEST(NSDateFormatter, DefaultDateAndTwoDigitStart) {
  const Ref<NSDateFormatter> times = patternFormatter("de_DE", "HH:mm");
  times->setDefaultDate(utc(2024, 3, 5, 17, 45));
  EXPECT_TRUE(times->dateFromString(u"09:30"_qs)->isEqualToDate(utc(2024, 3, 5, 9, 30)));
  const Ref<NSDateFormatter> shortDates = formatter("en_US", Short, NSDateFormatterNoStyle);
  shortDates->setTwoDigitStartDate(utc(2000, 1, 1));
  EXPECT_TRUE(shortDates->dateFromString(u"3/5/99"_qs)->isEqualToDate(utc(2099, 3, 5)));
  EXPECT_TRUE(shortDates->dateFromString(u"3/5/00"_qs)->isEqualToDate(utc(2000, 3, 5)));
}

TEST(NSDateFormatter, ParsesInItsTimeZone) {
  const Ref<NSDateFormatter> f = patternFormatter("de_DE", "dd.MM.yyyy HH:mm");
  f->setTimeZone(NSTimeZone::timeZoneWithName(u"Europe/Berlin"_qs));
  EXPECT_TRUE(f->dateFromString(u"29.03.2026 03:30"_qs)->isEqualToDate(utc(2026, 3, 29, 1, 30)));
  EXPECT_TRUE(f->dateFromString(u"29.03.2026 01:30"_qs)->isEqualToDate(utc(2026, 3, 29, 0, 30)));
  EXPECT_EQ(f->stringFromDate(utc(2026, 3, 29, 1)), u"29.03.2026 03:00"_qs);
}

TEST(NSDateFormatter, ObjectValuesOtherThanDates) {
  const Ref<NSDateFormatter> f = formatter("en_US", Medium, NSDateFormatterNoStyle);
  EXPECT_TRUE(f->stringForObjectValue(NSNumber::numberWithInt(3)).isNull());
  EXPECT_TRUE(f->stringForObjectValue(nullptr).isNull());
  EXPECT_EQ(f->stringForObjectValue(utc(2024, 3, 5)), u"Mar 5, 2024"_qs);
  QString description;
  EXPECT_FALSE(f->getObjectValueForStringErrorDescription(nullptr, u"nonsense"_qs, &description));
  EXPECT_TRUE(description.contains(u"nonsense"_qs));
  EXPECT_FALSE(f->getObjectValueForStringErrorDescription(nullptr, u"nonsense"_qs, nullptr));
  EXPECT_FALSE(formatter("en_US", NSDateFormatterNoStyle, NSDateFormatterNoStyle)->dateFromString(u"3/5/24"_qs));
}

TEST(NSDateFormatter, PatternsFromTemplates) {
  struct Row {
    const char* dateTemplate;
    const char* locale;
    const char* expected;  // nullptr: refused
  };
  const Row rows[] = {
      {"yMMMd", "en_US", "MMM d, y"}, {"yMMMd", "de_DE", "d. MMM y"}, {"jjmm", "en_US", "h:mm\u202Fa"},
      {"jjmm", "de_DE", "HH:mm"},     {"MMMMd", "de_DE", "d. MMMM"},  {"", "en_US", nullptr},
      {"y-M", "en_US", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.dateTemplate) + " " + row.locale);
    const QString pattern = NSDateFormatter::dateFormatFromTemplateOptionsLocale(
        text(row.dateTemplate), 0, NSLocale::localeWithLocaleIdentifier(text(row.locale)));
    EXPECT_EQ(pattern.isNull(), row.expected == nullptr);
    if (row.expected) {
      EXPECT_EQ(pattern.toStdString(), row.expected);
    }
  }
  const Ref<NSDateFormatter> f = formatter("de_DE", Medium, NSDateFormatterNoStyle);
  f->setLocalizedDateFormatFromTemplate(u"MMMMd"_qs);
  EXPECT_EQ(f->stringFromDate(utc(2024, 3, 5)), text("5. März"));
  f->setLocalizedDateFormatFromTemplate(u"y-M"_qs);  // refused: the format stays
  EXPECT_EQ(f->dateFormat(), u"d. MMMM"_qs);
}

TEST(NSDateFormatter, ChangedSettingsRebuildTheFormatter) {
  const Ref<NSDate> date = utc(2024, 3, 5, 7, 4);
  const Ref<NSDateFormatter> f = formatter("en_US", Medium, NSDateFormatterNoStyle);
  EXPECT_EQ(f->stringFromDate(date), u"Mar 5, 2024"_qs);
  f->setLocale(NSLocale::localeWithLocaleIdentifier(u"de_DE"_qs));
  EXPECT_EQ(f->stringFromDate(date), u"05.03.2024"_qs);
  f->setDateFormat(u"d.M. HH:mm"_qs);
  EXPECT_EQ(f->stringFromDate(date), u"5.3. 07:04"_qs);
  f->setTimeZone(NSTimeZone::timeZoneWithName(u"America/New_York"_qs));
  EXPECT_EQ(f->stringFromDate(date), u"5.3. 02:04"_qs);
  f->setDateStyle(Short);  // a style replaces the pattern
  EXPECT_EQ(f->dateFormat(), u"dd.MM.yy"_qs);
  f->setCalendar(NSCalendar::calendarWithIdentifier(NSCalendarIdentifierBuddhist));
  EXPECT_EQ(f->stringFromDate(date), u"05.03.67 BE"_qs);
}

TEST(NSDateFormatter, SymbolsOfTheLocale) {
  const Ref<NSDateFormatter> german = formatter("de_DE", Medium, NSDateFormatterNoStyle);
  const Ref<NSDateFormatter> arabic = formatter("ar", Medium, NSDateFormatterNoStyle);
  EXPECT_TRUE(NS::isEqual(german->monthSymbols()->objectAtIndex(2), Id(text("März"))));
  EXPECT_TRUE(NS::isEqual(german->shortWeekdaySymbols()->firstObject(), Id(u"So."_qs)));
  EXPECT_TRUE(NS::isEqual(arabic->weekdaySymbols()->firstObject(), Id(text("الأحد"))));
  EXPECT_EQ(german->quarterSymbols()->count(), 4u);
  EXPECT_EQ(formatter("en_US", Medium, NSDateFormatterNoStyle)->PMSymbol(), u"PM"_qs);
}

TEST(NSDateFormatter, CopiesKeepClassAndSettings) {
  Ref<NSDateFormatter> original = NSDateFormatterTestsSubclass::alloc()->init();
  original->setLocale(NSLocale::localeWithLocaleIdentifier(u"de_DE"_qs));
  original->setDateStyle(Medium);
  original->setLenient(true);
  original->setTimeZone(NSTimeZone::timeZoneWithName(u"Europe/Berlin"_qs));
  const Ref<NSDateFormatter> copy = original->copy().as<NSDateFormatter>();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), original.get());
  EXPECT_EQ(copy->class_(), NSDateFormatterTestsSubclass::classObject());
  EXPECT_TRUE(copy->isLenient());
  EXPECT_EQ(copy->dateStyle(), Medium);
  EXPECT_EQ(copy->stringFromDate(utc(2024, 3, 5, 23, 30)), u"06.03.2024"_qs);
  copy->setDateStyle(Long);
  EXPECT_EQ(original->dateStyle(), Medium);
}

TEST(NSDateFormatter, LocalizedStringFromDate) {
  EXPECT_EQ(NSDateFormatter::localizedStringFromDateDateStyleTimeStyle(utc(2024, 3, 5), Medium, NSDateFormatterNoStyle),
            u"Mar 5, 2024"_qs);  // the current locale and zone of the tests
}

}  // namespace
