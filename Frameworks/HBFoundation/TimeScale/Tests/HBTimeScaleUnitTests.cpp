// HBTimeScaleUnit: rounding and adding by each unit across daylight-saving changes and month
// ends in two time zones, cluster sizes, snapping infos and the choice of styles.
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterInfo.h"
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"
#include "HBFoundation/TimeScale/HBTimeScaleSnappingInfo.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/ValueTypes/HBDurationUnit.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <string>

namespace {

Ref<NSCalendar> calendarIn(const char* zone, const char* locale) {
  const Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian.string());
  calendar->setTimeZone(NSTimeZone::timeZoneWithName(QString::fromUtf8(zone)));
  calendar->setLocale(NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(locale)));
  return calendar;
}

// "2024-03-31 01:30" (seconds optional) in the calendar's zone.
Ref<NSDate> dateAt(const Ref<NSCalendar>& calendar, const char* text) {
  const QStringList parts = QString::fromUtf8(text).split(QRegularExpression(u"[- :]"_qs));
  return calendar->dateWithEraYearMonthDayHourMinuteSecondNanosecond(
      1, parts[0].toLongLong(), parts[1].toLongLong(), parts[2].toLongLong(), parts[3].toLongLong(),
      parts[4].toLongLong(), parts.size() > 5 ? parts[5].toLongLong() : 0, 0);
}

std::string textOf(const Ref<NSCalendar>& calendar, const Ref<NSDate>& date) {
  if (!date) return "nil";
  const Ref<NSDateComponents> c = calendar->componentsFromDate(
      NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitMinute |
          NSCalendarUnitSecond,
      date);
  return QString::asprintf("%04lld-%02lld-%02lld %02lld:%02lld:%02lld", (long long)c->year(), (long long)c->month(),
                           (long long)c->day(), (long long)c->hour(), (long long)c->minute(), (long long)c->second())
      .toStdString();
}

Ref<HBTimeScaleUnit> defaultUnit(int32_t durationUnit) {
  return HBTimeScaleParameters::defaultParameters()->unitForDurationUnit(durationUnit);
}

struct RoundRow {
  const char* name;
  const char* zone;
  int32_t unit;
  int32_t direction;
  int64_t clusterSize;
  const char* date;
  const char* expected;
};

