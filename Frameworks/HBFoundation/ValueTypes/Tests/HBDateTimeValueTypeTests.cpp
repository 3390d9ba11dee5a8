// The date family: kinds and cumulation, the formatter recipe and its options in English
// (United States) and German (Germany), good and bad texts, the system and time-of-day types,
// the option enumerations, widths, conversion, numbers and cache keys.
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"

#include "HBFoundation/Files/HBMediaDescriptionBase.h"
#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBDateFormatValueType.h"
#include "HBFoundation/ValueTypes/HBDateValueType.h"
#include "HBFoundation/ValueTypes/HBEnumValueType.h"
#include "HBFoundation/ValueTypes/HBFixableDate.h"
#include "HBFoundation/ValueTypes/HBFixableDateValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBSystemDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBTimeFormatValueType.h"
#include "HBFoundation/ValueTypes/HBTimeValueType.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// A type whose values are their own texts, to convert from through text.
class HBDateTimeValueTypeTestsTextType : public HBValueType {
  HB_OBJECT(HBDateTimeValueTypeTestsTextType, HBValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                 const Ref<NSDictionary>&, const Id&,
                                                                 const QString&) override {
    return HBBlockFormatter::passThroughStringFormatter();
  }

protected:
  HBDateTimeValueTypeTestsTextType() = default;
};
HB_IMPLEMENT_CLASS(HBDateTimeValueTypeTestsTextType, HBValueType) {}

namespace {

const QString kNnbsp = QString(QChar(0x202F));  // ICU's space before AM and PM

Ref<NSDate> utc(const char* text) {
  QDateTime dateTime = QDateTime::fromString(QString::fromUtf8(text), Qt::ISODate);
  dateTime.setTimeZone(QTimeZone::utc());
  return NSDate::dateWithTimeIntervalSince1970(double(dateTime.toMSecsSinceEpoch()) / 1000);
}

double interval(const char* text) { return utc(text)->timeIntervalSinceReferenceDate(); }

Ref<HBLocality> locality(const char* locale) {
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), u"en"_qs);
}

// A document locality whose calendar is in another zone than the machine's (UTC in tests).
Ref<HBLocality> newYorkLocality(const char* locale) {
  const Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
  calendar->setTimeZone(NSTimeZone::timeZoneWithName(u"America/New_York"_qs));
  return HBLocality::alloc()->initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendar(
      NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(locale)), u"en"_qs, QString(), 0, calendar);
}

Ref<NSDictionary> options(std::initializer_list<std::pair<const char*, const char*>> entries) {
  const Ref<NSMutableDictionary> made = NSMutableDictionary::dictionary();
  for (const auto& [key, value] : entries) made->setObjectForKey(Id(QString::fromUtf8(value)), Id(QString::fromUtf8(key)));
  return made->copy().as<NSDictionary>();
}

Ref<NSDictionary> importExport() {
  return NSDictionary::of({{Id(HBValueTypeFormatterForImportExportKey.string()), NSNumber::yes()}});
}

template <class T>
Ref<HBValueType> shared() {
  return meta<T>().valueType();
}

Ref<NSFormatter> formatter(const Ref<HBValueType>& type, const Ref<HBLocality>& context,
                           const Ref<NSDictionary>& formatOptions) {
  return type->formatterForContextOptionsObjectKeyPath(context, formatOptions, nullptr, QString());
}

