// HBLocality: making and comparing localities, and reading leading zeros from date patterns.
#include "HBFoundation/ValueTypes/HBLocality.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include <QHash>

HB_IMPLEMENT_CLASS(HBLocality, NSObject) { b.adopts(HBValueTypeContext::protocolObject()); }

int32_t& HBDateFormatLeadingZeros::operator[](size_t index) {
  switch (index) {
    case 0:
      return month;
    case 1:
      return day;
    case 2:
      return hour;
    case 3:
      return minute;
    case 4:
      return second;
    default:
      break;
  }
  HBAssert(false, "leading-zero index %d is not 0 to 4", int(index));
  return second;  // not reached
}

// MARK: Making a locality

Ref<HBLocality> HBLocality::defaultLocalityForBundle(const Ref<NSBundle>& bundle) {
  QString language;
  if (bundle) {
    // No explicit preferences: the user's preferred languages decide.
    const Ref<NSArray> chosen = NSBundle::preferredLocalizationsFromArray(bundle->localizations());
    if (NS::count(chosen) > 0) language = Boxing<QString>::unbox(chosen->firstObject());
  }
  return alloc()->initWithLocaleLanguage(NSLocale::currentLocale(), language);
}

Ref<HBLocality> HBLocality::initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendarIgnoresTimeZone(
    const Ref<NSLocale>& locale, const QString& language, const QString& currencySymbol,
    int32_t currencySymbolPosition, const Ref<NSCalendar>& calendar, bool ignoresTimeZone) {
  if (!super::init()) return nullptr;
  locale_ = locale;
  if (!locale_) {
    locale_ = NSLocale::currentLocale();
    // ICU's root locale is what a process without any locale setting has: no conventions
    // worth showing a user.
    if (!locale_ || locale_->localeIdentifier().isEmpty()) locale_ = NSLocale::localeWithLocaleIdentifier(u"en_US"_qs);
  }
  language_ = language.isEmpty() ? u"en"_qs : language;
  currencySymbol_ = currencySymbol.isNull() ? QString() : HB::stringByTrimmingSpaces(currencySymbol);
  currencySymbolPosition_ = currencySymbolPosition;
  calendar_ = calendar ? calendar : locale_->calendar();
  ignoresTimeZone_ = ignoresTimeZone;
  return this;
}

Ref<HBLocality> HBLocality::initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendar(
    const Ref<NSLocale>& locale, const QString& language, const QString& currencySymbol,
    int32_t currencySymbolPosition, const Ref<NSCalendar>& calendar) {
  return initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendarIgnoresTimeZone(
      locale, language, currencySymbol, currencySymbolPosition, calendar, false);
}

Ref<HBLocality> HBLocality::initWithLocaleLanguage(const Ref<NSLocale>& locale, const QString& language) {
  return initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendar(locale, language, QString(), 0, nullptr);
}

Ref<HBLocality> HBLocality::initWithLocaleIdentifierLanguage(const QString& localeIdentifier,
                                                             const QString& language) {
  const Ref<NSLocale> locale =
      localeIdentifier.isEmpty() ? nullptr : NSLocale::localeWithLocaleIdentifier(localeIdentifier);
  return initWithLocaleLanguage(locale, language);
}

Ref<HBLocality> HBLocality::init() { return initWithLocaleLanguage(nullptr, QString()); }

QString HBLocality::localeIdentifier() const { return locale_ ? locale_->localeIdentifier() : QString(); }

// MARK: Leading zeros

int32_t HBLocality::leadingZeroIndexForFormatChar(char16_t formatChar) {
  switch (formatChar) {
    case u'M':
      return 0;
    case u'd':
      return 1;
    case u'H':
    case u'K':
    case u'h':
    case u'k':
      return 2;
    case u'm':
      return 3;
    case u's':
      return 4;
    default:
      return -1;
  }
}

