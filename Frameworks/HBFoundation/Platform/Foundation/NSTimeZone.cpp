// NSTimeZone: named and fixed zones, offsets and transitions from ICU's tz data.
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSLocale-Internal.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QRegularExpression>

#include <unicode/basictz.h>
#include <unicode/simpletz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

HB_IMPLEMENT_CLASS(NSTimeZone, NSObject) {
  b.property("name", &NSTimeZone::name);
  b.property("abbreviation", &NSTimeZone::abbreviation);
  b.property("secondsFromGMT", &NSTimeZone::secondsFromGMT);
}

namespace {

using HB::ICU::fromUnicode;
using HB::ICU::toUnicode;
using HB::ICU::udateFromInterval;

constexpr int64_t kMaximumOffset = 18 * 3600;

UDate udateOfDate(const Ref<NSDate>& date) {
  return udateFromInterval(date ? date->timeIntervalSinceReferenceDate() : NSDate::date()->timeIntervalSinceReferenceDate());
}

// The process-wide system and default zones; nil until first read.
struct Zones {
  std::mutex mutex;
  Ref<NSTimeZone> system;
  Ref<NSTimeZone> defaultZone;
};

Zones& zones() {
  static Zones* shared = new Zones;
  return *shared;
}

Ref<NSTimeZone> detectSystemTimeZone() {
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  if (host) host->getID(id);
  Ref<NSTimeZone> zone = host ? NSTimeZone::timeZoneWithName(fromUnicode(id)) : nullptr;
  return zone ? zone : NSTimeZone::GMT();
}

// "GMT", "UTC", "GMT+1", "GMT-0530", "UTC+05:30": the offset in seconds, or false.
bool offsetOfGMTText(const QString& text, int64_t& seconds) {
  static const QRegularExpression form(u"^(?:GMT|UTC)(?:([+-])(\\d{1,2})(?::?(\\d{2}))?)?$"_qs);
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return false;
  if (match.capturedLength(1) == 0) {
    seconds = 0;
    return true;
  }
  const int64_t hours = match.captured(2).toLongLong();
  const int64_t minutes = match.capturedLength(3) ? match.captured(3).toLongLong() : 0;
  if (minutes >= 60) return false;
  seconds = (hours * 3600 + minutes * 60) * (match.captured(1) == u"-"_qs ? -1 : 1);
  return true;
}

}  // namespace

NSTimeZone::NSTimeZone() = default;
NSTimeZone::~NSTimeZone() = default;

Ref<NSTimeZone> NSTimeZone::initWithICUZone(std::unique_ptr<icu::TimeZone> zone, const QString& name) {
  zone_ = std::move(zone);
  name_ = name;
  return this;
}

Ref<NSTimeZone> NSTimeZone::initWithName(const QString& name) {
  if (name.isEmpty()) return nullptr;
  int64_t offset = 0;
  if (offsetOfGMTText(name, offset) && name != u"GMT"_qs && name != u"UTC"_qs) {
    // ICU reads these forms too, but would name the zone "GMT+01:00"; keep the given name.
    if (std::abs(offset) > kMaximumOffset) return nullptr;
    return initWithICUZone(std::make_unique<icu::SimpleTimeZone>(int32_t(offset * 1000), toUnicode(name)), name);
  }
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toUnicode(name)));
  icu::UnicodeString id;
  if (!zone || zone->getID(id) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) return nullptr;
  return initWithICUZone(std::move(zone), name);
}

Ref<NSTimeZone> NSTimeZone::timeZoneWithName(const QString& name) { return alloc()->initWithName(name); }

Ref<NSTimeZone> NSTimeZone::timeZoneForSecondsFromGMT(int64_t seconds) {
  if (std::abs(seconds) > kMaximumOffset) return nullptr;
  QString name = u"GMT"_qs;
  if (seconds != 0) {
    const int64_t magnitude = std::abs(seconds);
    name = NS::stringWithFormat(u"GMT%c%02d%02d"_qs, seconds < 0 ? '-' : '+', int(magnitude / 3600),
                                int(magnitude % 3600 / 60));
  }
  return alloc()->initWithICUZone(std::make_unique<icu::SimpleTimeZone>(int32_t(seconds * 1000), toUnicode(name)),
                                  name);
}

Ref<NSTimeZone> NSTimeZone::timeZoneWithAbbreviation(const QString& abbreviation) {
  const QString name = Boxing<QString>::unbox(abbreviationDictionary()->objectForKey(abbreviation));
  if (!name.isNull()) return timeZoneWithName(name);
  int64_t offset = 0;
  if (!offsetOfGMTText(abbreviation, offset)) return nullptr;
  return timeZoneForSecondsFromGMT(offset);
}

Ref<NSTimeZone> NSTimeZone::GMT() {
  static NSTimeZone* const shared = [] {
    Ref<NSTimeZone> zone = timeZoneForSecondsFromGMT(0);
    zone->retain();  // immortal
    return zone.get();
  }();
  return shared;
}