TEST(HBDateTimeValueType, KindDecidesCumulation) {
  struct Row {
    const char* name;
    uint64_t kind;
    int32_t mode;
  };
  const Row rows[] = {
      {"Date", HBDateTimeValueTypeKindDate, HBValueCumulationModeNone},
      {"StartIsEarliest", HBDateTimeValueTypeKindStartDate, HBValueCumulationModeMinimum},
      {"EndIsLatest", HBDateTimeValueTypeKindEndDate, HBValueCumulationModeMaximum},
      {"UnknownKindCumulatesNothing", 7, HBValueCumulationModeNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBDateTimeValueType> type = HBDateTimeValueType::alloc()->initWithFallbackKeyPathPresetValuesBlockKind(
        u"fallback"_qs, nullptr, HBDateTimeValueTypeKind(row.kind));
    EXPECT_EQ(type->kind(), row.kind);
    EXPECT_EQ(type->valueCumulationMode(), row.mode);
    EXPECT_EQ(type->fallbackKeyPath(), u"fallback"_qs);
    EXPECT_FALSE(type->compareBlock());
  }
}

TEST(HBDateTimeValueType, SharedStartAndEndTypes) {
  const Ref<HBDateTimeValueType> start = HBDateTimeValueType::startDateValueType();
  const Ref<HBDateTimeValueType> end = HBDateTimeValueType::endDateValueType();
  EXPECT_EQ(start, HBDateTimeValueType::startDateValueType());
  EXPECT_EQ(start->kind(), HBDateTimeValueTypeKindStartDate);
  EXPECT_EQ(start->valueCumulationMode(), HBValueCumulationModeMinimum);
  EXPECT_EQ(end->kind(), HBDateTimeValueTypeKindEndDate);
  EXPECT_EQ(end->valueCumulationMode(), HBValueCumulationModeMaximum);
  EXPECT_TRUE(start->fallbackKeyPath().isEmpty());
  EXPECT_EQ(start->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr), 0);
}

// The base's initialiser of value types cannot give a date type a mode or a compare block.
TEST(HBDateTimeValueType, BaseInitialiserKeepsOnlyKeyPathAndPresets) {
  bool presetsAsked = false;
  const Ref<HBDateTimeValueType> type =
      HBDateTimeValueType::alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          u"path"_qs, HBValueCumulationModeSum,
          [&](const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>*) {
            presetsAsked = true;
            return HBPresetValuesModeSuggestions;
          },
          [](const ProtoRef<HBValueTypeContext>&, const Id&, const Id&) { return NSOrderedSame; });
  EXPECT_EQ(type->kind(), HBDateTimeValueTypeKindDate);
  EXPECT_EQ(type->valueCumulationMode(), HBValueCumulationModeNone);
  EXPECT_FALSE(type->compareBlock());
  EXPECT_EQ(type->fallbackKeyPath(), u"path"_qs);
  EXPECT_EQ(type->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
            HBPresetValuesModeSuggestions);
  EXPECT_TRUE(presetsAsked);
  // Without a compare block dates compare by the base's rule: by moment, absent last.
  EXPECT_EQ(type->compareValueWithValueContext(utc("2024-03-05T09:30"), utc("2024-03-06T09:30"), nullptr),
            NSOrderedAscending);
  EXPECT_EQ(type->compareValueWithValueContext(nullptr, utc("2024-03-06T09:30"), nullptr), NSOrderedDescending);
}

