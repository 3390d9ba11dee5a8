// NSDateFormatter: styles, patterns and templates over ICU's SimpleDateFormat.
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSLocale-Internal.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

HB_IMPLEMENT_CLASS(NSDateFormatter, NSFormatter) {}

using HB::ICU::fromUnicode;
using HB::ICU::intervalFromUDate;
using HB::ICU::toUnicode;
using HB::ICU::udateFromInterval;

namespace {

// 1950-01-01 00:00:00 UTC: two-digit years read as 1950…2049.
constexpr NSTimeInterval kDefaultTwoDigitStart = -1609459200.0;
// 2000-01-01: the day a text without a date falls on.
constexpr int32_t kDefaultYear = 2000;

icu::DateFormat::EStyle icuStyle(NSDateFormatterStyle style) {
  switch (style) {
    case NSDateFormatterShortStyle: return icu::DateFormat::kShort;
    case NSDateFormatterMediumStyle: return icu::DateFormat::kMedium;
    case NSDateFormatterLongStyle: return icu::DateFormat::kLong;
    case NSDateFormatterFullStyle: return icu::DateFormat::kFull;
    default: return icu::DateFormat::kNone;
  }
}

// The locale with the calendar's type as keyword, so that patterns and names are those of
// the calendar in use.
icu::Locale localeWithCalendar(const Ref<NSLocale>& locale, const Ref<NSCalendar>& calendar) {
  icu::Locale result(locale->icuLocale());
  const QString identifier = calendar->calendarIdentifier();
  const QByteArray type = identifier == NSCalendarIdentifierISO8601 ? QByteArray("gregorian") : identifier.toLatin1();
  UErrorCode status = U_ZERO_ERROR;
  result.setKeywordValue("calendar", type.constData(), status);
  return result;
}

// Template letters are pattern fields: ASCII letters of ICU's field alphabet only.
bool isTemplate(const QString& text) {
  static const QString fields = u"GyYuUrQqMLlwWdDFgEecabBhHkKjJCmsSAzZOvVXx"_qs;
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (!fields.contains(c)) return false;
  }
  return true;
}

}  // namespace

NSDateFormatter::NSDateFormatter() = default;
NSDateFormatter::~NSDateFormatter() = default;

void NSDateFormatter::invalidate() { icuFormat_.reset(); }

// MARK: Class operations

QString NSDateFormatter::dateFormatFromTemplateOptionsLocale(const QString& dateTemplate, uint64_t,
                                                             const Ref<NSLocale>& locale) {
  if (!isTemplate(dateTemplate)) return QString();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale = locale ? locale->icuLocale() : icu::Locale::getDefault();
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(icuLocale, status));
  if (U_FAILURE(status)) return QString();
  const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(dateTemplate), status);
  return U_SUCCESS(status) ? fromUnicode(pattern) : QString();
}

QString NSDateFormatter::localizedStringFromDateDateStyleTimeStyle(const Ref<NSDate>& date,
                                                                   NSDateFormatterStyle dateStyle,
                                                                   NSDateFormatterStyle timeStyle) {
  Ref<NSDateFormatter> formatter = alloc()->init();
  formatter->setDateStyle(dateStyle);
  formatter->setTimeStyle(timeStyle);
  return formatter->stringFromDate(date);
}

// MARK: Settings

void NSDateFormatter::setDateStyle(NSDateFormatterStyle style) {
  dateStyle_ = style;
  format_ = QString();
  invalidate();
}

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style) {
  timeStyle_ = style;
  format_ = QString();
  invalidate();
}

QString NSDateFormatter::dateFormat() const {
  if (!format_.isNull()) return format_;
  icu::SimpleDateFormat* formatter = icuFormatter();
  if (!formatter) return u""_qs;
  icu::UnicodeString pattern;
  formatter->toPattern(pattern);
  return fromUnicode(pattern);
}

void NSDateFormatter::setDateFormat(const QString& format) {
  format_ = format.isEmpty() ? QString() : format;
  invalidate();
}

void NSDateFormatter::setLocalizedDateFormatFromTemplate(const QString& dateTemplate) {
  const QString pattern = dateFormatFromTemplateOptionsLocale(dateTemplate, 0, locale());
  if (!pattern.isNull()) setDateFormat(pattern);
}

Ref<NSLocale> NSDateFormatter::locale() const { return locale_ ? locale_ : NSLocale::currentLocale(); }

void NSDateFormatter::setLocale(const Ref<NSLocale>& locale) {
  locale_ = locale;
  invalidate();
}

Ref<NSTimeZone> NSDateFormatter::timeZone() const { return timeZone_ ? timeZone_ : NSTimeZone::defaultTimeZone(); }