namespace {

void judgeRun(char16_t letter, int length, HBDateFormatLeadingZeros& zeros) {
  const int32_t index = HBLocality::leadingZeroIndexForFormatChar(letter);
  // Three letters or more are names ("MMM"), which say nothing about digits.
  if (index < 0 || length < 1 || length > 2) return;
  const int32_t seen = length == 2 ? 1 : 0;
  int32_t& entry = zeros[size_t(index)];
  if (entry == -2) {
    entry = seen;
  } else if (entry == 1 - seen) {
    entry = -1;
  }
}

}  // namespace

void HBLocality::applyFormatStringToLeadingZeros(const QString& pattern, HBDateFormatLeadingZeros& zeros) {
  char16_t runLetter = 0;
  int runLength = 0;
  bool quoted = false;
  for (const QChar character : pattern) {
    const char16_t c = character.unicode();
    if (quoted) {
      if (c == u'\'') quoted = false;
      continue;
    }
    if (runLength > 0 && c == runLetter) {
      ++runLength;
      continue;
    }
    if (runLength > 0) judgeRun(runLetter, runLength, zeros);
    if (c == u'\'') {
      quoted = true;
      runLength = 0;
    } else {
      runLetter = c;
      runLength = 1;
    }
  }
  if (!quoted && runLength > 0) judgeRun(runLetter, runLength, zeros);
}

HBDateFormatLeadingZeros HBLocality::determineLeadingZerosFromLocale() const {
  HBDateFormatLeadingZeros zeros;
  const Ref<NSDateFormatter> formatter = NSDateFormatter::alloc()->init();
  formatter->setLocality(Ref<HBLocality>(const_cast<HBLocality*>(this)));
  for (const NSDateFormatterStyle style :
       {NSDateFormatterShortStyle, NSDateFormatterMediumStyle, NSDateFormatterLongStyle, NSDateFormatterFullStyle}) {
    formatter->setDateStyle(style);
    formatter->setTimeStyle(style);
    applyFormatStringToLeadingZeros(formatter->dateFormat(), zeros);
  }
  return zeros;
}

// MARK: HBValueTypeContext

Ref<HBValueType> HBLocality::valueTypeForKeyOfClass(const QString& key, const NSClass* cls) {
  return cls ? cls->classMethods().valueTypeForKey(key) : nullptr;
}

// MARK: NSObject

bool HBLocality::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* locality = dynamic_cast<const HBLocality*>(other);
  if (!locality) return false;
  // Two absent symbols are equal; an absent and an empty one are not (the empty one hides
  // the locale's symbol).
  const bool sameSymbol = locality->currencySymbol_.isNull() == currencySymbol_.isNull() &&
                          locality->currencySymbol_ == currencySymbol_;
  return locality->localeIdentifier() == localeIdentifier() && calendar_->isEqualToCalendar(locality->calendar_) &&
         locality->language_ == language_ && sameSymbol &&
         locality->currencySymbolPosition_ == currencySymbolPosition_;
}

uint64_t HBLocality::hash() const {
  // The same fields isEqual compares, and for the calendar those isEqualToCalendar does.
  size_t seed = qHashMulti(0, localeIdentifier(), language_, currencySymbol_, currencySymbolPosition_);
  seed = qHashMulti(seed, calendar_->calendarIdentifier(), calendar_->locale()->localeIdentifier(),
                    calendar_->timeZone()->name(), quint64(calendar_->firstWeekday()));
  return seed;
}

QString HBLocality::description() const {
  return NS::stringWithFormat(u"<HBLocality %@ %@ symbol %@ position %d %@%@>"_qs, localeIdentifier(), language_,
                              currencySymbol_.isNull() ? u"(locale's)"_qs : currencySymbol_,
                              int(currencySymbolPosition_), calendar_->calendarIdentifier(),
                              ignoresTimeZone_ ? u" ignoring time zones"_qs : QString(u""_qs));
}