TEST(HBDateTimeValueType, FormatterFollowsTheOptionsInEachLocale) {
  struct Row {
    const char* name;
    Ref<HBValueType> type;
    Ref<HBLocality> context;
    Ref<NSDictionary> formatOptions;
    QString expected;
  };
  const Ref<HBValueType> dateTime = shared<HBDateTimeValueType>();
  const Ref<HBValueType> date = shared<HBDateValueType>();
  const Ref<HBValueType> system = shared<HBSystemDateTimeValueType>();
  const Ref<HBValueType> fixable = shared<HBFixableDateValueType>();
  const Row rows[] = {
      {"AutomaticIsMediumDateShortTime", dateTime, locality("en_US"), nullptr, u"Mar 5, 2024, 9:30"_qs + kNnbsp + u"AM"_qs},
      {"GermanAutomatic", dateTime, locality("de_DE"), nullptr, u"05.03.2024, 09:30"_qs},
      {"PreferredHasNoTime", dateTime, locality("en_US"), dateTime->preferredFormatterOptions(), u"Mar 5, 2024"_qs},
      {"GermanShortWithoutTime", dateTime, locality("de_DE"), options({{"dateFormat", "short"}, {"timeFormat", "withoutTime"}}),
       u"05.03.24"_qs},
      {"LongWithTime", dateTime, locality("en_US"), options({{"dateFormat", "long"}, {"timeFormat", "withTime"}}),
       u"March 5, 2024 at 9:30"_qs + kNnbsp + u"AM"_qs},
      {"GermanLongWithoutTime", dateTime, locality("de_DE"), options({{"dateFormat", "long"}, {"timeFormat", "withoutTime"}}),
       u"5. März 2024"_qs},
      {"NoDateOnlyTime", dateTime, locality("de_DE"), options({{"dateFormat", "none"}}), u"09:30"_qs},
      {"UnknownValuesAreAutomatic", dateTime, locality("en_US"), options({{"dateFormat", "tiny"}, {"timeFormat", "x"}}),
       u"Mar 5, 2024, 9:30"_qs + kNnbsp + u"AM"_qs},
      {"ImportExportIsISO", dateTime, locality("de_DE"), importExport(), u"2024-03-05T09:30:00"_qs},
      {"DocumentZone", dateTime, newYorkLocality("en_US"), options({{"dateFormat", "short"}}),
       u"3/5/24, 4:30"_qs + kNnbsp + u"AM"_qs},
      {"ImportExportInDocumentZone", dateTime, newYorkLocality("en_US"), importExport(), u"2024-03-05T04:30:00"_qs},
      {"SystemTypeUsesMachineZone", system, newYorkLocality("en_US"), options({{"dateFormat", "short"}}),
       u"3/5/24, 9:30"_qs + kNnbsp + u"AM"_qs},
      {"SystemTypeKeepsLocale", system, newYorkLocality("de_DE"), nullptr, u"05.03.2024, 09:30"_qs},
      {"DateTypeShowsNoTime", date, locality("en_US"), options({{"timeFormat", "withTime"}}), u"Mar 5, 2024"_qs},
      {"GermanDateTypeShort", date, locality("de_DE"), options({{"dateFormat", "short"}}), u"05.03.24"_qs},
      {"DateTypeImportExport", date, locality("en_US"), importExport(), u"2024-03-05"_qs},
      {"PlainDateInFixableType", fixable, locality("en_US"), options({{"timeFormat", "withoutTime"}}), u"Mar 5, 2024"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> f = formatter(row.type, row.context, row.formatOptions);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->stringForObjectValue(utc("2024-03-05T09:30")), row.expected);
  }
}

struct ParseRow {
  const char* name;
  Ref<HBValueType> type;
  const char* locale;
  Ref<NSDictionary> formatOptions;
  QString text;
  std::optional<double> expected;  // nullopt: refused; NaN: parses to no value
};

void expectParse(const ParseRow& row) {
  SCOPED_TRACE(row.name);
  const Ref<NSFormatter> f = formatter(row.type, locality(row.locale), row.formatOptions);
  ASSERT_TRUE(f);
  Id value = NSString::stringWithString(u"untouched"_qs);
  QString description;
  const bool parsed = f->getObjectValueForStringErrorDescription(&value, row.text, &description);
  if (!row.expected) {
    EXPECT_FALSE(parsed);
    EXPECT_FALSE(description.isEmpty());
    return;
  }
  ASSERT_TRUE(parsed) << description.toStdString();
  if (std::isnan(*row.expected)) {
    EXPECT_FALSE(value);
    return;
  }
  if (row.type->valueClass() == NSNumber::classObject()) {
    const Ref<NSNumber> number = value.as<NSNumber>();
    ASSERT_TRUE(number);
    EXPECT_EQ(number->doubleValue(), *row.expected);
    return;
  }
  const Ref<NSDate> date = value.as<NSDate>();
  ASSERT_TRUE(date);
  EXPECT_TRUE(date->class_()->isSubclassOfClass(row.type->valueClass()));
  EXPECT_EQ(date->timeIntervalSinceReferenceDate(), *row.expected) << date->description().toStdString();
}