Ref<NSTimeZone> NSTimeZone::systemTimeZone() {
  Zones& shared = zones();
  {
    std::lock_guard lock(shared.mutex);
    if (shared.system) return shared.system;
  }
  Ref<NSTimeZone> detected = detectSystemTimeZone();  // outside the lock: it makes zones
  std::lock_guard lock(shared.mutex);
  if (!shared.system) shared.system = detected;
  return shared.system;
}

void NSTimeZone::resetSystemTimeZone() {
  Ref<NSTimeZone> detected = detectSystemTimeZone();
  Ref<NSTimeZone> previous;
  {
    std::lock_guard lock(zones().mutex);
    previous = zones().system;
    zones().system = detected;
  }
  if (previous && !previous->isEqualToTimeZone(detected)) {
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(NSSystemTimeZoneDidChangeNotification, nullptr);
  }
}

Ref<NSTimeZone> NSTimeZone::defaultTimeZone() {
  {
    std::lock_guard lock(zones().mutex);
    if (zones().defaultZone) return zones().defaultZone;
  }
  return systemTimeZone();
}

void NSTimeZone::setDefaultTimeZone(const Ref<NSTimeZone>& timeZone) {
  std::lock_guard lock(zones().mutex);
  zones().defaultZone = timeZone;
}

Ref<NSArray> NSTimeZone::knownTimeZoneNames() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> ids(
      icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
  std::vector<QString> names;
  if (U_SUCCESS(status) && ids) {
    while (const icu::UnicodeString* id = ids->snext(status)) {
      if (U_FAILURE(status)) break;
      names.push_back(fromUnicode(*id));
    }
  }
  std::sort(names.begin(), names.end());
  return NSArray::arrayWithVector(std::vector<Id>(names.begin(), names.end()));
}

Ref<NSDictionary> NSTimeZone::abbreviationDictionary() {
  static NSDictionary* const shared = [] {
    const char16_t* const pairs[][2] = {
        {u"ADT", u"America/Halifax"},   {u"AKDT", u"America/Juneau"},     {u"AKST", u"America/Juneau"},
        {u"ART", u"America/Argentina/Buenos_Aires"},                      {u"AST", u"America/Halifax"},
        {u"BDT", u"Asia/Dhaka"},        {u"BRST", u"America/Sao_Paulo"},  {u"BRT", u"America/Sao_Paulo"},
        {u"BST", u"Europe/London"},     {u"CAT", u"Africa/Harare"},       {u"CDT", u"America/Chicago"},
        {u"CEST", u"Europe/Paris"},     {u"CET", u"Europe/Paris"},        {u"CLST", u"America/Santiago"},
        {u"CLT", u"America/Santiago"},  {u"COT", u"America/Bogota"},      {u"CST", u"America/Chicago"},
        {u"EAT", u"Africa/Addis_Ababa"}, {u"EDT", u"America/New_York"},   {u"EEST", u"Europe/Athens"},
        {u"EET", u"Europe/Athens"},     {u"EST", u"America/New_York"},    {u"GMT", u"GMT"},
        {u"GST", u"Asia/Dubai"},        {u"HKT", u"Asia/Hong_Kong"},      {u"HST", u"Pacific/Honolulu"},
        {u"ICT", u"Asia/Bangkok"},      {u"IRST", u"Asia/Tehran"},        {u"IST", u"Asia/Kolkata"},
        {u"JST", u"Asia/Tokyo"},        {u"KST", u"Asia/Seoul"},          {u"MDT", u"America/Denver"},
        {u"MSD", u"Europe/Moscow"},     {u"MSK", u"Europe/Moscow"},       {u"MST", u"America/Phoenix"},
        {u"NZDT", u"Pacific/Auckland"}, {u"NZST", u"Pacific/Auckland"},   {u"PDT", u"America/Los_Angeles"},
        {u"PET", u"America/Lima"},      {u"PHT", u"Asia/Manila"},         {u"PKT", u"Asia/Karachi"},
        {u"PST", u"America/Los_Angeles"}, {u"SGT", u"Asia/Singapore"},    {u"UTC", u"UTC"},
        {u"WAT", u"Africa/Lagos"},      {u"WEST", u"Europe/Lisbon"},      {u"WET", u"Europe/Lisbon"},
        {u"WIT", u"Asia/Jakarta"},
    };
    std::vector<Id> keys, values;
    for (const auto& pair : pairs) {
      keys.push_back(Id(QString::fromUtf16(pair[0])));
      values.push_back(Id(QString::fromUtf16(pair[1])));
    }
    Ref<NSDictionary> dictionary = NSDictionary::dictionaryWithObjectsForKeys(NSArray::arrayWithVector(values),
                                                                              NSArray::arrayWithVector(keys));
    dictionary->retain();  // immortal
    return dictionary.get();
  }();
  return shared;
}

