// NSLocale: identifier parts, conventions per locale, display names (a right-to-left locale
// included), the ISO lists and the language direction.
#include "HBFoundation/Platform/Foundation/NSLocale.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

Ref<NSLocale> locale(const char* identifier) { return NSLocale::localeWithLocaleIdentifier(text(identifier)); }

TEST(NSLocale, SplitsIdentifiersIntoParts) {
  struct Row {
    const char* identifier;
    const char* language;
    const char* country;  // nullptr: none
    const char* script;   // nullptr: none
  };
  const Row rows[] = {
      {"en_US", "en", "US", nullptr},
      {"en-US", "en", "US", nullptr},  // the language-tag spelling reads the same
      {"zh_Hans_CN", "zh", "CN", "Hans"},
      {"de", "de", nullptr, nullptr},
      {"", "", nullptr, nullptr},  // the root locale
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identifier);
    const Ref<NSLocale> l = locale(row.identifier);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->localeIdentifier(), text(row.identifier));  // kept as given
    EXPECT_EQ(l->languageCode(), text(row.language));
    EXPECT_EQ(l->countryCode(), text(row.country));
    EXPECT_EQ(l->countryCode().isNull(), row.country == nullptr);
    EXPECT_EQ(l->scriptCode(), text(row.script));
  }
}

TEST(NSLocale, ConventionsFollowTheLocale) {
  struct Row {
    const char* identifier;
    const char* decimal;
    const char* grouping;
    const char* currencySymbol;
    const char* currencyCode;
    bool metric;
    const char* measurement;
  };
  const Row rows[] = {
      {"en_US", ".", ",", "$", "USD", false, "U.S."},
      {"de_DE", ",", ".", "€", "EUR", true, "Metric"},
      {"en_GB", ".", ",", "£", "GBP", true, "U.K."},
      {"de_CH", ".", "’", "CHF", "CHF", true, "Metric"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.identifier);
    const Ref<NSLocale> l = locale(row.identifier);
    EXPECT_EQ(l->decimalSeparator(), text(row.decimal));
    EXPECT_EQ(l->groupingSeparator(), text(row.grouping));
    EXPECT_EQ(l->currencySymbol(), text(row.currencySymbol));
    EXPECT_EQ(l->currencyCode(), text(row.currencyCode));
    EXPECT_EQ(l->usesMetricSystem(), row.metric);
    EXPECT_EQ(l->measurementSystem(), text(row.measurement));
    // objectForKey answers the same values under the platform's keys.
    EXPECT_TRUE(NS::isEqual(l->objectForKey(NSLocaleDecimalSeparator), Id(text(row.decimal))));
    EXPECT_TRUE(NS::isEqual(l->objectForKey(NSLocaleCurrencyCode), Id(text(row.currencyCode))));
    EXPECT_TRUE(NS::isEqual(l->objectForKey(NSLocaleUsesMetricSystem), NSNumber::numberWithBool(row.metric)));
  }
}

TEST(NSLocale, ObjectForKeyAnswersNilForWhatIsAbsent) {
  const Ref<NSLocale> german = locale("de");
  EXPECT_FALSE(german->objectForKey(NSLocaleCountryCode));
  EXPECT_FALSE(german->objectForKey(NSLocaleCurrencyCode));  // a language alone has no currency
  EXPECT_FALSE(german->objectForKey(u"no such key"_qs));
  EXPECT_TRUE(NS::isEqual(german->objectForKey(NSLocaleLanguageCode), Id(u"de"_qs)));
  const Ref<NSCalendar> calendar = german->objectForKey(NSLocaleCalendar).as<NSCalendar>();
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->calendarIdentifier(), NSCalendarIdentifierGregorian);
  EXPECT_EQ(locale("en_US@calendar=iso8601")->calendarIdentifier(), NSCalendarIdentifierISO8601);
  EXPECT_EQ(locale("th_TH")->calendarIdentifier(), NSCalendarIdentifierBuddhist);
}