TEST(HBDateTimeValueType, FormatterReadsGoodTextsAndRefusesBadOnes) {
  const double none = std::nan("");
  const Ref<HBValueType> dateTime = shared<HBDateTimeValueType>();
  const Ref<HBValueType> date = shared<HBDateValueType>();
  const Ref<HBValueType> time = shared<HBTimeValueType>();
  const ParseRow rows[] = {
      {"OwnStyleEn", dateTime, "en_US", nullptr, u"Mar 5, 2024, 9:30"_qs + kNnbsp + u"AM"_qs, interval("2024-03-05T09:30")},
      {"OwnStyleDe", dateTime, "de_DE", nullptr, u"05.03.2024, 09:30"_qs, interval("2024-03-05T09:30")},
      // Lenient: the locale's other styles are tried.
      {"ShortDateEn", dateTime, "en_US", nullptr, u"3/5/24"_qs, interval("2024-03-05T00:00")},
      {"ShortDateDe", dateTime, "de_DE", nullptr, u"05.03.24"_qs, interval("2024-03-05T00:00")},
      {"LongDateDe", dateTime, "de_DE", nullptr, u"5. März 2024"_qs, interval("2024-03-05T00:00")},
      // Lenient parsing takes any separator; the locale's order of the fields decides.
      {"GermanSeparatorsInEnglishAreMonthFirst", dateTime, "en_US", nullptr, u"05.03.2024"_qs, interval("2024-05-03T00:00")},
      {"EnglishSlashesInGermanAreDayFirst", dateTime, "de_DE", nullptr, u"3/5/24"_qs, interval("2024-05-03T00:00")},
      {"Garbage", dateTime, "en_US", nullptr, u"soon"_qs, std::nullopt},
      {"UnknownMonthDe", dateTime, "de_DE", nullptr, u"5. Foo 2024"_qs, std::nullopt},
      {"EmptyIsNoDate", dateTime, "de_DE", nullptr, u""_qs, none},
      {"SpacesAreNoDate", dateTime, "en_US", nullptr, u" \t "_qs, none},
      {"NilIsNoDate", dateTime, "en_US", nullptr, QString(), none},
      {"ISOImport", dateTime, "de_DE", importExport(), u"2024-03-05T09:30:15"_qs, interval("2024-03-05T09:30:15")},
      {"ISOImportRefusesLocalText", dateTime, "en_US", importExport(), u"Mar 5, 2024"_qs, std::nullopt},
      {"DateTypeEn", date, "en_US", nullptr, u"Mar 5, 2024"_qs, interval("2024-03-05T00:00")},
      {"DateTypeDeShort", date, "de_DE", nullptr, u"05.03.24"_qs, interval("2024-03-05T00:00")},
      {"DateTypeBadDay", date, "de_DE", nullptr, u"32.13.2024x"_qs, std::nullopt},
      {"DateTypeISO", date, "en_US", importExport(), u"2024-03-05"_qs, interval("2024-03-05T00:00")},
      {"TimeEn", time, "en_US", nullptr, u"9:30"_qs + kNnbsp + u"AM"_qs, 9 * 3600 + 30 * 60},
      {"TimeEnWithoutMarker", time, "en_US", nullptr, u"9:30"_qs, 9 * 3600 + 30 * 60},
      {"TimeEnWithoutMarkerIs24Hours", time, "en_US", nullptr, u"16:15"_qs, 16 * 3600 + 15 * 60},
      {"TimeEnAfternoon", time, "en_US", nullptr, u"4:15"_qs + kNnbsp + u"PM"_qs, 16 * 3600 + 15 * 60},
      {"TimeDe", time, "de_DE", nullptr, u"09:30"_qs, 9 * 3600 + 30 * 60},
      {"TimeDeLate", time, "de_DE", nullptr, u"23:59"_qs, 23 * 3600 + 59 * 60},
      {"TimeEmpty", time, "de_DE", nullptr, u"  "_qs, none},
      {"TimeGarbage", time, "en_US", nullptr, u"half past"_qs, std::nullopt},
      {"TimeDeOutOfRange", time, "de_DE", nullptr, u"25:99x"_qs, std::nullopt},
      {"TimeISO", time, "de_DE", importExport(), u"08:30:15"_qs, 8 * 3600 + 30 * 60 + 15},
      {"TimeISOBad", time, "en_US", importExport(), u"noon"_qs, std::nullopt},
  };
  for (const ParseRow& row : rows) expectParse(row);
}

