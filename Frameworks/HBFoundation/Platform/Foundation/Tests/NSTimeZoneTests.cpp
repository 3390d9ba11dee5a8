// NSTimeZone: names, fixed offsets, abbreviations, offsets and DST transitions of named
// zones, and the default zone.
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>

namespace {

QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

Ref<NSDate> utc(int year, int month, int day, int hour = 0, int minute = 0) {
  const QDateTime moment(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
  return NSDate::dateWithTimeIntervalSince1970(double(moment.toSecsSinceEpoch()));
}

TEST(NSTimeZone, NamedZonesAndUnknownNames) {
  struct Row {
    const char* name;
    bool known;
  };
  const Row rows[] = {
      {"Europe/Berlin", true}, {"America/New_York", true}, {"GMT", true}, {"UTC", true},
      {"GMT+0130", true},      {"Nowhere/City", false},    {"", false},   {"europe/berlin", false},
      {"GMT+1900", false},  // beyond ±18 hours
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSTimeZone> zone = NSTimeZone::timeZoneWithName(text(row.name));
    EXPECT_EQ(bool(zone), row.known);
    if (zone) {
      EXPECT_EQ(zone->name(), text(row.name));
    }
  }
  EXPECT_FALSE(NSTimeZone::timeZoneWithName(QString()));
}

TEST(NSTimeZone, OffsetsAndDaylightSavingTimeOfNamedZones) {
  struct Row {
    const char* name;
    Ref<NSDate> date;
    int64_t seconds;
    bool dst;
    const char* abbreviation;
  };
  const Row rows[] = {
      {"Europe/Berlin", utc(2026, 1, 15, 12), 3600, false, "GMT+1"},
      {"Europe/Berlin", utc(2026, 7, 1, 12), 7200, true, "GMT+2"},
      {"Europe/Berlin", utc(2026, 3, 29, 0, 59), 3600, false, "GMT+1"},  // a minute before the change
      {"Europe/Berlin", utc(2026, 3, 29, 1, 0), 7200, true, "GMT+2"},
      {"America/New_York", utc(2026, 1, 15), -18000, false, "EST"},
      {"America/New_York", utc(2026, 7, 1), -14400, true, "EDT"},
      {"Asia/Kolkata", utc(2026, 7, 1), 19800, false, "GMT+5:30"},
      {"UTC", utc(2026, 7, 1), 0, false, "UTC"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + row.date->description().toStdString());
    const Ref<NSTimeZone> zone = NSTimeZone::timeZoneWithName(text(row.name));
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->secondsFromGMTForDate(row.date), row.seconds);
    EXPECT_EQ(zone->isDaylightSavingTimeForDate(row.date), row.dst);
    EXPECT_EQ(zone->daylightSavingTimeOffsetForDate(row.date), row.dst ? 3600.0 : 0.0);
    EXPECT_EQ(zone->abbreviationForDate(row.date).toStdString(), row.abbreviation);
  }
}

TEST(NSTimeZone, NextTransitionsOfBerlinIn2026) {
  const Ref<NSTimeZone> berlin = NSTimeZone::timeZoneWithName(u"Europe/Berlin"_qs);
  const Ref<NSDate> spring = berlin->nextDaylightSavingTimeTransitionAfterDate(utc(2026, 1, 1));
  ASSERT_TRUE(spring);
  EXPECT_TRUE(spring->isEqualToDate(utc(2026, 3, 29, 1)));  // 02:00 CET becomes 03:00 CEST
  const Ref<NSDate> autumn = berlin->nextDaylightSavingTimeTransitionAfterDate(spring);
  ASSERT_TRUE(autumn);
  EXPECT_TRUE(autumn->isEqualToDate(utc(2026, 10, 25, 1)));
  EXPECT_FALSE(NSTimeZone::GMT()->nextDaylightSavingTimeTransitionAfterDate(utc(2026, 1, 1)));
  EXPECT_FALSE(NSTimeZone::timeZoneWithName(u"Asia/Kolkata"_qs)->nextDaylightSavingTimeTransitionAfterDate(utc(2026, 1, 1)));
}

TEST(NSTimeZone, FixedOffsetsFromGMT) {
  struct Row {
    int64_t seconds;
    const char* name;  // nullptr: refused
  };
  const Row rows[] = {
      {0, "GMT"},           {3600, "GMT+0100"},     {-19800, "GMT-0530"},
      {18 * 3600, "GMT+1800"}, {18 * 3600 + 1, nullptr}, {-18 * 3600 - 60, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    const Ref<NSTimeZone> zone = NSTimeZone::timeZoneForSecondsFromGMT(row.seconds);
    ASSERT_EQ(bool(zone), row.name != nullptr);
    if (!zone) continue;
    EXPECT_EQ(zone->name(), text(row.name));
    EXPECT_EQ(zone->secondsFromGMT(), row.seconds);
    EXPECT_FALSE(zone->isDaylightSavingTime());
  }
  EXPECT_EQ(NSTimeZone::GMT()->name(), u"GMT"_qs);
  EXPECT_EQ(NSTimeZone::GMT().get(), NSTimeZone::GMT().get());  // shared
}

TEST(NSTimeZone, ZonesFromAbbreviations) {
  struct Row {
    const char* abbreviation;
    const char* name;  // nullptr: refused
    int64_t seconds;   // from GMT on 2026-01-15
  };
  const Row rows[] = {
      {"CET", "Europe/Paris", 3600},      {"EST", "America/New_York", -18000}, {"UTC", "UTC", 0},
      {"GMT+2", "GMT+0200", 7200},        {"GMT-05:30", "GMT-0530", -19800},  {"XYZ", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.abbreviation);
    const Ref<NSTimeZone> zone = NSTimeZone::timeZoneWithAbbreviation(text(row.abbreviation));
    ASSERT_EQ(bool(zone), row.name != nullptr);
    if (!zone) continue;
    EXPECT_EQ(zone->name(), text(row.name));
    EXPECT_EQ(zone->secondsFromGMTForDate(utc(2026, 1, 15)), row.seconds);
  }
}

TEST(NSTimeZone, LocalizedNames) {
  const Ref<NSTimeZone> berlin = NSTimeZone::timeZoneWithName(u"Europe/Berlin"_qs);
  const Ref<NSLocale> english = NSLocale::localeWithLocaleIdentifier(u"en_US"_qs);
  const Ref<NSLocale> german = NSLocale::localeWithLocaleIdentifier(u"de_DE"_qs);
  EXPECT_EQ(berlin->localizedNameLocale(NSTimeZoneNameStyleStandard, english), u"Central European Standard Time"_qs);
  EXPECT_EQ(berlin->localizedNameLocale(NSTimeZoneNameStyleDaylightSaving, english),
            u"Central European Summer Time"_qs);
  EXPECT_EQ(berlin->localizedNameLocale(NSTimeZoneNameStyleStandard, german),
            QString::fromUtf8("Mitteleuropäische Normalzeit"));
  EXPECT_EQ(berlin->localizedNameLocale(NSTimeZoneNameStyleShortGeneric, english), u"Germany Time"_qs);
  EXPECT_TRUE(berlin->localizedNameLocale(NSTimeZoneNameStyle(99), english).isNull());
}

TEST(NSTimeZone, DefaultZoneFollowsTheSystemUntilSet) {
  EXPECT_EQ(NSTimeZone::systemTimeZone()->secondsFromGMT(), 0);  // tests run with TZ=UTC
  EXPECT_TRUE(NSTimeZone::defaultTimeZone()->isEqualToTimeZone(NSTimeZone::systemTimeZone()));
  const Ref<NSTimeZone> berlin = NSTimeZone::timeZoneWithName(u"Europe/Berlin"_qs);
  NSTimeZone::setDefaultTimeZone(berlin);
  EXPECT_EQ(NSTimeZone::defaultTimeZone().get(), berlin.get());
  EXPECT_EQ(NSTimeZone::localTimeZone().get(), berlin.get());
  NSTimeZone::setDefaultTimeZone(nullptr);
  EXPECT_TRUE(NSTimeZone::defaultTimeZone()->isEqualToTimeZone(NSTimeZone::systemTimeZone()));
}

TEST(NSTimeZone, KnownNamesEqualityAndCopy) {
  const Ref<NSArray> names = NSTimeZone::knownTimeZoneNames();
  EXPECT_TRUE(names->containsObject(Id(u"Europe/Berlin"_qs)));
  EXPECT_TRUE(names->containsObject(Id(u"America/New_York"_qs)));
  EXPECT_FALSE(NSTimeZone::timeZoneDataVersion().isEmpty());
  const Ref<NSTimeZone> a = NSTimeZone::timeZoneWithName(u"Europe/Berlin"_qs);
  const Ref<NSTimeZone> b = NSTimeZone::timeZoneWithName(u"Europe/Berlin"_qs);
  EXPECT_TRUE(a->isEqual(b.get()));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(a->isEqualToTimeZone(NSTimeZone::timeZoneWithName(u"Europe/Paris"_qs)));
  EXPECT_FALSE(a->isEqualToTimeZone(nullptr));
  EXPECT_EQ(a->copy().get(), a.get());
  EXPECT_TRUE(a->description().startsWith(u"Europe/Berlin ("_qs));
}

}  // namespace
