// HBDurationUnitValueType: the units offered with and without "none", singular and plural
// names, capitalisation by language and form, and the cache key.
#include "HBFoundation/ValueTypes/HBDurationUnitValueType.h"

#include "HBFoundation/ValueTypes/HBDurationUnit.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBDurationUnitValueType> unitType(bool plural, bool includesNoUnit) {
  return HBDurationUnitValueType::alloc()->initWithUsesPluralFormIncludesNoUnit(plural, includesNoUnit);
}

ProtoRef<HBValueTypeContext> locality(const QString& locale, const QString& language) {
  return ProtoRef<HBValueTypeContext>(HBLocality::alloc()->initWithLocaleIdentifierLanguage(locale, language));
}

Ref<NSDictionary> importExport() {
  return NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}});
}

QStringList strings(const Ref<NSArray>& array) {
  QStringList list;
  for (const Id& element : *array) list << NS::description(element);
  return list;
}

TEST(HBDurationUnitValueType, OffersEightUnitsOrNineWithNone) {
  for (const bool includesNoUnit : {false, true}) {
    SCOPED_TRACE(includesNoUnit ? "with none" : "without none");
    const Ref<HBDurationUnitValueType> type = unitType(false, includesNoUnit);
    EXPECT_EQ(type->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
              HBPresetValuesModeExclusive);
    Ref<HBValueGroup> values;
    EXPECT_EQ(type->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values),
              HBPresetValuesModeExclusive);
    ASSERT_TRUE(values);
    const Ref<NSArray> deep = values->deepValues();
    const int64_t first = includesNoUnit ? 0 : 1;
    ASSERT_EQ(deep->count(), uint64_t(9 - first));
    for (uint64_t i = 0; i < deep->count(); ++i) {
      EXPECT_EQ(deep->objectAtIndex(i).as<NSNumber>()->longLongValue(), first + int64_t(i));
    }
    EXPECT_EQ(type->unlocalizedNameForValue(NSNumber::numberWithInt(HBDurationUnitDay)), u"day"_qs);
    Id none;
    EXPECT_EQ(type->valueForUnlocalizedName(&none, u"none"_qs), includesNoUnit);
  }
  EXPECT_EQ(strings(unitType(true, true)->unlocalizedValueNamesForContext(nullptr)),
            QStringList({"none", "seconds", "minutes", "hours", "days", "weeks", "months", "quarters", "years"}));
  EXPECT_EQ(strings(unitType(false, false)->unlocalizedValueNamesForContext(nullptr)),
            QStringList({"second", "minute", "hour", "day", "week", "month", "quarter", "year"}));
  EXPECT_EQ(unitType(false, false)->localizationKeyPrefixForContext(nullptr), u"valueType.durationUnit."_qs);
}

TEST(HBDurationUnitValueType, SharedInstanceHasNeitherFlag) {
  const Ref<HBDurationUnitValueType> shared = meta<HBDurationUnitValueType>().valueType().as<HBDurationUnitValueType>();
  ASSERT_TRUE(shared);
  EXPECT_FALSE(shared->usesPluralForm());
  EXPECT_FALSE(shared->includesNoUnit());
}

// Texts of the unit "days"/"day" (4) and what they read back as, by language and form.
TEST(HBDurationUnitValueType, FormatsAndParsesByLanguageAndForm) {
  struct Row {
    const char* name;
    const char* locale;
    const char* language;
    bool plural;
    bool forImportExport;
    const char* text;           // of the unit 4
    const char* typedTexts[3];  // each reads back as 4
  };
  const Row rows[] = {
      {"EnglishDisplayCapitalises", "en_US", "en", false, false, "Day", {"Day", "day", nullptr}},
      {"EnglishPlural", "en_US", "en", true, false, "Days", {"Days", "days", nullptr}},
      {"EnglishExportKeepsTheName", "en_US", "en", true, true, "days", {"days", nullptr, nullptr}},
      {"GermanDisplay", "de_DE", "de", true, false, "Tage", {"Tage", "tage", "days"}},
      {"GermanSingular", "de_DE", "de", false, false, "Tag", {"Tag", "day", nullptr}},
      {"GermanExport", "de_DE", "de", true, true, "days", {"days", nullptr, nullptr}},
      {"NonLocalizedNeverCapitalises", "en_US", "NonLocalized", true, false, "days", {"days", nullptr, nullptr}},
      // No Hebrew texts: the English names, as the framework's fallback localisation gives them.
      {"HebrewFallsBackToEnglish", "he_IL", "he", true, false, "Days", {"Days", nullptr, nullptr}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> formatter = unitType(row.plural, true)->formatterForContextOptionsObjectKeyPath(
        locality(QString::fromUtf8(row.locale), QString::fromUtf8(row.language)),
        row.forImportExport ? importExport() : nullptr, nullptr, QString());
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->stringForObjectValue(NSNumber::numberWithInt(HBDurationUnitDay)).toStdString(), row.text);
    for (const char* typed : row.typedTexts) {
      if (!typed) continue;
      SCOPED_TRACE(typed);
      Id value;
      ASSERT_TRUE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(typed), nullptr));
      EXPECT_TRUE(NS::isEqual(value, NSNumber::numberWithInt(HBDurationUnitDay)));
    }
    Ref<NSError> error;
    Id value;
    EXPECT_FALSE(formatter->getObjectValueForStringError(&value, u"fortnights"_qs, &error));
    EXPECT_TRUE(error);
  }
}

TEST(HBDurationUnitValueType, CacheKeyTellsFlagsAndOptionsApart) {
  const auto key = [](bool plural, bool includesNoUnit, const Ref<NSDictionary>& options) {
    return unitType(plural, includesNoUnit)->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, options, nullptr,
                                                                                             QString());
  };
  EXPECT_TRUE(NS::isEqual(key(true, false, nullptr), key(true, false, nullptr)));
  EXPECT_EQ(key(true, false, nullptr).as<NSArray>()->count(), 4u);
  EXPECT_FALSE(NS::isEqual(key(true, false, nullptr), key(false, false, nullptr)));
  EXPECT_FALSE(NS::isEqual(key(true, false, nullptr), key(true, true, nullptr)));
  EXPECT_FALSE(NS::isEqual(key(true, false, nullptr), key(true, false, importExport())));
}

}  // namespace
