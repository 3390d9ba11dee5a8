// NSTimeZone: a time zone of the tz database or a fixed offset from GMT, over ICU.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

class NSArray;
class NSDictionary;
class NSLocale;

// Posted by resetSystemTimeZone when the system zone it reads differs from the one it had.
HB_STRING_CONSTANT(NSSystemTimeZoneDidChangeNotification, "NSSystemTimeZoneDidChangeNotification");

enum NSTimeZoneNameStyle : int64_t {
  NSTimeZoneNameStyleStandard = 0,             // "Central European Standard Time"
  NSTimeZoneNameStyleShortStandard = 1,        // "GMT+1"
  NSTimeZoneNameStyleDaylightSaving = 2,       // "Central European Summer Time"
  NSTimeZoneNameStyleShortDaylightSaving = 3,  // "GMT+2"
  NSTimeZoneNameStyleGeneric = 4,              // "Central European Time"
  NSTimeZoneNameStyleShortGeneric = 5,         // "Germany Time"
};

// Immutable; any thread may share one. Named zones come from ICU's tz data ("Europe/Berlin");
// fixed offsets are named "GMT+0130" / "GMT-0800" and "GMT" for 0. Abbreviations are ICU's
// short specific names in en_US ("EST", "GMT+1", "GMT"). Equality by name and, for fixed
// offsets, offset; hash by name. Departures from the platform: the system zone comes from
// ICU's host detection (TZ, /etc/localtime) and is kept until resetSystemTimeZone; the
// local zone is the default zone at the time of the call, not a proxy that follows it.
class NSTimeZone : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSTimeZone, NSObject)
public:
  // nil for a name the tz data does not know (names are case-sensitive, as in the data; a
  // "GMT+hh[mm]" / "UTC" form is accepted too).
  static Ref<NSTimeZone> timeZoneWithName(const QString& name);
  // nil beyond ±18 hours; the offset is kept to the second.
  static Ref<NSTimeZone> timeZoneForSecondsFromGMT(int64_t seconds);
  // Through abbreviationDictionary ("CET" → "Europe/Paris"), else a "GMT+1"-style offset
  // text; nil for anything else.
  static Ref<NSTimeZone> timeZoneWithAbbreviation(const QString& abbreviation);
  static Ref<NSTimeZone> GMT();  // the fixed zone named "GMT"
  static Ref<NSTimeZone> systemTimeZone();
  static void resetSystemTimeZone();
  // The zone calendars and formatters take when given none: the system zone until set.
  // Setting nil restores the system zone.
  static Ref<NSTimeZone> defaultTimeZone();
  static void setDefaultTimeZone(const Ref<NSTimeZone>& timeZone);
  static Ref<NSTimeZone> localTimeZone() { return defaultTimeZone(); }
  // Strings, sorted; canonical tz names only.
  static Ref<NSArray> knownTimeZoneNames();
  // Abbreviation → zone name (strings), the common ones of North America and Europe.
  static Ref<NSDictionary> abbreviationDictionary();
  static QString timeZoneDataVersion();  // "2022e"

  Ref<NSTimeZone> initWithName(const QString& name);  // nil as timeZoneWithName

  QString name() const { return name_; }
  int64_t secondsFromGMT() const;  // now
  int64_t secondsFromGMTForDate(const Ref<NSDate>& date) const;  // nil: now
  QString abbreviation() const;
  QString abbreviationForDate(const Ref<NSDate>& date) const;
  bool isDaylightSavingTime() const;
  bool isDaylightSavingTimeForDate(const Ref<NSDate>& date) const;
  NSTimeInterval daylightSavingTimeOffset() const;
  NSTimeInterval daylightSavingTimeOffsetForDate(const Ref<NSDate>& date) const;
  // The first moment after the date at which the offset changes; nil when none follows.
  Ref<NSDate> nextDaylightSavingTimeTransition() const;
  Ref<NSDate> nextDaylightSavingTimeTransitionAfterDate(const Ref<NSDate>& date) const;
  // The zone's name in the style for the locale (the current locale for nil); QString()
  // when ICU has none.
  QString localizedNameLocale(NSTimeZoneNameStyle style, const Ref<NSLocale>& locale) const;

  bool isEqualToTimeZone(const Ref<NSTimeZone>& other) const;  // false for nil
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // "Europe/Berlin (GMT+1) offset 3600", now.
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSTimeZone*>(this)); }

  // For the platform's own calendars and formatters; never mutate it.
  const icu::TimeZone& icuTimeZone() const { return *zone_; }

protected:
  // Out of line: the ICU zone is only forward-declared here.
  NSTimeZone();
  ~NSTimeZone() override;

private:
  Ref<NSTimeZone> initWithICUZone(std::unique_ptr<icu::TimeZone> zone, const QString& name);

  QString name_;
  std::unique_ptr<icu::TimeZone> zone_;  // never null once initialised
};