// Berlin springs forward on 2024-03-31 (02:00 → 03:00) and falls back on 2024-10-27; New
// York on 2024-03-10 and 2024-11-03. de_DE weeks begin on Monday, en_US weeks on Sunday.
TEST(HBTimeScaleUnit, RoundsToUnitBoundariesByTheCalendar) {
  const RoundRow rows[] = {
      {"hour down to cluster of 3", "Europe/Berlin", HBDurationUnitHour, 0, 3, "2024-05-06 10:47", "2024-05-06 09:00:00"},
      {"hour nearest", "Europe/Berlin", HBDurationUnitHour, 2, 1, "2024-05-06 10:47", "2024-05-06 11:00:00"},
      {"hour up on the boundary stays", "Europe/Berlin", HBDurationUnitHour, 1, 1, "2024-05-06 10:00",
       "2024-05-06 10:00:00"},
      {"hour up past the boundary", "Europe/Berlin", HBDurationUnitHour, 1, 1, "2024-05-06 10:01", "2024-05-06 11:00:00"},
      {"minute drops seconds", "Europe/Berlin", HBDurationUnitMinute, 0, 1, "2024-05-06 10:47:59",
       "2024-05-06 10:47:00"},
      {"minute cluster of 15 up", "America/New_York", HBDurationUnitMinute, 1, 15, "2024-05-06 10:47:10",
       "2024-05-06 11:00:00"},
      {"hour up over the spring gap", "Europe/Berlin", HBDurationUnitHour, 1, 1, "2024-03-31 01:30",
       "2024-03-31 03:00:00"},
      {"hour cluster of 3 up over the spring gap", "Europe/Berlin", HBDurationUnitHour, 1, 3, "2024-03-31 00:30",
       "2024-03-31 03:00:00"},
      {"day down on the short day", "Europe/Berlin", HBDurationUnitDay, 0, 1, "2024-03-31 15:20", "2024-03-31 00:00:00"},
      {"day nearest before the gap", "Europe/Berlin", HBDurationUnitDay, 2, 1, "2024-03-30 12:00", "2024-03-31 00:00:00"},
      {"day up on the 25-hour day", "Europe/Berlin", HBDurationUnitDay, 1, 1, "2024-10-27 00:30", "2024-10-28 00:00:00"},
      {"day up on the New York short day", "America/New_York", HBDurationUnitDay, 1, 1, "2024-03-10 00:30",
       "2024-03-11 00:00:00"},
      {"week starts Monday in de_DE", "Europe/Berlin", HBDurationUnitWeek, 0, 1, "2024-03-07 12:00",
       "2024-03-04 00:00:00"},
      {"week ignores the cluster size", "Europe/Berlin", HBDurationUnitWeek, 0, 4, "2024-03-07 12:00",
       "2024-03-04 00:00:00"},
      {"week starts Sunday in en_US", "America/New_York", HBDurationUnitWeek, 0, 1, "2024-03-07 12:00",
       "2024-03-03 00:00:00"},
      {"week up across the spring change", "America/New_York", HBDurationUnitWeek, 1, 1, "2024-03-07 12:00",
       "2024-03-10 00:00:00"},
      {"month down at the month end", "Europe/Berlin", HBDurationUnitMonth, 0, 1, "2024-01-31 23:59",
       "2024-01-01 00:00:00"},
      {"month up at the month end is February", "Europe/Berlin", HBDurationUnitMonth, 1, 1, "2024-01-31 23:59",
       "2024-02-01 00:00:00"},
      {"month up just after the start", "America/New_York", HBDurationUnitMonth, 1, 1, "2024-01-01 00:01",
       "2024-02-01 00:00:00"},
      {"month up on the boundary stays", "America/New_York", HBDurationUnitMonth, 1, 1, "2024-03-01 00:00",
       "2024-03-01 00:00:00"},
      {"month nearest", "America/New_York", HBDurationUnitMonth, 2, 1, "2024-02-20 00:00", "2024-03-01 00:00:00"},
      {"quarter down", "Europe/Berlin", HBDurationUnitQuarter, 0, 1, "2024-06-30 23:00", "2024-04-01 00:00:00"},
      {"quarter up over the year end", "America/New_York", HBDurationUnitQuarter, 1, 1, "2024-11-15 08:00",
       "2025-01-01 00:00:00"},
      {"year down", "Europe/Berlin", HBDurationUnitYear, 0, 2, "2024-12-31 23:59", "2024-01-01 00:00:00"},
      {"year up", "America/New_York", HBDurationUnitYear, 1, 1, "2024-02-29 10:00", "2025-01-01 00:00:00"},
  };
  for (const RoundRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSCalendar> calendar = calendarIn(row.zone, std::string(row.zone) == "Europe/Berlin" ? "de_DE" : "en_US");
    const Ref<HBTimeScaleUnit> unit = defaultUnit(row.unit);
    ASSERT_TRUE(unit);
    EXPECT_EQ(textOf(calendar, unit->dateByRoundingDateWithClusterSizeUsingCalendarRoundingDirection(
                                   dateAt(calendar, row.date), row.clusterSize, calendar, row.direction)),
              row.expected);
  }
}

