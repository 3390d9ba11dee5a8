// HBLocaleValueType: locale names in left-to-right and right-to-left languages, identifiers
// for import and export, display names that never read back, and the sorted presets.
#include "HBFoundation/ValueTypes/HBLocaleValueType.h"

#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBLocaleValueType> localeType() { return meta<HBLocaleValueType>().valueType().as<HBLocaleValueType>(); }

ProtoRef<HBValueTypeContext> locality(const char* locale, const char* language) {
  return ProtoRef<HBValueTypeContext>(
      HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), QString::fromUtf8(language)));
}

Ref<NSDictionary> importExport() {
  return NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}});
}

Ref<NSLocale> locale(const char* identifier) { return NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(identifier)); }

TEST(HBLocaleValueType, ShowsLocalesByNameInTheContextsLanguageAndNeverReadsNames) {
  struct Row {
    const char* name;
    const char* locale;
    const char* language;
    const char* text;  // of de_DE
  };
  const Row rows[] = {
      {"English", "en_US", "en", "German (Germany)"},
      {"German", "de_DE", "de", "Deutsch (Deutschland)"},
      {"GermanLanguageInAnEnglishLocale", "en_US", "de", "Deutsch (Deutschland)"},
      {"Hebrew", "he_IL", "he", "גרמנית (גרמניה)"},
      {"NonLocalizedIsEnglish", "en_US", "NonLocalized", "German (Germany)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> formatter = localeType()->formatterForContext(locality(row.locale, row.language));
    ASSERT_TRUE(formatter);
    const QString text = formatter->stringForObjectValue(locale("de_DE"));
    EXPECT_EQ(text.toStdString(), row.text);
    Id value;
    Ref<NSError> error;
    EXPECT_FALSE(formatter->getObjectValueForStringError(&value, text, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFormattingError);
    EXPECT_TRUE(formatter->stringForObjectValue(nullptr).isEmpty());
  }
}

TEST(HBLocaleValueType, ImportAndExportUseTheIdentifier) {
  const Ref<NSFormatter> formatter =
      localeType()->formatterForContextOptionsObjectKeyPath(locality("de_DE", "de"), importExport(), nullptr, QString());
  ASSERT_TRUE(formatter);
  EXPECT_EQ(formatter->stringForObjectValue(locale("de_DE")), u"de_DE"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(locale("sr-Latn-RS")), u"sr-Latn-RS"_qs);
  for (const char* identifier : {"de_DE", "ar_EG", "xx_YY"}) {  // any identifier makes a locale
    SCOPED_TRACE(identifier);
    Id value;
    ASSERT_TRUE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(identifier), nullptr));
    EXPECT_TRUE(NS::isEqual(value, locale(identifier)));
  }
  Id value = locale("de_DE");
  EXPECT_TRUE(formatter->getObjectValueForStringError(&value, QString(), nullptr));
  EXPECT_FALSE(value);  // what no value writes reads back as no value
  EXPECT_EQ(localeType()->valueClass(), NSLocale::classObject());
}

TEST(HBLocaleValueType, OffersEveryLocaleSortedByNameIgnoringCase) {
  EXPECT_EQ(localeType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
            HBPresetValuesModeExclusive);
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    const ProtoRef<HBValueTypeContext> context = locality("en_US", language);
    Ref<HBValueGroup> values;
    EXPECT_EQ(localeType()->presetValuesModeForContextObjectOptionsValues(context, nullptr, nullptr, &values),
              HBPresetValuesModeExclusive);
    ASSERT_TRUE(values);
    const Ref<NSArray> locales = values->deepValues();
    EXPECT_EQ(locales->count(), NSLocale::availableLocaleIdentifiers()->count());
    const Ref<NSFormatter> names = localeType()->formatterForContext(context);
    QString previous;
    for (const Id& value : *locales) {
      ASSERT_TRUE(value.as<NSLocale>());
      const QString name = names->stringForObjectValue(value);
      EXPECT_NE(NS::caseInsensitiveCompare(previous, name), NSOrderedDescending) << previous.toStdString() << " > "
                                                                                 << name.toStdString();
      previous = name;
    }
  }
}

}  // namespace
