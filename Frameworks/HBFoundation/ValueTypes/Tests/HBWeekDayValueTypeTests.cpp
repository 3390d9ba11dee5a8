// HBWeekDayValueType: the platform's week-day numbers, the seven presets and their names in
// several languages, and the cache key.
#include "HBFoundation/ValueTypes/HBWeekDayValueType.h"

#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBWeekDayValueType> weekDayType() { return meta<HBWeekDayValueType>().valueType().as<HBWeekDayValueType>(); }

ProtoRef<HBValueTypeContext> locality(const char* locale, const char* language) {
  return ProtoRef<HBValueTypeContext>(
      HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), QString::fromUtf8(language)));
}

TEST(HBWeekDayValueType, MapsThePlatformsWeekDaysFromSunday) {
  const int64_t expected[] = {0, 1, 2, 3, 4, 5, 6};  // for the platform's 1 (Sunday) … 7 (Saturday)
  for (int64_t platform = 1; platform <= 7; ++platform) {
    EXPECT_EQ(HBWeekDayValueType::weekDayFromNSWeekDay(platform), expected[platform - 1]) << platform;
  }
  // 2024-01-01 12:00 GMT was a Monday; in Auckland (GMT+13 in January) the same moment is 01:00
  // on Tuesday, 2 January: the calendar's zone decides the day.
  const Ref<NSDate> mondayNoon = NSDate::dateWithTimeIntervalSinceReferenceDate(725803200);
  EXPECT_EQ(HBWeekDayValueType::weekDayForDateCalendar(mondayNoon, NSCalendar::GMTCalendar()), 1);
  const Ref<NSCalendar> auckland = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
  auckland->setTimeZone(NSTimeZone::timeZoneWithName(u"Pacific/Auckland"_qs));
  EXPECT_EQ(HBWeekDayValueType::weekDayForDateCalendar(mondayNoon, auckland), 2);
}

TEST(HBWeekDayValueType, OffersTheSevenDaysInOrder) {
  EXPECT_EQ(weekDayType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
            HBPresetValuesModeExclusive);
  Ref<HBValueGroup> values;
  weekDayType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values);
  ASSERT_TRUE(values);
  EXPECT_TRUE(values->isImmutable());
  const Ref<NSArray> deep = values->deepValues();
  ASSERT_EQ(deep->count(), 7u);
  for (int64_t day = 0; day < 7; ++day) EXPECT_EQ(deep->objectAtIndex(day).as<NSNumber>()->longLongValue(), day);
  EXPECT_EQ(weekDayType()->unlocalizedNameForValue(NSNumber::numberWithInt(6)), u"saturday"_qs);
  EXPECT_TRUE(weekDayType()->unlocalizedNameForValue(nullptr).isNull());  // no value has no name
  EXPECT_EQ(weekDayType()->localizationKeyPrefixForContext(nullptr), u"valueType.weekDay."_qs);
}

TEST(HBWeekDayValueType, NamesDaysInTheContextsLanguage) {
  struct Row {
    const char* name;
    const char* locale;
    const char* language;
    const char* monday;
    const char* typed;  // reads back as Monday
  };
  const Row rows[] = {
      {"English", "en_US", "en", "Monday", "monday"},
      {"German", "de_DE", "de", "Montag", "Montag"},
      {"GermanReadsTheStoredName", "de_DE", "de", "Montag", "monday"},
      {"NonLocalized", "en_US", "NonLocalized", "monday", "monday"},
      {"ArabicFallsBackToEnglish", "ar", "ar", "Monday", "Monday"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> formatter = weekDayType()->formatterForContext(locality(row.locale, row.language));
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->stringForObjectValue(NSNumber::numberWithInt(1)).toStdString(), row.monday);
    Id value;
    EXPECT_TRUE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(row.typed), nullptr));
    EXPECT_TRUE(NS::isEqual(value, NSNumber::numberWithInt(1)));
    Ref<NSError> error;
    EXPECT_FALSE(formatter->getObjectValueForStringError(&value, u"Someday"_qs, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFormattingError);
  }
}

TEST(HBWeekDayValueType, CacheKeyIsClassAndOptions) {
  const Ref<NSDictionary> options =
      NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}});
  const Id plain = weekDayType()->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, nullptr, nullptr, QString());
  EXPECT_TRUE(NS::isEqual(plain, weekDayType()->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, nullptr, nullptr,
                                                                                              QString())));
  EXPECT_FALSE(NS::isEqual(plain, weekDayType()->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, options,
                                                                                               nullptr, QString())));
}

}  // namespace
