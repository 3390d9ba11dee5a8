// NSLocale: identifiers, conventions and display names from ICU.
#include "HBFoundation/Platform/Foundation/NSLocale.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSLocale-Internal.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QLocale>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locdspnm.h>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <unicode/ulocdata.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

HB_IMPLEMENT_CLASS(NSLocale, NSObject) {
  b.property("localeIdentifier", &NSLocale::localeIdentifier);
  b.property("languageCode", &NSLocale::languageCode);
  b.property("countryCode", &NSLocale::countryCode);
}

namespace {

using HB::ICU::fromUnicode;
using HB::ICU::toUnicode;


QString nonEmpty(const char* text) { return text && *text ? QString::fromLatin1(text) : QString(); }

// The ICU locale of an identifier as the platform reads it: "en-US", "en_US" and
// "en-US-u-ca-iso8601" all work.
icu::Locale icuLocaleForIdentifier(const QString& identifier) {
  const QByteArray bytes = identifier.toUtf8();
  if (identifier.contains(u"-u-"_qs) || identifier.contains(u"-x-"_qs)) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(bytes.constData(), status);
    if (U_SUCCESS(status)) return locale;
  }
  return icu::Locale::createCanonical(bytes.constData());
}

Ref<NSArray> arrayOfCStrings(const char* const* list) {
  std::vector<Id> strings;
  for (; list && *list; ++list) strings.push_back(Id(QString::fromLatin1(*list)));
  return NSArray::arrayWithVector(std::move(strings));
}

Ref<NSArray> currencyCodes(uint32_t types) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UEnumeration, void (*)(UEnumeration*)> codes(ucurr_openISOCurrencies(types, &status), uenum_close);
  std::vector<QString> found;
  if (U_SUCCESS(status)) {
    while (const char* code = uenum_next(codes.get(), nullptr, &status)) {
      if (U_FAILURE(status)) break;
      found.push_back(QString::fromLatin1(code));
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<Id> strings(found.begin(), found.end());
  return NSArray::arrayWithVector(std::move(strings));
}

// Names without substitutes: ICU answers bogus instead of echoing an unknown code.
std::unique_ptr<icu::LocaleDisplayNames> displayNamesFor(const icu::Locale& locale) {
  UDisplayContext contexts[] = {UDISPCTX_STANDARD_NAMES, UDISPCTX_NO_SUBSTITUTE};
  return std::unique_ptr<icu::LocaleDisplayNames>(icu::LocaleDisplayNames::createInstance(locale, contexts, 2));
}

QString decimalSymbol(const icu::Locale& locale, icu::DecimalFormatSymbols::ENumberFormatSymbol symbol) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return QString();
  return fromUnicode(symbols.getConstSymbol(symbol));
}

QString delimiter(const icu::Locale& locale, ULocaleDataDelimiterType type) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<ULocaleData, void (*)(ULocaleData*)> data(ulocdata_open(locale.getName(), &status), ulocdata_close);
  if (U_FAILURE(status)) return QString();
  UChar buffer[16];
  const int32_t length = ulocdata_getDelimiter(data.get(), type, buffer, 16, &status);
  if (U_FAILURE(status)) return QString();
  return QString(reinterpret_cast<const QChar*>(buffer), length);
}

}  // namespace

NSLocale::NSLocale() : icuLocale_(std::make_unique<icu::Locale>()) {}

NSLocale::~NSLocale() = default;

Ref<NSLocale> NSLocale::localeWithLocaleIdentifier(const QString& identifier) {
  return alloc()->initWithLocaleIdentifier(identifier);
}

Ref<NSLocale> NSLocale::currentLocale() {
  return localeWithLocaleIdentifier(QString::fromLatin1(icu::Locale::getDefault().getName()));
}

Ref<NSLocale> NSLocale::systemLocale() { return localeWithLocaleIdentifier(u""_qs); }

