// HBUnitPositionValueType: the four presets and their names, sample texts with the context's
// currency symbol, and names for import and export.
#include "HBFoundation/ValueTypes/HBUnitPositionValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include <gtest/gtest.h>

namespace {

Ref<HBUnitPositionValueType> positionType() {
  return meta<HBUnitPositionValueType>().valueType().as<HBUnitPositionValueType>();
}

ProtoRef<HBValueTypeContext> locality(const char* locale, const QString& symbol) {
  return ProtoRef<HBValueTypeContext>(
      HBLocality::alloc()->initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendar(
          NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(locale)), u"en"_qs, symbol, 0, nullptr));
}

TEST(HBUnitPositionValueType, OffersTheFourPositionsByName) {
  Ref<HBValueGroup> values;
  EXPECT_EQ(positionType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values),
            HBPresetValuesModeExclusive);
  ASSERT_TRUE(values);
  EXPECT_TRUE(values->isImmutable());
  const char* names[] = {"afterAmount", "beforeAmount", "afterAmountWithSpace", "beforeAmountWithSpace"};
  const Ref<NSArray> deep = values->deepValues();
  ASSERT_EQ(deep->count(), 4u);
  for (int32_t position = 0; position < 4; ++position) {
    EXPECT_EQ(deep->objectAtIndex(uint64_t(position)).as<NSNumber>()->intValue(), position);
    EXPECT_EQ(positionType()->unlocalizedNameForValue(NSNumber::numberWithInt(position)).toStdString(),
              names[position]);
  }
  EXPECT_EQ(positionType()->localizationKeyPrefixForContext(nullptr), u"valueType.unitPosition."_qs);
}

TEST(HBUnitPositionValueType, ShowsSampleTextsWithTheContextsCurrencySymbol) {
  struct Row {
    const char* name;
    ProtoRef<HBValueTypeContext> context;
    int32_t position;
    QString text;
  };
  const Row rows[] = {
      {"OwnSymbolAfterWithSpace", locality("en_US", u"CHF"_qs), 2, u"1 CHF"_qs},
      {"OwnSymbolBefore", locality("de_DE", u"£"_qs), 1, u"£1"_qs},
      // A locality without a symbol of its own shows its locale's.
      {"LocaleSymbolEnglish", locality("en_US", QString()), 1, u"$1"_qs},
      {"LocaleSymbolGerman", locality("de_DE", QString()), 2, u"1 €"_qs},
      {"NoContextNoSymbol", nullptr, 3, u" 1"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> formatter = positionType()->formatterForContext(row.context);
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->stringForObjectValue(NSNumber::numberWithInt(row.position)), row.text);
    EXPECT_TRUE(formatter->stringForObjectValue(NSNumber::numberWithInt(4)).isNull());
    Id value;
    EXPECT_FALSE(formatter->getObjectValueForStringError(&value, row.text, nullptr));  // display only
  }
}

TEST(HBUnitPositionValueType, ImportAndExportUseTheNames) {
  const Ref<NSDictionary> options =
      NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}});
  const Ref<NSFormatter> formatter = positionType()->formatterForContextOptionsObjectKeyPath(
      locality("de_DE", u"€"_qs), options, nullptr, QString());
  ASSERT_TRUE(formatter);
  EXPECT_EQ(formatter->stringForObjectValue(NSNumber::numberWithInt(3)), u"beforeAmountWithSpace"_qs);
  Id value;
  ASSERT_TRUE(formatter->getObjectValueForStringError(&value, u"afterAmountWithSpace"_qs, nullptr));
  EXPECT_TRUE(NS::isEqual(value, NSNumber::numberWithInt(2)));
  EXPECT_FALSE(formatter->getObjectValueForStringError(&value, u"besideAmount"_qs, nullptr));
}

}  // namespace