TEST(HBTimeScaleUnit, AddsUnitsByTheCalendar) {
  struct Row {
    const char* name;
    const char* zone;
    int32_t unit;
    int64_t count;
    const char* date;
    const char* expected;
  };
  const Row rows[] = {
      {"hour over the spring gap", "Europe/Berlin", HBDurationUnitHour, 1, "2024-03-31 01:30", "2024-03-31 03:30:00"},
      {"day keeps the clock time over the gap", "Europe/Berlin", HBDurationUnitDay, 1, "2024-03-30 12:00",
       "2024-03-31 12:00:00"},
      {"day keeps the clock time over the fall change", "America/New_York", HBDurationUnitDay, 1, "2024-11-02 12:00",
       "2024-11-03 12:00:00"},
      {"minutes backwards", "America/New_York", HBDurationUnitMinute, -90, "2024-05-06 01:00", "2024-05-05 23:30:00"},
      {"two weeks are fourteen days", "Europe/Berlin", HBDurationUnitWeek, 2, "2024-03-25 08:00",
       "2024-04-08 08:00:00"},
      {"month from 31 January", "Europe/Berlin", HBDurationUnitMonth, 1, "2024-01-31 10:00", "2024-02-29 10:00:00"},
      {"quarter from 30 November", "America/New_York", HBDurationUnitQuarter, 1, "2024-11-30 09:00",
       "2025-02-28 09:00:00"},
      {"quarter backwards", "Europe/Berlin", HBDurationUnitQuarter, -1, "2024-05-31 09:00", "2024-02-29 09:00:00"},
      {"year from 29 February", "America/New_York", HBDurationUnitYear, 1, "2024-02-29 10:00", "2025-02-28 10:00:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSCalendar> calendar = calendarIn(row.zone, "en_US");
    EXPECT_EQ(textOf(calendar,
                     defaultUnit(row.unit)->dateByAddingToDateUsingCalendar(row.count, dateAt(calendar, row.date), calendar)),
              row.expected);
  }
}

// A unit dictionary with the given styles and cluster infos, everything else minimal.
Ref<NSMutableDictionary> unitDictionary(const Ref<NSArray>& styles, const Id& clusterInfos) {
  const Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
  dictionary->setObjectForKey(Id(u"Days"_qs), Id(u"title"_qs));
  dictionary->setObjectForKey(NSNumber::numberWithInt(4), Id(u"durationUnit"_qs));
  dictionary->setObjectForKey(NSNumber::numberWithInt(86400), Id(u"secondsPerUnit"_qs));
  dictionary->setObjectForKey(styles, Id(u"styles"_qs));
  dictionary->setObjectForKey(clusterInfos, Id(u"clusterInfos"_qs));
  return dictionary;
}

Ref<NSDictionary> styleDictionary(const char* identifier, const char* format) {
  return NSDictionary::of({{Id(u"identifier"_qs), Id(QString::fromUtf8(identifier))},
                           {Id(u"format"_qs), Id(QString::fromUtf8(format))}});
}

Ref<NSDictionary> clusterDictionary(int64_t size) {
  const Ref<NSDictionary> snap = NSDictionary::of(
      {{Id(u"durationUnit"_qs), NSNumber::numberWithInt(4)}, {Id(u"clusterSize"_qs), NSNumber::numberWithLongLong(size)}});
  const Ref<NSDictionary> fine = NSDictionary::of(
      {{Id(u"durationUnit"_qs), NSNumber::numberWithInt(4)}, {Id(u"clusterSize"_qs), NSNumber::numberWithInt(1)}});
  return NSDictionary::of({{Id(u"clusterSize"_qs), NSNumber::numberWithLongLong(size)},
                           {Id(u"regularSnappingInfo"_qs), snap},
                           {Id(u"fineSnappingInfo"_qs), fine}});
}

Ref<NSArray> threeStyles() {
  return NSArray::of({styleDictionary("short", "@P{d}"), styleDictionary("shortFromStart", "@S{d}"),
                      styleDictionary("longFromEnd", "@L{Day} @E{d}")});
}

TEST(HBTimeScaleUnit, StylesFallBackToTheFirstOrTheDefaultStyle) {
  const Ref<NSMutableDictionary> dictionary = unitDictionary(threeStyles(), clusterDictionary(1));
  dictionary->setObjectForKey(Id(u"longFromEnd"_qs), Id(u"defaultStyleIfLargest"_qs));
  const Ref<HBTimeScaleUnit> unit = HBTimeScaleUnit::alloc()->initWithDictionary(dictionary);
  const Ref<HBTimeScaleUnitStyle> first = unit->styleWithIdentifier(u"short"_qs);
  EXPECT_EQ(unit->defaultStyleElse(), first);
  EXPECT_EQ(unit->defaultStyleIfPrimary(), first);
  EXPECT_EQ(unit->standaloneStyle(), first);
  EXPECT_EQ(unit->defaultStyleIfLargest(), unit->styleWithIdentifier(u"longFromEnd"_qs));
  EXPECT_EQ(unit->defaultStyleForTierIndexTierCount(0, 3), first);
  EXPECT_EQ(unit->defaultStyleForTierIndexTierCount(2, 3), unit->styleWithIdentifier(u"longFromEnd"_qs));
  EXPECT_EQ(unit->defaultStyleForTierIndexTierCount(1, 3), first);

  // A reference by index; "defaultStyle" then also serves the largest and primary tiers.
  const Ref<NSMutableDictionary> byIndex = unitDictionary(threeStyles(), clusterDictionary(1));
  byIndex->setObjectForKey(NSNumber::numberWithInt(1), Id(u"defaultStyle"_qs));
  const Ref<HBTimeScaleUnit> indexed = HBTimeScaleUnit::alloc()->initWithDictionary(byIndex);
  EXPECT_EQ(indexed->defaultStyleIfPrimary()->identifier(), u"shortFromStart"_qs);
  EXPECT_EQ(indexed->defaultStyleIfLargest()->identifier(), u"shortFromStart"_qs);
  EXPECT_EQ(indexed->standaloneStyle()->identifier(), u"short"_qs);
}

TEST(HBTimeScaleUnit, StandaloneStyleOfCountedStylesIsTheLongCountedStyle) {
  const Ref<HBTimeScaleUnit> unit =
      HBTimeScaleUnit::alloc()->initWithDictionary(unitDictionary(threeStyles(), clusterDictionary(1)));
  // The unit has "longFromEnd" but no "longFromStart".
  EXPECT_EQ(unit->standaloneStyleForTierStyle(unit->styleWithIdentifier(u"shortFromStart"_qs)), unit->standaloneStyle());
  const Ref<HBTimeScaleUnitStyle> fromEnd = HBTimeScaleUnitStyle::alloc()->initWithDictionary(
      styleDictionary("shortFromEnd", "@E{d}"));
  EXPECT_EQ(unit->standaloneStyleForTierStyle(fromEnd), unit->styleWithIdentifier(u"longFromEnd"_qs));
  EXPECT_EQ(unit->standaloneStyleForTierStyle(unit->styleWithIdentifier(u"short"_qs)), unit->standaloneStyle());

  const Ref<HBTimeScaleUnit> days = defaultUnit(HBDurationUnitDay);
  EXPECT_EQ(days->standaloneStyleForTierStyle(days->styleWithIdentifier(u"shortFromStart"_qs)),
            days->styleWithIdentifier(u"longFromStart"_qs));
}

TEST(HBTimeScaleUnit, ClusterSizesFromAnArrayOrASingleInfo) {
  const Ref<NSMutableDictionary> singleDictionary = unitDictionary(threeStyles(), clusterDictionary(2));
  singleDictionary->setObjectForKey(NSNumber::numberWithInt(2), Id(u"defaultClusterSize"_qs));
  singleDictionary->setObjectForKey(NSNumber::numberWithInt(2), Id(u"switchClusterSize"_qs));
  const Ref<HBTimeScaleUnit> single = HBTimeScaleUnit::alloc()->initWithDictionary(singleDictionary);
  EXPECT_EQ(single->numberOfClusterSizes(), 1u);
  EXPECT_EQ(single->maximalClusterSize(), 1);
  EXPECT_EQ(single->clusterInfoAtIndex(0)->clusterSize(), 2u);
  EXPECT_EQ(single->switchClusterSize(), 1);

  const Ref<NSMutableDictionary> dictionary = unitDictionary(
      threeStyles(), NSArray::of({clusterDictionary(1), clusterDictionary(2), clusterDictionary(7)}));
  dictionary->setObjectForKey(NSNumber::numberWithInt(2), Id(u"defaultClusterSize"_qs));
  dictionary->setObjectForKey(NSNumber::numberWithInt(2), Id(u"switchClusterSize"_qs));
  const Ref<HBTimeScaleUnit> unit = HBTimeScaleUnit::alloc()->initWithDictionary(dictionary);
  EXPECT_EQ(unit->numberOfClusterSizes(), 3u);
  EXPECT_EQ(unit->maximalClusterSize(), 7);
  EXPECT_EQ(unit->defaultClusterSize(), 2);
  EXPECT_TRUE(unit->clusterInfosContainClusterSize(7));
  EXPECT_FALSE(unit->clusterInfosContainClusterSize(3));
  EXPECT_EQ(unit->snappingInfoForClusterSizeCoarseness(7, 0)->clusterSize(), 7u);
  EXPECT_EQ(unit->snappingInfoForClusterSizeCoarseness(7, 1)->clusterSize(), 1u);
  EXPECT_FALSE(unit->snappingInfoForClusterSizeCoarseness(3, 0));

  // Without the debug switch the largest size serves automatic switching; with it, the stored one.
  EXPECT_EQ(unit->switchClusterSize(), 7);
  HBTimeScaleUseSwitchClusterSize.store(true);
  EXPECT_EQ(unit->switchClusterSize(), 2);
  HBTimeScaleUseSwitchClusterSize.store(false);
}

TEST(HBTimeScaleUnit, ComparesByDurationUnit) {
  const Ref<HBTimeScaleUnit> days = defaultUnit(HBDurationUnitDay), months = defaultUnit(HBDurationUnitMonth);
  EXPECT_EQ(days->compare(months), NSOrderedAscending);
  EXPECT_EQ(months->compare(days), NSOrderedDescending);
  EXPECT_EQ(days->compare(days), NSOrderedSame);
  EXPECT_EQ(months->distanceToUnit(days), 2);
  EXPECT_EQ(days->description(), u"HBTimeScaleUnit for Days"_qs);
}

}  // namespace
