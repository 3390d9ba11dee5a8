// HBCountryCodeValueType: country names by the context's language (one right to left), codes
// for import and export, names that never read back, and presets in each locale's order.
#include "HBFoundation/ValueTypes/HBCountryCodeValueType.h"

#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBCountryCodeValueType> countryType() {
  return meta<HBCountryCodeValueType>().valueType().as<HBCountryCodeValueType>();
}

ProtoRef<HBValueTypeContext> locality(const char* locale, const char* language) {
  return ProtoRef<HBValueTypeContext>(
      HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), QString::fromUtf8(language)));
}

Ref<NSDictionary> importExport() {
  return NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}});
}

TEST(HBCountryCodeValueType, NamesCountriesInTheContextsLanguageAndNeverReadsNames) {
  struct Row {
    const char* name;
    const char* locale;
    const char* language;
    const char* germany;
  };
  const Row rows[] = {
      {"English", "en_US", "en", "Germany"},
      {"German", "de_DE", "de", "Deutschland"},
      {"LanguageNotLocaleDecides", "en_US", "de", "Deutschland"},
      {"Arabic", "ar_EG", "ar", "ألمانيا"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> formatter = countryType()->formatterForContext(locality(row.locale, row.language));
    ASSERT_TRUE(formatter);
    const QString text = formatter->stringForObjectValue(Id(u"DE"_qs));
    EXPECT_EQ(text.toStdString(), row.germany);
    Id value;
    Ref<NSError> error;
    for (const QString& typed : {text, u"DE"_qs}) {
      EXPECT_FALSE(formatter->getObjectValueForStringError(&value, typed, &error));
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), NSFormattingError);
    }
  }
}

TEST(HBCountryCodeValueType, ImportAndExportUseTheCodeItself) {
  const Ref<NSFormatter> formatter =
      countryType()->formatterForContextOptionsObjectKeyPath(locality("de_DE", "de"), importExport(), nullptr, QString());
  EXPECT_EQ(formatter->stringForObjectValue(Id(u"DE"_qs)), u"DE"_qs);
  for (const char* code : {"DE", "QQ", "Germany"}) {
    SCOPED_TRACE(code);
    Id value;
    ASSERT_TRUE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(code), nullptr));
    EXPECT_TRUE(NS::isEqual(value, Id(QString::fromUtf8(code))));
  }
  Id value = Id(u"DE"_qs);
  EXPECT_TRUE(formatter->getObjectValueForStringError(&value, u""_qs, nullptr));
  EXPECT_FALSE(value);
  EXPECT_EQ(countryType()->valueClass(), NSString::classObject());
}

uint64_t positionOf(const Ref<NSArray>& codes, const char* code) {
  return codes->indexOfObject(Id(QString::fromUtf8(code)));
}

TEST(HBCountryCodeValueType, OffersEveryCodeSortedByNameInTheLocalesOrder) {
  EXPECT_EQ(countryType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
            HBPresetValuesModeExclusive);
  Ref<HBValueGroup> values;
  countryType()->presetValuesModeForContextObjectOptionsValues(locality("de_DE", "de"), nullptr, nullptr, &values);
  ASSERT_TRUE(values);
  const Ref<NSArray> german = values->deepValues();
  EXPECT_EQ(german->count(), NSLocale::ISOCountryCodes()->count());
  // German order puts "Österreich" among the O's, after "Oman" and before "Pakistan".
  EXPECT_LT(positionOf(german, "OM"), positionOf(german, "AT"));
  EXPECT_LT(positionOf(german, "AT"), positionOf(german, "PK"));
  countryType()->presetValuesModeForContextObjectOptionsValues(locality("en_US", "en"), nullptr, nullptr, &values);
  const Ref<NSArray> english = values->deepValues();
  // In English "Austria" comes before "Germany" before "Oman".
  EXPECT_LT(positionOf(english, "AT"), positionOf(english, "DE"));
  EXPECT_LT(positionOf(english, "DE"), positionOf(english, "OM"));
  // For import and export the texts are the codes, sorted as such.
  countryType()->presetValuesModeForContextObjectOptionsValues(locality("en_US", "en"), nullptr, importExport(),
                                                               &values);
  const Ref<NSArray> codes = values->deepValues();
  EXPECT_LT(positionOf(codes, "DE"), positionOf(codes, "OM"));
  EXPECT_LT(positionOf(codes, "AT"), positionOf(codes, "AU"));
}

}  // namespace