Ref<NSLocale> NSLocale::initWithLocaleIdentifier(const QString& identifier) {
  identifier_ = identifier.isNull() ? u""_qs : identifier;
  *icuLocale_ = icuLocaleForIdentifier(identifier_);
  return this;
}

QString NSLocale::languageCode() const { return QString::fromLatin1(icuLocale().getLanguage()); }
QString NSLocale::countryCode() const { return nonEmpty(icuLocale().getCountry()); }
QString NSLocale::scriptCode() const { return nonEmpty(icuLocale().getScript()); }
QString NSLocale::variantCode() const { return nonEmpty(icuLocale().getVariant()); }

QString NSLocale::calendarIdentifier() const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icuLocale(), status));
  if (U_FAILURE(status) || !calendar) return NSCalendarIdentifierGregorian;
  // ICU reads "@calendar=iso8601" as its Gregorian calendar with ISO week rules.
  char keyword[64] = {};
  icuLocale().getKeywordValue("calendar", keyword, sizeof keyword, status);
  if (U_SUCCESS(status) && QLatin1StringView(keyword) == NSCalendarIdentifierISO8601) return NSCalendarIdentifierISO8601;
  return QString::fromLatin1(calendar->getType());
}

Ref<NSCalendar> NSLocale::calendar() const {
  Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(calendarIdentifier());
  if (!calendar) calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
  calendar->setLocale(const_cast<NSLocale*>(this));
  return calendar;
}

QString NSLocale::collationIdentifier() const {
  UErrorCode status = U_ZERO_ERROR;
  char keyword[64] = {};
  const int32_t length = icuLocale().getKeywordValue("collation", keyword, sizeof keyword, status);
  return U_SUCCESS(status) && length > 0 ? QString::fromLatin1(keyword, length) : QString();
}

