// HBDateFormatter: empty entries, dates typed in the locale's other styles (en_US, de_DE), the
// style copies, and the class of parsed dates.
#include "HBFoundation/ValueTypes/HBDateFormatter.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

// A date class of the application's kind: a plain subclass of the platform date.
class HBDateFormatterTestsDate : public NSDate {
  HB_OBJECT(HBDateFormatterTestsDate, NSDate)
 protected:
  HBDateFormatterTestsDate() = default;
};
HB_IMPLEMENT_CLASS(HBDateFormatterTestsDate, NSDate) {}

namespace {

Ref<NSDate> utc(const char* text) {
  QDateTime dateTime = QDateTime::fromString(QString::fromUtf8(text), Qt::ISODate);
  dateTime.setTimeZone(QTimeZone::utc());
  return NSDate::dateWithTimeIntervalSince1970(double(dateTime.toSecsSinceEpoch()));
}

Ref<HBDateFormatter> dateFormatter(const char* locale, NSDateFormatterStyle dateStyle,
                                   NSDateFormatterStyle timeStyle, bool lenient) {
  const Ref<HBDateFormatter> f = HBDateFormatter::alloc()->init();
  f->setLocale(NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(locale)));
  f->setTimeZone(NSTimeZone::timeZoneWithName(u"UTC"_qs));
  f->setDateStyle(dateStyle);
  f->setTimeStyle(timeStyle);
  f->setLenient(lenient);
  return f;
}

struct ParseRow {
  const char* name;
  const char* locale;
  NSDateFormatterStyle dateStyle;
  NSDateFormatterStyle timeStyle;
  bool lenient;
  bool allowsEmpty;
  const char* text;
  bool parses;
  const char* date;  // nullptr: no date (with success only for an empty entry)
};

constexpr auto kNone = NSDateFormatterNoStyle;
constexpr auto kShort = NSDateFormatterShortStyle;
constexpr auto kMedium = NSDateFormatterMediumStyle;

class HBDateFormatterParse : public testing::TestWithParam<ParseRow> {};