TEST(HBDateTimeValueType, TimeOfDayShowsSecondsSinceMidnight) {
  struct Row {
    const char* name;
    const char* locale;
    Id value;
    QString expected;
  };
  const Row rows[] = {
      {"Morning", "en_US", NSNumber::numberWithDouble(9 * 3600 + 30 * 60), u"9:30"_qs + kNnbsp + u"AM"_qs},
      {"GermanMorning", "de_DE", NSNumber::numberWithDouble(9 * 3600 + 30 * 60), u"09:30"_qs},
      {"ZeroIsMidnight", "en_US", NSNumber::numberWithDouble(0), u"12:00"_qs + kNnbsp + u"AM"_qs},
      {"NoValueIsMidnight", "en_US", nullptr, u"12:00"_qs + kNnbsp + u"AM"_qs},
      {"GermanNoValue", "de_DE", nullptr, u"00:00"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(formatter(shared<HBTimeValueType>(), locality(row.locale), nullptr)->stringForObjectValue(row.value),
              row.expected);
  }
  // Values no clock shows give some text, never a crash.
  for (const double odd : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300}) {
    formatter(shared<HBTimeValueType>(), locality("de_DE"), nullptr)->stringForObjectValue(NSNumber::numberWithDouble(odd));
    formatter(shared<HBDateTimeValueType>(), locality("en_US"), nullptr)
        ->stringForObjectValue(NSDate::dateWithTimeIntervalSinceReferenceDate(odd));
  }
  EXPECT_EQ(formatter(shared<HBTimeValueType>(), locality("en_US"), importExport())
                ->stringForObjectValue(NSNumber::numberWithDouble(8 * 3600 + 30 * 60)),
            u"08:30:00"_qs);
  EXPECT_EQ(shared<HBTimeValueType>()->valueClass(), NSNumber::classObject());
}

