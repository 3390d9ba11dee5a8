// HBTimeZoneValueType: the known zones as presets and the one form of zone names, with the
// names of no zone.
#include "HBFoundation/ValueTypes/HBTimeZoneValueType.h"

#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBTimeZoneValueType> zoneType() { return meta<HBTimeZoneValueType>().valueType().as<HBTimeZoneValueType>(); }

TEST(HBTimeZoneValueType, OffersTheKnownZonesInThePlatformsOrder) {
  EXPECT_EQ(zoneType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
            HBPresetValuesModeExclusive);
  Ref<HBValueGroup> values;
  zoneType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values);
  ASSERT_TRUE(values);
  const Ref<NSArray> zones = values->deepValues();
  const Ref<NSArray> names = NSTimeZone::knownTimeZoneNames();
  ASSERT_EQ(zones->count(), names->count());
  for (uint64_t i = 0; i < zones->count(); ++i) {
    const Ref<NSTimeZone> zone = zones->objectAtIndex(i).as<NSTimeZone>();
    ASSERT_TRUE(zone);
    EXPECT_TRUE(NS::isEqual(Id(zone->name()), names->objectAtIndex(i)));
  }
  EXPECT_EQ(zoneType()->valueClass(), NSTimeZone::classObject());
}

TEST(HBTimeZoneValueType, WritesAndReadsNamesInEveryLanguageAndForm) {
  struct Row {
    const char* name;
    const char* locale;
    const char* language;
    bool forImportExport;
  };
  const Row rows[] = {
      {"English", "en_US", "en", false},
      {"German", "de_DE", "de", false},
      {"Arabic", "ar_EG", "ar", false},
      {"Export", "de_DE", "de", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> formatter = zoneType()->formatterForContextOptionsObjectKeyPath(
        ProtoRef<HBValueTypeContext>(
            HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(row.locale), QString::fromUtf8(row.language))),
        row.forImportExport ? NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}})
                            : nullptr,
        nullptr, QString());
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->stringForObjectValue(NSTimeZone::timeZoneWithName(u"Europe/Berlin"_qs)), u"Europe/Berlin"_qs);
    EXPECT_EQ(formatter->stringForObjectValue(NSTimeZone::GMT()), u"GMT"_qs);
    EXPECT_TRUE(formatter->stringForObjectValue(nullptr).isEmpty());
    struct Parse {
      const char* text;
      const char* zone;  // nullptr: no value
    };
    const Parse parses[] = {
        {"Europe/Berlin", "Europe/Berlin"}, {"Asia/Jerusalem", "Asia/Jerusalem"}, {"GMT", "GMT"},
        {"europe/berlin", nullptr},  // names are case-sensitive
        {"Mars/Olympus", nullptr},       {"", nullptr},
    };
    for (const Parse& parse : parses) {
      SCOPED_TRACE(parse.text);
      Id value = NSTimeZone::GMT();
      ASSERT_TRUE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(parse.text), nullptr));
      if (!parse.zone) {
        EXPECT_FALSE(value);
        continue;
      }
      EXPECT_TRUE(NS::isEqual(value, NSTimeZone::timeZoneWithName(QString::fromUtf8(parse.zone))));
    }
  }
}

}  // namespace