void NSDateFormatter::setTimeZone(const Ref<NSTimeZone>& timeZone) {
  timeZone_ = timeZone;
  invalidate();
}

Ref<NSCalendar> NSDateFormatter::calendar() const {
  if (calendar_) return calendar_;
  Ref<NSCalendar> calendar = locale()->calendar();
  calendar->setTimeZone(timeZone());
  return calendar;
}

void NSDateFormatter::setCalendar(const Ref<NSCalendar>& calendar) {
  calendar_ = calendar ? calendar->copy().as<NSCalendar>() : nullptr;  // later changes of the caller's stay out
  invalidate();
}

void NSDateFormatter::setLenient(bool lenient) {
  lenient_ = lenient;
  invalidate();
}

void NSDateFormatter::setTwoDigitStartDate(const Ref<NSDate>& date) {
  twoDigitStartDate_ = date;
  invalidate();
}

void NSDateFormatter::setDefaultDate(const Ref<NSDate>& date) { defaultDate_ = date; }

// MARK: The ICU formatter

icu::SimpleDateFormat* NSDateFormatter::icuFormatter() const {
  if (icuFormat_) return icuFormat_.get();
  const bool hasStyle = dateStyle_ != NSDateFormatterNoStyle || timeStyle_ != NSDateFormatterNoStyle;
  if (format_.isNull() && !hasStyle) return nullptr;
  const Ref<NSCalendar> calendar = this->calendar();
  const icu::Locale icuLocale = localeWithCalendar(locale(), calendar);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::SimpleDateFormat> formatter;
  if (!format_.isNull()) {
    formatter = std::make_unique<icu::SimpleDateFormat>(toUnicode(format_), icuLocale, status);
  } else {
    std::unique_ptr<icu::DateFormat> styled(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_), icuLocale));
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get())) {
      styled.release();
      formatter.reset(simple);
    }
  }
  if (U_FAILURE(status) || !formatter) return nullptr;
  std::unique_ptr<icu::Calendar> icuCalendar = calendar->icuCalendar();
  icuCalendar->setTimeZone(timeZone()->icuTimeZone());
  formatter->adoptCalendar(icuCalendar.release());
  formatter->setTimeZone(timeZone()->icuTimeZone());
  formatter->setLenient(lenient_);
  const NSTimeInterval twoDigitStart =
      twoDigitStartDate_ ? twoDigitStartDate_->timeIntervalSinceReferenceDate() : kDefaultTwoDigitStart;
  formatter->set2DigitYearStart(udateFromInterval(twoDigitStart), status);
  icuFormat_ = std::move(formatter);
  return icuFormat_.get();
}

// MARK: Formatting and parsing

QString NSDateFormatter::stringFromDate(const Ref<NSDate>& date) const {
  if (!date) return u""_qs;
  icu::SimpleDateFormat* formatter = icuFormatter();
  if (!formatter) return u""_qs;
  icu::UnicodeString text;
  formatter->format(udateFromInterval(date->timeIntervalSinceReferenceDate()), text);
  return fromUnicode(text);
}

Ref<NSDate> NSDateFormatter::dateFromString(const QString& string) const {
  if (string.isEmpty()) return nullptr;
  icu::SimpleDateFormat* formatter = icuFormatter();
  if (!formatter) return nullptr;
  std::unique_ptr<icu::Calendar> calendar(formatter->getCalendar()->clone());
  UErrorCode status = U_ZERO_ERROR;
  // Fields the text does not give keep the calendar's values: the default date's, else
  // midnight of 2000-01-01.
  if (defaultDate_) {
    calendar->setTime(udateFromInterval(defaultDate_->timeIntervalSinceReferenceDate()), status);
  } else {
    calendar->clear();
    calendar->set(kDefaultYear, UCAL_JANUARY, 1, 0, 0, 0);
  }
  const icu::UnicodeString text = toUnicode(string);
  icu::ParsePosition position(0);
  formatter->parse(text, *calendar, position);
  // The whole text must be read: "3/5/24 x" is not a date with a remark.
  if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) return nullptr;
  const UDate time = calendar->getTime(status);
  if (U_FAILURE(status)) return nullptr;
  return NSDate::dateWithTimeIntervalSinceReferenceDate(intervalFromUDate(time));
}

QString NSDateFormatter::stringForObjectValue(const Id& value) {
  const Ref<NSDate> date = value.as<NSDate>();
  return date ? stringFromDate(date) : QString();
}

bool NSDateFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                                              QString* errorDescription) {
  const Ref<NSDate> date = dateFromString(string);
  if (!date) {
    if (errorDescription) *errorDescription = NS::stringWithFormat(u"Invalid date: “%@”"_qs, string);
    return false;
  }
  if (value) *value = date;
  return true;
}