QString NSLocale::decimalSeparator() const {
  return decimalSymbol(icuLocale(), icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
}

QString NSLocale::groupingSeparator() const {
  return decimalSymbol(icuLocale(), icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
}

QString NSLocale::currencySymbol() const {
  return decimalSymbol(icuLocale(), icu::DecimalFormatSymbols::kCurrencySymbol);
}

QString NSLocale::currencyCode() const {
  if (!*icuLocale().getCountry()) return QString();  // a language alone has no currency
  UErrorCode status = U_ZERO_ERROR;
  UChar code[4] = {};
  const int32_t length = ucurr_forLocale(icuLocale().getName(), code, 4, &status);
  if (U_FAILURE(status) || length != 3) return QString();
  return QString(reinterpret_cast<const QChar*>(code), 3);
}

bool NSLocale::usesMetricSystem() const {
  UErrorCode status = U_ZERO_ERROR;
  return ulocdata_getMeasurementSystem(icuLocale().getName(), &status) != UMS_US;
}

QString NSLocale::measurementSystem() const {
  UErrorCode status = U_ZERO_ERROR;
  switch (ulocdata_getMeasurementSystem(icuLocale().getName(), &status)) {
    case UMS_US: return u"U.S."_qs;
    case UMS_UK: return u"U.K."_qs;
    default: return u"Metric"_qs;
  }
}

QString NSLocale::quotationBeginDelimiter() const { return delimiter(icuLocale(), ULOCDATA_QUOTATION_START); }
QString NSLocale::quotationEndDelimiter() const { return delimiter(icuLocale(), ULOCDATA_QUOTATION_END); }

Id NSLocale::objectForKey(const QString& key) const {
  if (key == NSLocaleIdentifier) return Id(identifier_);
  if (key == NSLocaleLanguageCode) return Id(languageCode());
  if (key == NSLocaleCountryCode) return Boxing<QString>::box(countryCode());
  if (key == NSLocaleScriptCode) return Boxing<QString>::box(scriptCode());
  if (key == NSLocaleVariantCode) return Boxing<QString>::box(variantCode());
  if (key == NSLocaleCalendar) return calendar();
  if (key == NSLocaleCollationIdentifier) return Boxing<QString>::box(collationIdentifier());
  if (key == NSLocaleUsesMetricSystem) return NSNumber::numberWithBool(usesMetricSystem());
  if (key == NSLocaleMeasurementSystem) return Id(measurementSystem());
  if (key == NSLocaleDecimalSeparator) return Boxing<QString>::box(decimalSeparator());
  if (key == NSLocaleGroupingSeparator) return Boxing<QString>::box(groupingSeparator());
  if (key == NSLocaleCurrencySymbol) return Boxing<QString>::box(currencySymbol());
  if (key == NSLocaleCurrencyCode) return Boxing<QString>::box(currencyCode());
  if (key == NSLocaleQuotationBeginDelimiterKey) return Boxing<QString>::box(quotationBeginDelimiter());
  if (key == NSLocaleQuotationEndDelimiterKey) return Boxing<QString>::box(quotationEndDelimiter());
  return nullptr;
}

QString NSLocale::displayNameForKeyValue(const QString& key, const Id& value) const {
  QString text;
  if (const Ref<NSCalendar> calendar = value.as<NSCalendar>()) {
    text = calendar->calendarIdentifier();
  } else {
    text = Boxing<QString>::unbox(value);
  }
  if (text.isNull()) return QString();
  if (key == NSLocaleIdentifier) return localizedStringForLocaleIdentifier(text);
  if (key == NSLocaleLanguageCode) return localizedStringForLanguageCode(text);
  if (key == NSLocaleCountryCode) return localizedStringForCountryCode(text);
  if (key == NSLocaleScriptCode) return localizedStringForScriptCode(text);
  if (key == NSLocaleVariantCode) return localizedStringForVariantCode(text);
  if (key == NSLocaleCalendar) return localizedStringForCalendarIdentifier(text);
  if (key == NSLocaleCollationIdentifier) return localizedStringForCollationIdentifier(text);
  if (key == NSLocaleCurrencyCode) return localizedStringForCurrencyCode(text);
  if (key == NSLocaleCurrencySymbol) {
    const icu::UnicodeString code = toUnicode(text.toUpper());
    if (code.length() != 3) return QString();
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    const UChar* name = ucurr_getName(code.getBuffer(), icuLocale().getName(), UCURR_SYMBOL_NAME, nullptr, &length, &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) return QString();
    return QString(reinterpret_cast<const QChar*>(name), length);
  }
  return QString();
}

QString NSLocale::localizedStringForLocaleIdentifier(const QString& identifier) const {
  icu::UnicodeString name;
  displayNamesFor(icuLocale())->localeDisplayName(icuLocaleForIdentifier(identifier), name);
  return fromUnicode(name);
}

QString NSLocale::localizedStringForLanguageCode(const QString& code) const {
  icu::UnicodeString name;
  displayNamesFor(icuLocale())->languageDisplayName(code.toLatin1().constData(), name);
  return fromUnicode(name);
}

QString NSLocale::localizedStringForCountryCode(const QString& code) const {
  icu::UnicodeString name;
  displayNamesFor(icuLocale())->regionDisplayName(code.toUpper().toLatin1().constData(), name);
  return fromUnicode(name);
}

QString NSLocale::localizedStringForScriptCode(const QString& code) const {
  icu::UnicodeString name;
  displayNamesFor(icuLocale())->scriptDisplayName(code.toLatin1().constData(), name);
  return fromUnicode(name);
}

QString NSLocale::localizedStringForVariantCode(const QString& code) const {
  icu::UnicodeString name;
  displayNamesFor(icuLocale())->variantDisplayName(code.toUpper().toLatin1().constData(), name);
  return fromUnicode(name);
}

QString NSLocale::localizedStringForCalendarIdentifier(const QString& identifier) const {
  icu::UnicodeString name;
  displayNamesFor(icuLocale())->keyValueDisplayName("calendar", identifier.toLatin1().constData(), name);
  return fromUnicode(name);
}

QString NSLocale::localizedStringForCollationIdentifier(const QString& identifier) const {
  icu::UnicodeString name;
  displayNamesFor(icuLocale())->keyValueDisplayName("collation", identifier.toLatin1().constData(), name);
  return fromUnicode(name);
}

QString NSLocale::localizedStringForCurrencyCode(const QString& code) const {
  const icu::UnicodeString iso = toUnicode(code.toUpper());
  if (iso.length() != 3) return QString();
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  const UChar* name = ucurr_getName(iso.getBuffer(), icuLocale().getName(), UCURR_LONG_NAME, nullptr, &length, &status);
  // ICU echoes a code it has no name for, with a warning; the platform answers nil.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) return QString();
  return QString(reinterpret_cast<const QChar*>(name), length);
}

Ref<NSArray> NSLocale::availableLocaleIdentifiers() {
  int32_t count = 0;
  const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
  std::vector<Id> identifiers;
  identifiers.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) identifiers.push_back(Id(QString::fromLatin1(locales[i].getName())));
  return NSArray::arrayWithVector(std::move(identifiers));
}

Ref<NSArray> NSLocale::ISOLanguageCodes() { return arrayOfCStrings(icu::Locale::getISOLanguages()); }
Ref<NSArray> NSLocale::ISOCountryCodes() { return arrayOfCStrings(icu::Locale::getISOCountries()); }
Ref<NSArray> NSLocale::ISOCurrencyCodes() { return currencyCodes(UCURR_ALL); }
Ref<NSArray> NSLocale::commonISOCurrencyCodes() { return currencyCodes(UCURR_COMMON | UCURR_NON_DEPRECATED); }

Ref<NSArray> NSLocale::preferredLanguages() {
  const Ref<NSArray> languages = NSUserDefaults::standardUserDefaults()->stringArrayForKey(u"AppleLanguages"_qs);
  if (languages && languages->count() > 0) return languages;
  std::vector<Id> fromLocale;
  for (const QString& language : QLocale().uiLanguages()) {
    if (language != u"C"_qs) fromLocale.push_back(Id(language));
  }
  return NSArray::arrayWithVector(std::move(fromLocale));
}

QString NSLocale::canonicalLocaleIdentifierFromString(const QString& string) {
  if (string.isEmpty()) return u""_qs;
  return QString::fromLatin1(icuLocaleForIdentifier(string).getName());
}

QString NSLocale::canonicalLanguageIdentifierFromString(const QString& string) {
  if (string.isEmpty()) return u""_qs;
  UErrorCode status = U_ZERO_ERROR;
  const std::string tag = icuLocaleForIdentifier(string).toLanguageTag<std::string>(status);
  return U_SUCCESS(status) ? QString::fromStdString(tag) : QString();
}

NSLocaleLanguageDirection NSLocale::characterDirectionForLanguage(const QString& isoLanguageCode) {
  const icu::Locale locale = icuLocaleForIdentifier(isoLanguageCode);
  if (!*locale.getLanguage()) return NSLocaleLanguageDirectionUnknown;
  // ICU answers from the likely script, so an unknown language has none to be read from.
  icu::Locale maximized(locale);
  UErrorCode status = U_ZERO_ERROR;
  maximized.addLikelySubtags(status);
  if (U_FAILURE(status) || !*maximized.getScript()) return NSLocaleLanguageDirectionUnknown;
  return locale.isRightToLeft() ? NSLocaleLanguageDirectionRightToLeft : NSLocaleLanguageDirectionLeftToRight;
}

NSLocaleLanguageDirection NSLocale::lineDirectionForLanguage(const QString& isoLanguageCode) {
  return characterDirectionForLanguage(isoLanguageCode) == NSLocaleLanguageDirectionUnknown
             ? NSLocaleLanguageDirectionUnknown
             : NSLocaleLanguageDirectionTopToBottom;
}

bool NSLocale::isEqual(const NSObject* other) const {
  const auto* locale = dynamic_cast<const NSLocale*>(other);
  return locale && locale->identifier_ == identifier_;
}

uint64_t NSLocale::hash() const { return qHash(identifier_, 0); }