QString NSTimeZone::timeZoneDataVersion() {
  UErrorCode status = U_ZERO_ERROR;
  const char* version = icu::TimeZone::getTZDataVersion(status);
  return U_SUCCESS(status) ? QString::fromLatin1(version) : QString();
}

int64_t NSTimeZone::secondsFromGMT() const { return secondsFromGMTForDate(nullptr); }

int64_t NSTimeZone::secondsFromGMTForDate(const Ref<NSDate>& date) const {
  UErrorCode status = U_ZERO_ERROR;
  int32_t raw = 0, dst = 0;
  zone_->getOffset(udateOfDate(date), false, raw, dst, status);
  return U_SUCCESS(status) ? int64_t(raw + dst) / 1000 : 0;
}

QString NSTimeZone::abbreviation() const { return abbreviationForDate(nullptr); }

QString NSTimeZone::abbreviationForDate(const Ref<NSDate>& date) const {
  // ICU's short specific name is "GMT+1" where English has no common abbreviation, as
  // the platform answers.
  icu::UnicodeString name;
  zone_->getDisplayName(isDaylightSavingTimeForDate(date), icu::TimeZone::SHORT, icu::Locale("en_US"), name);
  return fromUnicode(name);
}

bool NSTimeZone::isDaylightSavingTime() const { return isDaylightSavingTimeForDate(nullptr); }

bool NSTimeZone::isDaylightSavingTimeForDate(const Ref<NSDate>& date) const {
  return daylightSavingTimeOffsetForDate(date) != 0;
}

NSTimeInterval NSTimeZone::daylightSavingTimeOffset() const { return daylightSavingTimeOffsetForDate(nullptr); }

NSTimeInterval NSTimeZone::daylightSavingTimeOffsetForDate(const Ref<NSDate>& date) const {
  UErrorCode status = U_ZERO_ERROR;
  int32_t raw = 0, dst = 0;
  zone_->getOffset(udateOfDate(date), false, raw, dst, status);
  return U_SUCCESS(status) ? dst / 1000.0 : 0;
}

Ref<NSDate> NSTimeZone::nextDaylightSavingTimeTransition() const {
  return nextDaylightSavingTimeTransitionAfterDate(NSDate::date());
}

Ref<NSDate> NSTimeZone::nextDaylightSavingTimeTransitionAfterDate(const Ref<NSDate>& date) const {
  const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(zone_.get());
  if (!basic) return nullptr;
  UDate from = udateOfDate(date);
  // ICU also reports transitions that only rename a zone; skip those that keep the offset.
  for (int step = 0; step < 64; ++step) {
    icu::TimeZoneTransition transition;
    if (!basic->getNextTransition(from, false, transition)) return nullptr;
    const icu::TimeZoneRule* before = transition.getFrom();
    const icu::TimeZoneRule* after = transition.getTo();
    if (!before || !after || before->getRawOffset() + before->getDSTSavings() != after->getRawOffset() + after->getDSTSavings()) {
      return NSDate::dateWithTimeIntervalSinceReferenceDate(HB::ICU::intervalFromUDate(transition.getTime()));
    }
    from = transition.getTime();
  }
  return nullptr;
}

QString NSTimeZone::localizedNameLocale(NSTimeZoneNameStyle style, const Ref<NSLocale>& locale) const {
  const icu::Locale icuLocale = locale ? locale->icuLocale() : icu::Locale::getDefault();
  bool daylight = false;
  icu::TimeZone::EDisplayType type = icu::TimeZone::LONG;
  switch (style) {
    case NSTimeZoneNameStyleStandard: break;
    case NSTimeZoneNameStyleShortStandard: type = icu::TimeZone::SHORT; break;
    case NSTimeZoneNameStyleDaylightSaving: daylight = true; break;
    case NSTimeZoneNameStyleShortDaylightSaving: daylight = true; type = icu::TimeZone::SHORT; break;
    case NSTimeZoneNameStyleGeneric: type = icu::TimeZone::LONG_GENERIC; break;
    case NSTimeZoneNameStyleShortGeneric: type = icu::TimeZone::GENERIC_LOCATION; break;
    default: return QString();
  }
  icu::UnicodeString name;
  zone_->getDisplayName(daylight, type, icuLocale, name);
  return name.isEmpty() ? QString() : fromUnicode(name);
}

bool NSTimeZone::isEqualToTimeZone(const Ref<NSTimeZone>& other) const { return other && isEqual(other.get()); }

bool NSTimeZone::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* zone = dynamic_cast<const NSTimeZone*>(other);
  return zone && zone->name_ == name_ && zone->zone_->hasSameRules(*zone_);
}

uint64_t NSTimeZone::hash() const { return qHash(name_, 0); }

QString NSTimeZone::description() const {
  return NS::stringWithFormat(u"%@ (%@) offset %ld%@"_qs, name_, abbreviation(), long(secondsFromGMT()),
                              isDaylightSavingTime() ? u" (Daylight)"_qs : u""_qs);
}