// MARK: Symbols

namespace {

Ref<NSArray> symbolsOf(const NSDateFormatter& formatter, HB::ICU::SymbolList list) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(localeWithCalendar(formatter.locale(), formatter.calendar()), status);
  return U_SUCCESS(status) ? HB::ICU::symbolList(symbols, list) : NSArray::array();
}

QString amPmOf(const NSDateFormatter& formatter, bool pm) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(formatter.locale()->icuLocale(), status);
  return U_SUCCESS(status) ? HB::ICU::amPmSymbol(symbols, pm) : QString();
}

}  // namespace

using HB::ICU::SymbolList;
Ref<NSArray> NSDateFormatter::eraSymbols() const { return symbolsOf(*this, SymbolList::Eras); }
Ref<NSArray> NSDateFormatter::longEraSymbols() const { return symbolsOf(*this, SymbolList::LongEras); }
Ref<NSArray> NSDateFormatter::monthSymbols() const { return symbolsOf(*this, SymbolList::Months); }
Ref<NSArray> NSDateFormatter::shortMonthSymbols() const { return symbolsOf(*this, SymbolList::ShortMonths); }
Ref<NSArray> NSDateFormatter::veryShortMonthSymbols() const { return symbolsOf(*this, SymbolList::VeryShortMonths); }
Ref<NSArray> NSDateFormatter::standaloneMonthSymbols() const {
  return symbolsOf(*this, SymbolList::StandaloneMonths);
}
Ref<NSArray> NSDateFormatter::shortStandaloneMonthSymbols() const {
  return symbolsOf(*this, SymbolList::ShortStandaloneMonths);
}
Ref<NSArray> NSDateFormatter::veryShortStandaloneMonthSymbols() const {
  return symbolsOf(*this, SymbolList::VeryShortStandaloneMonths);
}
Ref<NSArray> NSDateFormatter::weekdaySymbols() const { return symbolsOf(*this, SymbolList::Weekdays); }
Ref<NSArray> NSDateFormatter::shortWeekdaySymbols() const { return symbolsOf(*this, SymbolList::ShortWeekdays); }
Ref<NSArray> NSDateFormatter::veryShortWeekdaySymbols() const {
  return symbolsOf(*this, SymbolList::VeryShortWeekdays);
}
Ref<NSArray> NSDateFormatter::standaloneWeekdaySymbols() const {
  return symbolsOf(*this, SymbolList::StandaloneWeekdays);
}
Ref<NSArray> NSDateFormatter::shortStandaloneWeekdaySymbols() const {
  return symbolsOf(*this, SymbolList::ShortStandaloneWeekdays);
}
Ref<NSArray> NSDateFormatter::veryShortStandaloneWeekdaySymbols() const {
  return symbolsOf(*this, SymbolList::VeryShortStandaloneWeekdays);
}
Ref<NSArray> NSDateFormatter::quarterSymbols() const { return symbolsOf(*this, SymbolList::Quarters); }
Ref<NSArray> NSDateFormatter::shortQuarterSymbols() const { return symbolsOf(*this, SymbolList::ShortQuarters); }
Ref<NSArray> NSDateFormatter::standaloneQuarterSymbols() const {
  return symbolsOf(*this, SymbolList::StandaloneQuarters);
}
Ref<NSArray> NSDateFormatter::shortStandaloneQuarterSymbols() const {
  return symbolsOf(*this, SymbolList::ShortStandaloneQuarters);
}
QString NSDateFormatter::AMSymbol() const { return amPmOf(*this, false); }
QString NSDateFormatter::PMSymbol() const { return amPmOf(*this, true); }

// MARK: Copying

void NSDateFormatter::copySettingsTo(NSDateFormatter* copy) const {
  copy->dateStyle_ = dateStyle_;
  copy->timeStyle_ = timeStyle_;
  copy->format_ = format_;
  copy->locale_ = locale_;
  copy->timeZone_ = timeZone_;
  copy->calendar_ = calendar_ ? calendar_->copy().as<NSCalendar>() : nullptr;
  copy->lenient_ = lenient_;
  copy->relative_ = relative_;
  copy->behavior_ = behavior_;
  copy->twoDigitStartDate_ = twoDigitStartDate_;
  copy->defaultDate_ = defaultDate_;
  copy->invalidate();
}

Id NSDateFormatter::copyWithZone(void*) const {
  // The receiver's class, so that a subclass's copy is one of its own kind.
  const Ref<NSDateFormatter> copy = class_()->createInstance().as<NSDateFormatter>();
  HBAssert(copy, "%@ cannot be instantiated for a copy", className());
  copySettingsTo(copy.get());
  return copy;
}