TEST(NSLocale, DisplayNamesInTheLocalesLanguage) {
  struct Row {
    const char* name;
    const char* displayLocale;
    const char* key;
    const char* value;
    const char* expected;  // nullptr: no name
  };
  const Row rows[] = {
      {"LanguageInEnglish", "en_US", "language", "de", "German"},
      {"LanguageInGerman", "de_DE", "language", "en", "Englisch"},
      {"LanguageInArabic", "ar", "language", "de", "الألمانية"},
      {"LanguageInHebrew", "he", "language", "de", "גרמנית"},
      {"CountryInEnglish", "en_US", "country", "DE", "Germany"},
      {"CountryInArabic", "ar", "country", "DE", "ألمانيا"},
      {"CountryInHebrew", "he", "country", "FR", "צרפת"},
      {"LocaleInEnglish", "en_US", "identifier", "de_DE", "German (Germany)"},
      {"LocaleInGerman", "de_DE", "identifier", "fr_CH", "Französisch (Schweiz)"},
      {"CurrencyInEnglish", "en_US", "currency", "EUR", "Euro"},
      {"CurrencyInGerman", "de_DE", "currency", "USD", "US-Dollar"},
      {"ScriptInEnglish", "en_US", "script", "Cyrl", "Cyrillic"},
      {"UnknownLanguage", "en_US", "language", "qq", nullptr},
      {"UnknownCountry", "en_US", "country", "QQ", nullptr},
      {"UnknownCurrency", "en_US", "currency", "QQQ", nullptr},
      {"NotACurrencyCode", "en_US", "currency", "EURO", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSLocale> l = locale(row.displayLocale);
    const QString key = text(row.key), value = text(row.value);
    QString direct, byKey;
    if (key == u"language"_qs) {
      direct = l->localizedStringForLanguageCode(value);
      byKey = l->displayNameForKeyValue(NSLocaleLanguageCode, value);
    } else if (key == u"country"_qs) {
      direct = l->localizedStringForCountryCode(value);
      byKey = l->displayNameForKeyValue(NSLocaleCountryCode, value);
    } else if (key == u"identifier"_qs) {
      direct = l->localizedStringForLocaleIdentifier(value);
      byKey = l->displayNameForKeyValue(NSLocaleIdentifier, value);
    } else if (key == u"currency"_qs) {
      direct = l->localizedStringForCurrencyCode(value);
      byKey = l->displayNameForKeyValue(NSLocaleCurrencyCode, value);
    } else {
      direct = l->localizedStringForScriptCode(value);
      byKey = l->displayNameForKeyValue(NSLocaleScriptCode, value);
    }
    EXPECT_EQ(direct.toStdString(), text(row.expected).toStdString());
    EXPECT_EQ(direct.isNull(), row.expected == nullptr);
    EXPECT_EQ(byKey, direct);
  }
  EXPECT_TRUE(locale("en_US")->displayNameForKeyValue(u"no such key"_qs, Id(u"de"_qs)).isNull());
  EXPECT_TRUE(locale("en_US")->displayNameForKeyValue(NSLocaleLanguageCode, nullptr).isNull());
}

TEST(NSLocale, CharacterDirectionOfLanguages) {
  struct Row {
    const char* language;
    NSLocaleLanguageDirection direction;
  };
  const Row rows[] = {
      {"ar", NSLocaleLanguageDirectionRightToLeft}, {"he", NSLocaleLanguageDirectionRightToLeft},
      {"fa", NSLocaleLanguageDirectionRightToLeft}, {"en", NSLocaleLanguageDirectionLeftToRight},
      {"de", NSLocaleLanguageDirectionLeftToRight}, {"", NSLocaleLanguageDirectionUnknown},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    EXPECT_EQ(NSLocale::characterDirectionForLanguage(text(row.language)), row.direction);
  }
  EXPECT_EQ(NSLocale::lineDirectionForLanguage(u"ar"_qs), NSLocaleLanguageDirectionTopToBottom);
}

TEST(NSLocale, CanonicalIdentifiers) {
  struct Row {
    const char* given;
    const char* locale;
    const char* language;
  };
  const Row rows[] = {
      {"en-us", "en_US", "en-US"},
      {"de_DE", "de_DE", "de-DE"},
      {"de_DE@collation=phonebook", "de_DE@collation=phonebook", "de-DE-u-co-phonebk"},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(NSLocale::canonicalLocaleIdentifierFromString(text(row.given)), text(row.locale));
    EXPECT_EQ(NSLocale::canonicalLanguageIdentifierFromString(text(row.given)), text(row.language));
  }
}

TEST(NSLocale, ISOListsAndAvailableLocales) {
  EXPECT_TRUE(NSLocale::ISOLanguageCodes()->containsObject(Id(u"de"_qs)));
  EXPECT_TRUE(NSLocale::ISOCountryCodes()->containsObject(Id(u"DE"_qs)));
  EXPECT_TRUE(NSLocale::availableLocaleIdentifiers()->containsObject(Id(u"de_DE"_qs)));
  EXPECT_TRUE(NSLocale::availableLocaleIdentifiers()->containsObject(Id(u"ar"_qs)));
  // The Deutsche Mark is an ISO currency but no longer a common one.
  EXPECT_TRUE(NSLocale::ISOCurrencyCodes()->containsObject(Id(u"DEM"_qs)));
  EXPECT_TRUE(NSLocale::commonISOCurrencyCodes()->containsObject(Id(u"EUR"_qs)));
  EXPECT_FALSE(NSLocale::commonISOCurrencyCodes()->containsObject(Id(u"DEM"_qs)));
}

TEST(NSLocale, CurrentLocaleIsTheProcessDefaultAndLocalesAreValues) {
  EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), u"en_US"_qs);  // the tests' ICU default
  EXPECT_EQ(NSLocale::systemLocale()->localeIdentifier(), u""_qs);
  const Ref<NSLocale> a = locale("de_DE"), b = locale("de_DE");
  EXPECT_TRUE(a->isEqual(b.get()));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(a->isEqual(locale("de_AT").get()));
  EXPECT_FALSE(locale("en-US")->isEqual(locale("en_US").get()));  // identifiers differ, as on the platform
  EXPECT_EQ(a->copy().get(), a.get());
}

}  // namespace