TEST_P(HBDateFormatterParse, ReadsTheDateOrFails) {
  const ParseRow& row = GetParam();
  const Ref<HBDateFormatter> f = dateFormatter(row.locale, row.dateStyle, row.timeStyle, row.lenient);
  f->setAllowsEmpty(row.allowsEmpty);
  Id value = NSString::stringWithString(u"untouched"_qs);
  QString description;
  const bool parses =
      f->getObjectValueForStringErrorDescription(&value, QString::fromUtf8(row.text), &description);
  EXPECT_EQ(parses, row.parses) << description.toStdString();
  if (!row.parses) {
    EXPECT_FALSE(description.isEmpty());
    return;
  }
  if (!row.date) {
    EXPECT_FALSE(value);
    return;
  }
  const Ref<NSDate> date = value.as<NSDate>();
  ASSERT_TRUE(date);
  EXPECT_EQ(date->timeIntervalSinceReferenceDate(), utc(row.date)->timeIntervalSinceReferenceDate())
      << date->description().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HBDateFormatterParse,
    testing::Values(
        ParseRow{"OwnStyleEn", "en_US", kMedium, kNone, false, false, "Mar 5, 2024", true,
                 "2024-03-05T00:00"},
        ParseRow{"OwnStyleDe", "de_DE", kMedium, kNone, false, false, "05.03.2024", true, "2024-03-05T00:00"},
        // Not lenient: only the formatter's own style counts.
        ParseRow{"StrictShortTextEn", "en_US", kMedium, kNone, false, false, "3/5/24", false, nullptr},
        ParseRow{"StrictLongTextDe", "de_DE", kMedium, kNone, false, false, "5. März 2024", false, nullptr},
        // Lenient: the other styles are tried.
        ParseRow{"ShortTextDe", "de_DE", kMedium, kNone, true, false, "05.03.24", true, "2024-03-05T00:00"},
        ParseRow{"LongTextDe", "de_DE", kMedium, kNone, true, false, "5. März 2024", true,
                 "2024-03-05T00:00"},
        ParseRow{"FullTextDe", "de_DE", kShort, kNone, true, false, "Dienstag, 5. März 2024", true,
                 "2024-03-05T00:00"},
        ParseRow{"ShortTextEn", "en_US", kMedium, kNone, true, false, "3/5/24", true, "2024-03-05T00:00"},
        ParseRow{"FullTextEn", "en_US", kShort, kNone, true, false, "Tuesday, March 5, 2024", true,
                 "2024-03-05T00:00"},
        ParseRow{"DateAndTimeDe", "de_DE", kMedium, kNone, true, false, "05.03.24, 09:30", true,
                 "2024-03-05T09:30"},
        ParseRow{"LongDateAndTimeEn", "en_US", kShort, kNone, true, false, "March 5, 2024 at 9:30\u202FAM",
                 true, "2024-03-05T09:30"},
        ParseRow{"GarbageEn", "en_US", kMedium, kNone, true, false, "xyz", false, nullptr},
        ParseRow{"UnknownMonthDe", "de_DE", kMedium, kNone, true, false, "5. Foo 2024", false, nullptr},
        ParseRow{"TrailingTextDe", "de_DE", kMedium, kNone, false, false, "05.03.2024 x", false, nullptr},
        ParseRow{"EmptyNotAllowed", "en_US", kMedium, kNone, true, false, "", false, nullptr},
        ParseRow{"SpacesNotAllowed", "de_DE", kMedium, kNone, true, false, "   ", false, nullptr},
        ParseRow{"EmptyAllowed", "en_US", kMedium, kNone, false, true, "", true, nullptr},
        ParseRow{"SpacesAllowed", "de_DE", kMedium, kNone, true, true, " \t ", true, nullptr},
        ParseRow{"TextWhenEmptyAllowed", "de_DE", kMedium, kNone, true, true, " x ", false, nullptr}),
    [](const testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

TEST(HBDateFormatter, StyleCopiesAreMadeOnceAndParseOnlyTheirOwnStyle) {
  const Ref<HBDateFormatter> f = dateFormatter("en_US", kShort, kNone, true);
  f->setAllowsEmpty(true);
  f->setDateClass(HBDateFormatterTestsDate::classObject());
  const Ref<HBDateFormatter> full = f->fullDateFormatter();
  EXPECT_EQ(f->fullDateFormatter(), full);
  EXPECT_TRUE(full->isFallbackFormatter());
  EXPECT_FALSE(f->isFallbackFormatter());
  EXPECT_EQ(full->dateStyle(), NSDateFormatterFullStyle);
  EXPECT_EQ(full->timeStyle(), NSDateFormatterNoStyle);
  EXPECT_EQ(f->mediumDateShortTimeFormatter()->dateStyle(), NSDateFormatterMediumStyle);
  EXPECT_EQ(f->mediumDateShortTimeFormatter()->timeStyle(), NSDateFormatterShortStyle);
  // The platform copy keeps locale, zone and leniency; this class's own settings start over.
  EXPECT_TRUE(NS::isEqual(full->locale(), f->locale()));
  EXPECT_TRUE(full->isLenient());
  EXPECT_FALSE(full->allowsEmpty());
  EXPECT_EQ(full->dateClass(), nullptr);

  Id value;
  QString description;
  EXPECT_FALSE(full->getObjectValueForStringErrorDescription(&value, u"3/5/24"_qs, &description));
  EXPECT_FALSE(description.isEmpty());
  EXPECT_TRUE(f->getObjectValueForStringErrorDescription(&value, u"Tuesday, March 5, 2024"_qs, &description));
}

TEST(HBDateFormatter, FailureReportsTheLastStyleTried) {
  const Ref<HBDateFormatter> f = dateFormatter("de_DE", kMedium, kNone, true);
  Id value;
  QString description;
  EXPECT_FALSE(f->getObjectValueForStringErrorDescription(&value, u"nie"_qs, &description));
  QString lastDescription;
  EXPECT_FALSE(f->fullDateShortTimeFormatter()->getObjectValueForStringErrorDescription(&value, u"nie"_qs,
                                                                                        &lastDescription));
  EXPECT_EQ(description, lastDescription);
}

TEST(HBDateFormatter, ParsedDatesAreOfTheDateClass) {
  struct Row {
    const char* text;
    bool lenient;
  };
  const Row rows[] = {{"05.03.2024", false}, {"5. März 2024", true}};  // own style; a style copy
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Ref<HBDateFormatter> f = dateFormatter("de_DE", kMedium, kNone, row.lenient);
    f->setDateClass(HBDateFormatterTestsDate::classObject());
    Id value;
    ASSERT_TRUE(f->getObjectValueForStringErrorDescription(&value, QString::fromUtf8(row.text), nullptr));
    ASSERT_TRUE(value.as<HBDateFormatterTestsDate>());
    EXPECT_TRUE(NS::isEqual(value, utc("2024-03-05T00:00")));
  }
}

TEST(HBDateFormatter, ResolvedDateKeepsDatesOfTheClass) {
  const Ref<HBDateFormatter> f = dateFormatter("en_US", kMedium, kNone, false);
  const Ref<NSDate> plain = utc("2024-03-05T00:00");
  EXPECT_FALSE(f->resolvedDateFromDate(nullptr));
  EXPECT_EQ(f->resolvedDateFromDate(plain), plain);
  const Ref<NSDate> own = HBDateFormatterTestsDate::alloc()->initWithTimeIntervalSinceReferenceDate(5);
  EXPECT_EQ(f->resolvedDateFromDate(own), own);  // a subclass is a platform date too

  f->setDateClass(HBDateFormatterTestsDate::classObject());
  EXPECT_EQ(f->resolvedDateFromDate(own), own);
  const Ref<NSDate> resolved = f->resolvedDateFromDate(plain);
  EXPECT_TRUE(resolved.as<HBDateFormatterTestsDate>());
  EXPECT_TRUE(NS::isEqual(resolved, plain));
}

}  // namespace