TEST(HBDateTimeValueType, FormatOptionsAndTheirTypes) {
  const Ref<HBValueType> type = shared<HBDateValueType>();
  const Ref<NSArray> keys = type->formatOptionKeysForOptions(nullptr);
  ASSERT_EQ(NS::count(keys), 3u);
  EXPECT_TRUE(NS::isEqual(keys->objectAtIndex(0), Id(u"dateFormat"_qs)));
  EXPECT_TRUE(NS::isEqual(keys->objectAtIndex(1), Id(u"timeFormat"_qs)));
  EXPECT_TRUE(NS::isEqual(keys->objectAtIndex(2), Id(HBValueTypeFormatterForImportExportKey.string())));
  EXPECT_EQ(type->formatOptionLocalizationPrefix(), u"valueType.dateTime.formatOption."_qs);
  EXPECT_EQ(type->valueTypeForFormatterOptionWithKey(u"dateFormat"_qs), shared<HBDateFormatValueType>());
  EXPECT_EQ(type->valueTypeForFormatterOptionWithKey(u"timeFormat"_qs), shared<HBTimeFormatValueType>());
  EXPECT_FALSE(type->valueTypeForFormatterOptionWithKey(u"numberOfDecimals"_qs));
  EXPECT_TRUE(NS::isEqual(type->preferredFormatterOptions(), options({{"dateFormat", "medium"}, {"timeFormat", "withoutTime"}})));

  struct Row {
    const char* name;
    Ref<HBValueType> type;
    std::vector<QString> values;
    QString prefix;
  };
  const Row rows[] = {
      {"DateFormat", shared<HBDateFormatValueType>(), {u"short"_qs, u"medium"_qs, u"long"_qs, u"none"_qs},
       u"valueType.dateTime.formatOption.dateFormat."_qs},
      {"TimeFormat", shared<HBTimeFormatValueType>(), {u"withoutTime"_qs, u"withTime"_qs},
       u"valueType.dateTime.formatOption.timeFormat."_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The mode is answered also when no values are asked for.
    EXPECT_EQ(row.type->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
              HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
    Ref<HBValueGroup> values;
    row.type->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values);
    ASSERT_TRUE(values);
    const Ref<NSArray> deep = values->deepValues();
    ASSERT_EQ(NS::count(deep), row.values.size());
    for (size_t i = 0; i < row.values.size(); ++i) EXPECT_TRUE(NS::isEqual(deep->objectAtIndex(i), Id(row.values[i])));
    EXPECT_EQ(row.type->localizationKeyPrefixForContext(nullptr), row.prefix);
    const Ref<HBEnumValueType> enumType = row.type.as<HBEnumValueType>();
    ASSERT_TRUE(enumType);
    EXPECT_TRUE(enumType->unlocalizedValueNamesForContext(nullptr)->isEqualToArray(deep));
    EXPECT_EQ(enumType->unlocalizedNilValueNameForContextOptions(nullptr, nullptr), u"automatic"_qs);
  }
}

TEST(HBDateTimeValueType, DescendingWidths) {
  const Ref<HBValueType> type = shared<HBDateTimeValueType>();
  const Ref<NSArray> steps = type->formatterOptionsForDescendingWidths();
  ASSERT_EQ(NS::count(steps), 6u);
  EXPECT_EQ(steps, type->formatterOptionsForDescendingWidths());  // made once
  const char* const expected[6][2] = {{"long", "withTime"},  {"medium", "withTime"},  {"short", "withTime"},
                                      {"long", "withoutTime"}, {"medium", "withoutTime"}, {"short", "withoutTime"}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(NS::isEqual(steps->objectAtIndex(i), options({{"dateFormat", expected[i][0]}, {"timeFormat", expected[i][1]}})));
  }

  struct Row {
    const char* name;
    Ref<NSDictionary> caller;
    Ref<NSDictionary> step;
    Ref<NSDictionary> expected;  // nullptr: the caller's own dictionary
  };
  const Ref<NSDictionary> shortWithTime = options({{"dateFormat", "short"}, {"timeFormat", "withTime"}});
  const Ref<NSDictionary> longWithoutTime = options({{"dateFormat", "long"}, {"timeFormat", "withoutTime"}});
  const Ref<NSDictionary> mediumWithTimeAndMore =
      options({{"dateFormat", "medium"}, {"timeFormat", "withTime"}, {"numberOfDecimals", "2"}});
  const Row rows[] = {
      {"EachKeyTakesTheNarrower", shortWithTime, longWithoutTime, options({{"dateFormat", "short"}, {"timeFormat", "withoutTime"}})},
      {"NothingNarrowerKeepsTheCaller", shortWithTime, options({{"dateFormat", "medium"}, {"timeFormat", "withTime"}}), nullptr},
      {"OtherEntriesStay", mediumWithTimeAndMore, options({{"dateFormat", "short"}, {"timeFormat", "withTime"}}),
       options({{"dateFormat", "short"}, {"timeFormat", "withTime"}, {"numberOfDecimals", "2"}})},
      {"NoneIsNarrowest", options({{"dateFormat", "none"}}), longWithoutTime,
       options({{"dateFormat", "none"}, {"timeFormat", "withoutTime"}})},
      {"NoCallerTakesTheStep", nullptr, longWithoutTime, longWithoutTime},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSDictionary> merged = type->formatterOptionsAppendWithDescendingWidths(row.caller, row.step);
    if (!row.expected) {
      EXPECT_EQ(merged, row.caller);
      continue;
    }
    EXPECT_TRUE(NS::isEqual(merged, row.expected)) << NS::description(merged).toStdString();
  }
}

TEST(HBDateTimeValueType, ConversionKeepsDatesAndReadsOtherTypesAsText) {
  const Ref<HBLocality> en = locality("en_US");
  const Ref<NSDate> moment = utc("2024-03-05T09:30:15.25");
  Id value;
  Ref<NSError> error;
  // Between date types the value passes unchanged, fraction of a second included.
  ASSERT_TRUE(shared<HBDateValueType>()->valueContextObjectFromValueWithTypeContextObjectError(
      &value, en, nullptr, moment, HBDateTimeValueType::startDateValueType(), en, nullptr, &error));
  EXPECT_EQ(value, Id(moment));
  ASSERT_TRUE(shared<HBDateTimeValueType>()->valueContextObjectFromValueWithTypeContextObjectError(
      &value, en, nullptr, moment, shared<HBSystemDateTimeValueType>(), en, nullptr, &error));
  EXPECT_EQ(value, Id(moment));

  ASSERT_TRUE(shared<HBDateTimeValueType>()->valueContextObjectFromValueWithTypeContextObjectError(
      &value, en, nullptr, Id(u"3/5/24"_qs), shared<HBDateTimeValueTypeTestsTextType>(), en, nullptr, &error));
  EXPECT_TRUE(NS::isEqual(value, utc("2024-03-05T00:00")));
  EXPECT_FALSE(shared<HBDateTimeValueType>()->valueContextObjectFromValueWithTypeContextObjectError(
      &value, en, nullptr, Id(u"tomorrow-ish"_qs), shared<HBDateTimeValueTypeTestsTextType>(), en, nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 20);
}

TEST(HBDateTimeValueType, NumbersTypicalValuesAndTexts) {
  const Ref<HBDateTimeValueType> type = shared<HBDateTimeValueType>().as<HBDateTimeValueType>();
  ASSERT_TRUE(type);
  EXPECT_EQ(type->numberForValueReferenceRangeStartEndContext(utc("2001-01-02T00:00"), nullptr, nullptr, nullptr), 86400);
  EXPECT_TRUE(std::isnan(type->numberForValueReferenceRangeStartEndContext(nullptr, nullptr, nullptr, nullptr)));
  EXPECT_TRUE(std::isnan(type->numberForValueReferenceRangeStartEndContext(Id(u"x"_qs), nullptr, nullptr, nullptr)));
  EXPECT_TRUE(NS::isEqual(type->valueForNumberReferenceRangeStartEndContext(-0.5, nullptr, nullptr, nullptr),
                          NSDate::dateWithTimeIntervalSinceReferenceDate(-0.5)));
  EXPECT_FALSE(type->valueForNumberReferenceRangeStartEndContext(std::nan(""), nullptr, nullptr, nullptr));
  EXPECT_TRUE(NS::isEqual(type->typicalValueInContext(nullptr), utc("2001-12-21T00:01:08.5")));
  EXPECT_EQ(type->dimensionIdentifier(), u"date"_qs);
  EXPECT_TRUE(type->localizedFixingStringForContext(locality("en_US")).isNull());
  EXPECT_TRUE(type->localizedGeneralFixingStringForContext(locality("en_US")).isNull());
  EXPECT_EQ(type->valueClass(), NSDate::classObject());
  EXPECT_TRUE(type->isSupportedByPLists());
  // Every member of the family takes its texts from the date-time type's bundle.
  EXPECT_EQ(shared<HBFixableDateValueType>()->localizationBundle(), type->localizationBundle());
  EXPECT_EQ(shared<HBSystemDateTimeValueType>()->localizationBundle(), type->localizationBundle());
}

TEST(HBDateTimeValueType, CacheKeysNameClassAndOptions) {
  const Ref<NSDictionary> shortDate = options({{"dateFormat", "short"}});
  const Id a = shared<HBDateTimeValueType>()->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, shortDate, nullptr, QString());
  const Id b = shared<HBDateTimeValueType>()->formatterCacheKeyForContextOptionsObjectKeyPath(
      nullptr, options({{"dateFormat", "short"}}), nullptr, QString());
  const Id none = shared<HBDateTimeValueType>()->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, nullptr, nullptr, QString());
  const Id date = shared<HBDateValueType>()->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, shortDate, nullptr, QString());
  const Id system = shared<HBSystemDateTimeValueType>()->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, shortDate, nullptr, QString());
  ASSERT_TRUE(a && none && date && system);
  EXPECT_TRUE(NS::isEqual(a, b));
  EXPECT_FALSE(NS::isEqual(a, none));
  EXPECT_FALSE(NS::isEqual(a, date));
  EXPECT_FALSE(NS::isEqual(a, system));
  EXPECT_FALSE(shared<HBTimeValueType>()->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, shortDate, nullptr, QString()));
}

TEST(HBDateTimeValueType, MediaSystemDatesUseTheSystemType) {
  EXPECT_TRUE(meta<HBMediaDescriptionBase>().systemCreatedValueType().as<HBSystemDateTimeValueType>());
  EXPECT_TRUE(meta<HBMediaDescriptionBase>().systemModifiedValueType().as<HBSystemDateTimeValueType>());
  EXPECT_FALSE(meta<HBMediaDescriptionBase>().createdValueType().as<HBSystemDateTimeValueType>());
}

}  // namespace
