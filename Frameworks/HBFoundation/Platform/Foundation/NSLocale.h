// NSLocale: a locale (language, region, script and keywords) and its conventions, over ICU.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

class NSArray;
class NSCalendar;

// Keys of objectForKey and displayNameForKeyValue. Only the names matter to callers; the
// values are this layer's own.
HB_STRING_CONSTANT(NSLocaleIdentifier, "kCFLocaleIdentifierKey");
HB_STRING_CONSTANT(NSLocaleLanguageCode, "kCFLocaleLanguageCodeKey");
HB_STRING_CONSTANT(NSLocaleCountryCode, "kCFLocaleCountryCodeKey");
HB_STRING_CONSTANT(NSLocaleScriptCode, "kCFLocaleScriptCodeKey");
HB_STRING_CONSTANT(NSLocaleVariantCode, "kCFLocaleVariantCodeKey");
HB_STRING_CONSTANT(NSLocaleCalendar, "kCFLocaleCalendarKey");
HB_STRING_CONSTANT(NSLocaleCollationIdentifier, "collation");
HB_STRING_CONSTANT(NSLocaleUsesMetricSystem, "kCFLocaleUsesMetricSystemKey");
HB_STRING_CONSTANT(NSLocaleMeasurementSystem, "kCFLocaleMeasurementSystemKey");
HB_STRING_CONSTANT(NSLocaleDecimalSeparator, "kCFLocaleDecimalSeparatorKey");
HB_STRING_CONSTANT(NSLocaleGroupingSeparator, "kCFLocaleGroupingSeparatorKey");
HB_STRING_CONSTANT(NSLocaleCurrencySymbol, "kCFLocaleCurrencySymbolKey");
HB_STRING_CONSTANT(NSLocaleCurrencyCode, "currency");
HB_STRING_CONSTANT(NSLocaleQuotationBeginDelimiterKey, "kCFLocaleQuotationBeginDelimiterKey");
HB_STRING_CONSTANT(NSLocaleQuotationEndDelimiterKey, "kCFLocaleQuotationEndDelimiterKey");

// Posted when the current locale changes; nothing posts it yet (the current locale follows
// the process's ICU default, which changes only when a program sets it).
HB_STRING_CONSTANT(NSCurrentLocaleDidChangeNotification, "kCFLocaleCurrentLocaleDidChangeNotification");

enum NSLocaleLanguageDirection : uint64_t {
  NSLocaleLanguageDirectionUnknown = 0,
  NSLocaleLanguageDirectionLeftToRight = 1,
  NSLocaleLanguageDirectionRightToLeft = 2,
  NSLocaleLanguageDirectionTopToBottom = 3,
  NSLocaleLanguageDirectionBottomToTop = 4,
};

// Immutable; any thread may share one. The identifier is kept as given ("en-US" stays
// "en-US", as on the platform), and ICU reads it in canonical form, so "en-US" and "en_US"
// behave alike but are not equal. Equality and hash by identifier. Answers that do not exist
// for a locale (no country, an unknown code) are QString() / nil. Departures from the
// platform: the current locale is ICU's default locale (from LANG, or what a program sets;
// tests: "en_US") and is read anew on every call, so autoupdatingCurrentLocale is the same;
// there are no user overrides of separators or calendar.
class NSLocale : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSLocale, NSObject)
public:
  static Ref<NSLocale> localeWithLocaleIdentifier(const QString& identifier);
  static Ref<NSLocale> currentLocale();
  static Ref<NSLocale> autoupdatingCurrentLocale() { return currentLocale(); }
  // The root locale: identifier "", neutral conventions.
  static Ref<NSLocale> systemLocale();

  // A null identifier is taken as "" (the root locale); never nil.
  Ref<NSLocale> initWithLocaleIdentifier(const QString& identifier);

  QString localeIdentifier() const { return identifier_; }
  QString languageCode() const;  // "en"; "" for the root locale
  QString countryCode() const;   // "US"; QString() when the identifier has none
  QString scriptCode() const;    // "Hans"; QString() when none
  QString variantCode() const;   // QString() when none
  // The identifier of the locale's calendar (NSCalendarIdentifierGregorian unless the
  // identifier's "calendar" keyword or the region says otherwise) and a new calendar of it
  // with this locale.
  QString calendarIdentifier() const;
  Ref<NSCalendar> calendar() const;
  QString collationIdentifier() const;  // the "collation" keyword; QString() when none
  QString decimalSeparator() const;
  QString groupingSeparator() const;
  QString currencySymbol() const;  // "$", "€"; "¤" when the locale has no currency
  QString currencyCode() const;    // "USD"; QString() when the locale has no region currency
  bool usesMetricSystem() const;   // false only for the US system
  QString measurementSystem() const;  // "Metric", "U.S." or "U.K."
  QString quotationBeginDelimiter() const;
  QString quotationEndDelimiter() const;

  // The value under one of the keys above: strings, an NSNumber (uses metric system) or an
  // NSCalendar (calendar); nil for an unknown key or an absent value.
  Id objectForKey(const QString& key) const;
  // The value's name in this locale for the keys identifier, language code, country code,
  // script code, variant code, calendar, collation, currency code and currency symbol;
  // QString() for other keys and for values ICU has no name for.
  QString displayNameForKeyValue(const QString& key, const Id& value) const;
  QString localizedStringForLocaleIdentifier(const QString& identifier) const;
  QString localizedStringForLanguageCode(const QString& code) const;
  QString localizedStringForCountryCode(const QString& code) const;
  QString localizedStringForScriptCode(const QString& code) const;
  QString localizedStringForVariantCode(const QString& code) const;
  QString localizedStringForCalendarIdentifier(const QString& identifier) const;
  QString localizedStringForCollationIdentifier(const QString& identifier) const;
  QString localizedStringForCurrencyCode(const QString& code) const;

  // Arrays of strings.
  static Ref<NSArray> availableLocaleIdentifiers();
  static Ref<NSArray> ISOLanguageCodes();
  static Ref<NSArray> ISOCountryCodes();
  static Ref<NSArray> ISOCurrencyCodes();
  static Ref<NSArray> commonISOCurrencyCodes();  // in use now, not deprecated
  // The user's languages, best first: the user default "AppleLanguages" when set (tests:
  // -AppleLanguages '(de)'), else QLocale::uiLanguages() without "C".
  static Ref<NSArray> preferredLanguages();

  // ICU's canonical form: "en-us" → "en_US", "de_DE@collation=phonebook" kept. The
  // language form uses hyphens: "en_US" → "en-US". Both answer "" for "".
  static QString canonicalLocaleIdentifierFromString(const QString& string);
  static QString canonicalLanguageIdentifierFromString(const QString& string);
  // Right-to-left for scripts written so (ar, he, fa, ur …), left-to-right for other known
  // languages, unknown for "" and unknown codes.
  static NSLocaleLanguageDirection characterDirectionForLanguage(const QString& isoLanguageCode);
  static NSLocaleLanguageDirection lineDirectionForLanguage(const QString& isoLanguageCode);

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override { return identifier_; }
  Id copyWithZone(void*) const override { return Id(const_cast<NSLocale*>(this)); }

  // The ICU locale this object reads (canonical form of the identifier), for the platform's
  // own formatters and calendars.
  // Sources that read it include <unicode/locid.h>; this header keeps ICU's out of the many
  // sources that only pass locales along.
  const icu::Locale& icuLocale() const { return *icuLocale_; }

protected:
  NSLocale();
  ~NSLocale() override;

private:
  QString identifier_;
  std::unique_ptr<icu::Locale> icuLocale_;  // never null
};
