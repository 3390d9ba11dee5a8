// HBDateDisplayFormatter: the format language, rendering in en_US and de_DE, relative and
// week numbers, re-parsing on changed settings, copies, and the maximum-width strings.
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"

#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterFormatterPart.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterParser.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterStringPart.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

// Localises a key as "<key>", so the tests see which key was asked.
class HBDateDisplayFormatterTestsLocalizer : public NSObject, virtual public HBStringLocalizing {
  HB_OBJECT(HBDateDisplayFormatterTestsLocalizer, NSObject)
 public:
  QString localizedStringForKeyValue(const QString& key, const QString&) override {
    return u"<"_qs + key + u">"_qs;
  }

 protected:
  HBDateDisplayFormatterTestsLocalizer() = default;
};
HB_IMPLEMENT_CLASS(HBDateDisplayFormatterTestsLocalizer, NSObject) {
  b.adopts(HBStringLocalizing::protocolObject());
}

namespace {

constexpr char16_t kNarrowNoBreakSpace = u'\u202F';  // ICU 72's space before AM/PM in en_US

// "2024-03-05T09:30" in UTC; nil for nullptr.
Ref<NSDate> utc(const char* text) {
  if (!text) return nullptr;
  QDateTime dateTime = QDateTime::fromString(QString::fromUtf8(text), Qt::ISODate);
  dateTime.setTimeZone(QTimeZone::utc());
  return NSDate::dateWithTimeIntervalSince1970(double(dateTime.toSecsSinceEpoch()));
}

Ref<HBLocality> locality(const char* identifier) {
  const QString id = QString::fromUtf8(identifier);
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(id, id.left(2));
}

Ref<HBDateDisplayFormatter> formatter(const char* localeIdentifier, const QString& format) {
  const Ref<HBDateDisplayFormatter> result =
      HBDateDisplayFormatter::alloc()->initWithLocality(locality(localeIdentifier));
  result->setDateFormat(format);
  return result;
}

const HBDateFormatLeadingZeros kAllTwoDigits{1, 1, 1, 1, 1};
const HBDateFormatLeadingZeros kAllOneDigit{0, 0, 0, 0, 0};

// MARK: Rendering

struct RenderRow {
  const char* name;
  const char* locale;
  const char* format;
  const char* date;
  const char* expected;
  int zeros = -1;  // -1: the locale's leading zeros; 0: all one digit; 1: all two digits
};

class HBDateDisplayFormatterRender : public testing::TestWithParam<RenderRow> {};

TEST_P(HBDateDisplayFormatterRender, WritesTheFormatForTheDate) {
  const RenderRow& row = GetParam();
  const Ref<HBDateDisplayFormatter> f =
      HBDateDisplayFormatter::alloc()->initWithLocality(locality(row.locale));
  if (row.zeros >= 0) f->setLeadingZeros(row.zeros == 1 ? kAllTwoDigits : kAllOneDigit);
  f->setDateFormat(QString::fromUtf8(row.format));
  EXPECT_EQ(f->stringFromDate(utc(row.date)),
            QString::fromUtf8(row.expected).replace(u'~', kNarrowNoBreakSpace));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HBDateDisplayFormatterRender,
    testing::Values(
        RenderRow{"EmptyFormat", "en_US", "", "2024-03-05T09:30", ""},
        RenderRow{"PlainText", "en_US", "Week", "2024-03-05T09:30", "Week"},
        RenderRow{"BackslashShowsPattern", "en_US", "\\@P{x}", "2024-03-05T09:30", "@P{x}"},
        RenderRow{"UnknownCodeIsText", "en_US", "@X{x}", "2024-03-05T09:30", "@X{x}"},
        RenderRow{"QIsDropped", "en_US", "a@Q{x}b", "2024-03-05T09:30", "ab"},
        RenderRow{"PatternEn", "en_US", "@P{d. MMMM}", "2024-03-05T09:30", "5. March"},
        RenderRow{"PatternDe", "de_DE", "@P{d. MMMM}", "2024-03-05T09:30", "5. März"},
        RenderRow{"EscapedBraceInContent", "en_US", "@P{d'\\}'}", "2024-03-05T09:30", "5}"},
        RenderRow{"TemplateEn", "en_US", "@T{yMMMd}", "2024-03-05T09:30", "Mar 5, 2024"},
        RenderRow{"TemplateDe", "de_DE", "@T{yMMMd}", "2024-03-05T09:30", "5. März 2024"},
        // en_US writes day and month with one digit; de_DE the month with two, the day both ways
        // (only a clear "two digits" doubles the letter).
        RenderRow{"MarkersEnLocale", "en_US", "@P{@d.@M.}", "2024-03-05T09:30", "5.3."},
        RenderRow{"MarkersDeLocale", "de_DE", "@P{@d.@M.}", "2024-03-05T09:30", "5.03."},
        RenderRow{"MarkersTwoDigits", "en_US", "@P{@d.@M.}", "2024-03-05T09:30", "05.03.", 1},
        RenderRow{"MarkersOneDigit", "de_DE", "@P{@d.@M.}", "2024-03-05T09:30", "5.3.", 0},
        RenderRow{"HourMarkerDe", "de_DE", "@P{@H:@m}", "2024-03-05T09:05", "09:05"},
        RenderRow{"HourMarkerEn", "en_US", "@P{@h:@m a}", "2024-03-05T09:05", "9:05 AM"},
        RenderRow{"TemplateMarkersEn", "en_US", "@T{@d@M}", "2024-03-05T09:30", "03/05", 1},
        RenderRow{"TemplateMarkersDe", "de_DE", "@T{@d@M}", "2024-03-05T09:30", "05.03.", 1},
        // 1 January 2023 is a Sunday: week 1 where weeks begin on Sunday, the last week of 2022
        // where they begin on Monday.
        RenderRow{"WeekNumberEn", "en_US", "KW @W{w}", "2023-01-01T12:00", "KW 1"},
        RenderRow{"WeekNumberDe", "de_DE", "KW @W{w}", "2023-01-01T12:00", "KW 52"},
        RenderRow{"WeekNumberMidYear", "de_DE", "KW @W{w}", "2024-03-07T12:00", "KW 10"},
        RenderRow{"WeekStartDe", "de_DE", "@W{S}@P{d.M.}", "2024-03-07T12:00", "4.3."},
        RenderRow{"WeekStartEn", "en_US", "@W{S}@P{d.M.}", "2024-03-07T12:00", "3.3."},
        RenderRow{"WeekNumberAndStart", "de_DE", "@W{wS}@P{ d.M. HH:mm}", "2024-03-07T12:00",
                  "10 4.3. 00:00"},
        // Week 1 of 2026 begins on Monday 29 December 2025; "Sy" shows 1 January instead.
        RenderRow{"WeekStartCrossesNewYear", "de_DE", "@W{S}@P{d.M.y}", "2026-01-02T12:00", "29.12.2025"},
        RenderRow{"WeekStartNewYearDay", "de_DE", "@W{Sy}@P{d.M.y}", "2026-01-02T12:00", "1.1.2026"},
        RenderRow{"WeekStartYearLaterWeek", "de_DE", "@W{Sy}@P{d.M.y}", "2026-01-07T12:00", "5.1.2026"},
        RenderRow{"WeekWithoutFlags", "de_DE", "a@W{x}b", "2024-03-07T12:00", "ab"},
        RenderRow{"StylesWithoutYearEn", "en_US", "@M{medium none <y}", "2024-03-05T09:30", "Mar 5"},
        RenderRow{"StylesWithoutYearDe", "de_DE", "@M{medium none <y}", "2024-03-05T09:30", "05.03"},
        RenderRow{"StylesWithoutDayEn", "en_US", "@M{long none d>}", "2024-03-05T09:30", "March 2024"},
        RenderRow{"StylesWithoutDayDe", "de_DE", "@M{long none d>}", "2024-03-05T09:30", "März 2024"},
        RenderRow{"StylesWithEraEn", "en_US", "@M{medium none +'%@ G'}", "2024-03-05T09:30",
                  "Mar 5, 2024 AD"},
        RenderRow{"StylesWithEraDe", "de_DE", "@M{medium none +'%@ G'}", "2024-03-05T09:30",
                  "05.03.2024 n. Chr."},
        RenderRow{"TimeStyleOnly", "en_US", "@M{none short}", "2024-03-05T09:30", "9:30~AM"},
        RenderRow{"PercentInTemplate", "de_DE", "@M{none short +'%% %@'}", "2024-03-05T09:30", "% 09:30"},
        RenderRow{"StrayPercentStays", "de_DE", "@M{none short +'%d %@'}", "2024-03-05T09:30", "%5 09:30"},
        RenderRow{"QuotedStylesMeanNone", "de_DE", "@M{+'x' short}", "2024-03-05T09:30", "09:30"},
        // Unusable contents give no text (or ICU's reading) and no failure.
        RenderRow{"UnterminatedQuote", "en_US", "a@P{'open}b", "2024-03-05T09:30",
                  "aopenb"},  // ICU closes it
        RenderRow{"UnusableTemplate", "en_US", "a@T{!!}b", "2024-03-05T09:30", "ab"},
        RenderRow{"EmptyPattern", "en_US", "a@P{}b", "2024-03-05T09:30", "ab"},
        RenderRow{"UnknownStyles", "en_US", "a@M{bogus words}b", "2024-03-05T09:30", "ab"},
        RenderRow{"UnclosedPatternIsText", "en_US", "a@P{d", "2024-03-05T09:30", "a@P{d"},
        RenderRow{"AtBeforePattern", "en_US", "@@P{d}", "2024-03-05T09:30", "@5"},
        RenderRow{"OtherBackslashesStay", "en_US", "a\\b\\@P{d}", "2024-03-05T09:30", "a\\b@P{d}"},
        RenderRow{"KeyWithoutContext", "en_US", "@L{dateDisplay.unknown.key}", "2024-03-05T09:30",
                  "dateDisplay.unknown.key"},
        RenderRow{"ModifiersInOrder", "de_DE", "@M{short short <y +'%@ G' <H}", "2024-03-05T09:30",
                  "05.03:30 n. Chr."}),
    [](const testing::TestParamInfo<RenderRow>& info) { return std::string(info.param.name); });

// MARK: Relative numbers

struct RelativeRow {
  const char* name;
  const char* format;
  const char* date;
  const char* expected;
};

class HBDateDisplayFormatterRelative : public testing::TestWithParam<RelativeRow> {};

// The unit holding the reference date is 1, the next one 2, the one before -1.
TEST_P(HBDateDisplayFormatterRelative, CountsUnitsFromStartOrEnd) {
  const RelativeRow& row = GetParam();
  const Ref<HBDateDisplayFormatter> f = formatter("de_DE", QString::fromUtf8(row.format));
  f->setStartDate(utc("2024-03-05T00:00"));
  f->setEndDate(utc("2024-03-20T00:00"));
  EXPECT_TRUE(f->dependsOnDates());
  EXPECT_EQ(f->stringFromDate(utc(row.date)), QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HBDateDisplayFormatterRelative,
    testing::Values(RelativeRow{"DayOfStart", "@S{d}", "2024-03-05T00:00", "1"},
                    RelativeRow{"LaterSameDay", "@S{d}", "2024-03-05T23:59", "1"},
                    RelativeRow{"NextDay", "@S{d}", "2024-03-06T00:00", "2"},
                    RelativeRow{"DayBefore", "@S{d}", "2024-03-04T00:00", "-1"},
                    RelativeRow{"HalfDayBefore", "@S{d}", "2024-03-04T12:00", "-1"},
                    RelativeRow{"DayOfEnd", "@E{d}", "2024-03-20T00:00", "1"},
                    RelativeRow{"HalfDayBeforeEnd", "@E{d}", "2024-03-19T12:00", "1"},
                    RelativeRow{"DayBeforeEnd", "@E{d}", "2024-03-19T00:00", "2"},
                    RelativeRow{"DayAfterEnd", "@E{d}", "2024-03-21T00:00", "-1"},
                    RelativeRow{"MonthOfStart", "@S{M}", "2024-03-31T00:00", "1"},
                    RelativeRow{"NextMonth", "@S{M}", "2024-04-05T00:00", "2"},
                    RelativeRow{"LessThanAMonthBefore", "@S{M}", "2024-03-01T00:00", "-1"},
                    RelativeRow{"Quarter", "@S{q}", "2024-09-05T00:00", "3"},
                    RelativeRow{"Year", "@S{y}", "2025-03-05T00:00", "2"},
                    RelativeRow{"Week", "@S{w}", "2024-03-20T00:00", "3"},
                    RelativeRow{"Hour", "@S{h}", "2024-03-05T01:30", "2"},
                    RelativeRow{"Minute", "@S{m}", "2024-03-05T00:02", "3"},
                    RelativeRow{"BothEnds", "Day @S{d} of @E{d}", "2024-03-06T00:00", "Day 2 of 15"}),
    [](const testing::TestParamInfo<RelativeRow>& info) { return std::string(info.param.name); });

// The locality's calendar, not its locale's, gives the time zone of the platform patterns and
// the weeks of week parts.
TEST(HBDateDisplayFormatter, TheLocalitysOwnCalendarDecidesZoneAndWeeks) {
  const Ref<NSCalendar> tokyo = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
  tokyo->setTimeZone(NSTimeZone::timeZoneWithName(u"Asia/Tokyo"_qs));
  tokyo->setFirstWeekday(2);  // Monday, so 1 January 2023 (a Sunday) lies in the last week of 2022
  const Ref<HBLocality> withCalendar =
      HBLocality::alloc()->initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendar(
          NSLocale::localeWithLocaleIdentifier(u"en_US"_qs), u"en"_qs, QString(), 0, tokyo);
  const QString format = u"@P{d H} KW @W{w}"_qs;
  const Ref<HBDateDisplayFormatter> own = HBDateDisplayFormatter::alloc()->initWithLocality(withCalendar);
  own->setDateFormat(format);
  const Ref<HBDateDisplayFormatter> locales = formatter("en_US", format);  // the default zone, UTC
  EXPECT_EQ(own->stringFromDate(utc("2023-01-01T12:00")), u"1 21 KW 52"_qs);
  EXPECT_EQ(locales->stringFromDate(utc("2023-01-01T12:00")), u"1 12 KW 1"_qs);
  // 31 January 15:00 UTC is already 1 February in Tokyo.
  EXPECT_EQ(own->stringFromDate(utc("2023-01-31T15:00")), u"1 0 KW 5"_qs);
}

TEST(HBDateDisplayFormatter, RelativeNumberWithoutReferenceDateIsLeftOut) {
  const Ref<HBDateDisplayFormatter> f = formatter("en_US", u"Day @S{d}."_qs);
  EXPECT_EQ(f->stringFromDate(utc("2024-03-05T00:00")), u"Day ."_qs);
}

// MARK: Parts

QString partsDescription(const Ref<HBDateDisplayFormatter>& f) {
  QStringList descriptions;
  const Ref<NSArray> parts = f->parts();
  for (uint64_t i = 0; i < parts->count(); ++i) descriptions.append(NS::description(parts->objectAtIndex(i)));
  return descriptions.join(u" "_qs);
}

TEST(HBDateDisplayFormatter, EachRunOfTextIsOneStringPart) {
  const Ref<HBDateDisplayFormatter> f = HBDateDisplayFormatter::alloc()->initWithLocality(locality("en_US"));
  const Ref<HBDateDisplayFormatterTestsLocalizer> localizer = HBDateDisplayFormatterTestsLocalizer::alloc();
  f->setLocalizingContext(localizer);
  f->setDateFormat(u"ab@L{key}cd"_qs);
  EXPECT_EQ(partsDescription(f), u"<string 'ab<key>cd'>"_qs);
  f->setDateFormat(u"x@P{d}y@Q{q}z\\@"_qs);
  EXPECT_EQ(partsDescription(f), u"<string 'x'> <formatter 'd'> <string 'yz@'>"_qs);
  EXPECT_FALSE(f->dependsOnDates());
  f->setDateFormat(QString());
  EXPECT_EQ(f->dateFormat(), u""_qs);
  EXPECT_FALSE(f->dateFormat().isNull());
  EXPECT_EQ(f->parts()->count(), 0u);
  EXPECT_EQ(f->stringFromDate(utc("2024-03-05T00:00")), u""_qs);
  EXPECT_EQ(f->stringFromDate(nullptr), u""_qs);
}

TEST(HBDateDisplayFormatter, InvalidRelativeUnitIsLoggedAndLeftOut) {
  for (const QString& format : {u"a@S{s}b"_qs, u"a@E{dd}b"_qs, u"a@S{}b"_qs}) {
    SCOPED_TRACE(format.toStdString());
    Ref<HBDateDisplayFormatter> f;
    const QString log = HBLogToString([&] { f = formatter("en_US", format); });
    const QString content = format.section(u'{', 1).section(u'}', 0, 0);
    EXPECT_TRUE(log.contains(u"Invalid relative unit code ("_qs + content + u")"_qs)) << log.toStdString();
    f->setStartDate(utc("2024-03-05T00:00"));
    EXPECT_EQ(f->stringFromDate(utc("2024-03-05T00:00")), u"ab"_qs);
    EXPECT_FALSE(f->dependsOnDates());
  }
}

TEST(HBDateDisplayFormatter, StylesPatternWithFewerThanTwoWordsRaisesAndKeepsTheFormat) {
  for (const QString& format : {u"@M{short}"_qs, u"@M{}"_qs, u"x @M{ full }"_qs}) {
    SCOPED_TRACE(format.toStdString());
    const Ref<HBDateDisplayFormatter> f = formatter("en_US", u"@P{d}"_qs);
    const Ref<NSArray> parts = f->parts();
    try {
      f->setDateFormat(format);
      ADD_FAILURE() << "no exception";
    } catch (const HB::ExceptionBox& box) {
      EXPECT_EQ(box.name(), NSInternalInconsistencyException);
      const QString content = format.section(u'{', 1).section(u'}', 0, 0);
      EXPECT_EQ(box.reason(), u"invalid contents “"_qs + content + u"” of @M{} date pattern"_qs);
    }
    EXPECT_EQ(f->dateFormat(), u"@P{d}"_qs);
    EXPECT_EQ(f->parts(), parts);
  }
}

TEST(HBDateDisplayFormatter, SettingsThatShapeThePartsParseAgain) {
  const Ref<HBDateDisplayFormatter> f = formatter("en_US", u"@L{key} @P{@d}"_qs);
  const Ref<HBDateDisplayFormatterTestsLocalizer> localizer = HBDateDisplayFormatterTestsLocalizer::alloc();
  const Ref<NSDate> date = utc("2024-03-05T00:00");

  f->setLocalizingContext(localizer);
  EXPECT_EQ(f->stringFromDate(date), u"<key> 5"_qs);
  f->setLocalizationPrefix(u"timescale."_qs);
  EXPECT_EQ(f->stringFromDate(date), u"<timescale.key> 5"_qs);
  f->setLeadingZeros(kAllTwoDigits);
  EXPECT_EQ(f->stringFromDate(date), u"<timescale.key> 05"_qs);

  // Dates and an unchanged setting leave the parts as they are.
  const Ref<NSArray> parts = f->parts();
  f->setStartDate(date);
  f->setEndDate(date);
  f->setLocalizingContext(localizer);
  f->setLocalizationPrefix(u"timescale."_qs);
  f->setDateFormat(u"@L{key} @P{@d}"_qs);
  EXPECT_EQ(f->parts(), parts);

  // The context is weak: once it is gone the main bundle's strings are used.
  f->setLocalizingContext(HBDateDisplayFormatterTestsLocalizer::alloc());
  EXPECT_FALSE(f->localizingContext());
}

TEST(HBDateDisplayFormatter, LeadingZerosComeFromTheLocale) {
  struct Row {
    const char* locale;
    HBDateFormatLeadingZeros zeros;
  };
  const Row rows[] = {
      {"en_US", {0, 0, 0, 1, 1}},   // M/d/yy, h:mm a
      {"de_DE", {1, -1, 1, 1, 1}},  // dd.MM.yy, HH:mm and d. MMMM y
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    EXPECT_EQ(formatter(row.locale, QString())->leadingZeros(), row.zeros);
  }
  EXPECT_EQ(HBDateDisplayFormatter::alloc()->initWithLocality(nullptr)->leadingZeros(), kAllOneDigit);
}

TEST(HBDateDisplayFormatter, CopySharesPartsAndSettings) {
  const Ref<HBDateDisplayFormatter> f = formatter("de_DE", u"@P{@d.} @S{d}"_qs);
  f->setLocalizationPrefix(u"p."_qs);
  f->setStartDate(utc("2024-03-01T00:00"));
  f->setLeadingZeros(kAllTwoDigits);
  const Ref<HBDateDisplayFormatter> copy = Id(f->copy()).as<HBDateDisplayFormatter>();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, f);
  EXPECT_EQ(copy->parts(), f->parts());
  EXPECT_EQ(copy->locality(), f->locality());
  EXPECT_EQ(copy->localizationPrefix(), u"p."_qs);
  EXPECT_TRUE(copy->dependsOnDates());
  EXPECT_EQ(copy->leadingZeros(), kAllTwoDigits);
  EXPECT_EQ(copy->stringFromDate(utc("2024-03-05T00:00")), u"05. 5"_qs);
}

// MARK: Maximum widths

struct WidthRow {
  const char* name;
  const char* locale;
  const char* format;
  const char* expected;  // discriptionOfMaximumWidthStringsArray of the result
};

class HBDateDisplayFormatterWidths : public testing::TestWithParam<WidthRow> {};

TEST_P(HBDateDisplayFormatterWidths, ListsFixedTextAndNameAlternatives) {
  const WidthRow& row = GetParam();
  const Ref<HBDateDisplayFormatter> f = formatter(row.locale, QString::fromUtf8(row.format));
  const Ref<NSMutableArray> widths =
      f->maximumWidthStringsForDateRangeFromTo(utc("2024-03-01T00:00"), utc("2024-03-31T00:00"));
  EXPECT_EQ(HBDateDisplayFormatter::discriptionOfMaximumWidthStringsArray(widths),
            QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HBDateDisplayFormatterWidths,
    testing::Values(
        WidthRow{"Empty", "en_US", "", "''"},
        WidthRow{
            "MonthNamesEn", "en_US", "@P{d. MMMM}",
            "'88. ', {'January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', "
            "'October', 'November', 'December'}"},
        WidthRow{"ShortMonthNamesDe", "de_DE", "@P{MMM}",
                 "'', {'Jan.', 'Feb.', 'März', 'Apr.', 'Mai', 'Juni', 'Juli', 'Aug.', 'Sept.', 'Okt.', "
                 "'Nov.', 'Dez.'}"},
        WidthRow{"WeekdaysAndDayPeriod", "en_US", "@P{EEE h:mm a}",
                 "'8888 : ', {'Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'}, {'AM', 'PM'}"},
        WidthRow{"QuotedTextIsFixed", "en_US", "@P{'KW' w}", "'88'KW' '"},
        WidthRow{"DoubledQuote", "en_US", "@P{h''mm}", "'8888'''"},
        WidthRow{"Quarters", "en_US", "@P{QQQ yy}", "'88 ', {'Q1', 'Q2', 'Q3', 'Q4'}"},
        WidthRow{"NumbersOnly", "en_US", "@P{D F u uu yyyy}", "'8888888888888888    '"},
        WidthRow{"WeekNumber", "en_US", "KW @W{w}", "'KW 88'"},
        WidthRow{"WeekStartAddsNothing", "en_US", "@W{S}", "''"},
        WidthRow{"RelativeDays", "en_US", "@S{d}", "'32'"},   // 30 days + 2
        WidthRow{"RelativeMonths", "en_US", "@E{M}", "'3'"},  // 30 days are one month of width
        WidthRow{"TextBetweenParts", "de_DE", "KW @W{w}, @P{d.M.}", "'KW 88, 8888..'"}),
    [](const testing::TestParamInfo<WidthRow>& info) { return std::string(info.param.name); });

// MARK: Removing fields

TEST(HBDateDisplayFormatterParser, RemovesTheFirstUnquotedFieldOfEachLetter) {
  struct Row {
    const char* pattern;
    const char* word;
    const char* expected;
  };
  const Row rows[] = {
      {"MMM d, y", "<y", "MMM d"},   // with the text before the field
      {"MMM d, y", "d>", "MMM y"},   // with the text after it
      {"MMM d, y", "d", "MMM , y"},  // the field alone
      {"MMM d, y", "Md", " , y"},    // letters in turn
      {"HH:mm:ss", "<s", "HH:mm"},
      {"HH:mm:ss", "H>", "mm:ss"},
      {"d. MMMM y 'um' HH:mm", "<H", "d. MMMM y:mm"},  // quoted text before the field goes too
      {"h 'h' mm", "h", " 'h' mm"},                    // the quoted h is text
      {"'y' MMM", "y", "'y' MMM"},                     // a letter that occurs only quoted
      {"HH:mm", "s", "HH:mm"},                         // a letter that does not occur
      {"dd.MM.yy", "<>", "dd.MM.yy"},                  // no letters
      {"y MMM y", "y", " MMM y"},                      // only the first run goes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " / " + row.word);
    EXPECT_EQ(HBDateDisplayFormatterParser::patternByRemovingFieldsOfWord(QString::fromUtf8(row.pattern),
                                                                          QString::fromUtf8(row.word)),
              QString::fromUtf8(row.expected));
  }
}

TEST(HBDateDisplayFormatterParser, StyleNames) {
  EXPECT_EQ(HBDateDisplayFormatterParser::formatterStyleForString(u"short"_qs), NSDateFormatterShortStyle);
  EXPECT_EQ(HBDateDisplayFormatterParser::formatterStyleForString(u"medium"_qs), NSDateFormatterMediumStyle);
  EXPECT_EQ(HBDateDisplayFormatterParser::formatterStyleForString(u"long"_qs), NSDateFormatterLongStyle);
  EXPECT_EQ(HBDateDisplayFormatterParser::formatterStyleForString(u"full"_qs), NSDateFormatterFullStyle);
  EXPECT_EQ(HBDateDisplayFormatterParser::formatterStyleForString(u"Short"_qs), NSDateFormatterNoStyle);
  EXPECT_EQ(HBDateDisplayFormatterParser::formatterStyleForString(u"none"_qs), NSDateFormatterNoStyle);
}

}  // namespace
